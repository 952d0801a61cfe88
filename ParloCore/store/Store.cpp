#include "Store.h"

#include "DictationSessionRecord.h"
#include "DictionaryEntry.h"
#include "LocalizedStandardOrder.h"
#include "ParloCore/dictation/ServiceError.h"
#include "RewritePreset.h"
#include "Settings.h"
#include "SqliteConnection.h"
#include "StoreFile.h"
#include "TranscriptDraftRecord.h"

#include <QDir>

namespace ParloCore {

const QString Store::syncedFileName = QStringLiteral("synced.sqlite");
const QString Store::localFileName = QStringLiteral("local.sqlite");

namespace {
const QString inMemory = QStringLiteral(":memory:");

StoreFile syncedFile() {
    return {
        QStringLiteral("Synced"),
        QStringLiteral("synced"),
        {&DictionaryEntry::recordTable(), &RewritePreset::recordTable(), &Settings::recordTable()}};
}

StoreFile localFile() {
    return {QStringLiteral("Local"),
            QStringLiteral("local"),
            {&DictationSessionRecord::recordTable(), &TranscriptDraftRecord::recordTable()}};
}
} // namespace

std::unique_ptr<Store> Store::open(const QString& directory) {
    if (!QDir().mkpath(directory))
        throw ServiceError(QStringLiteral("Can't create the store folder “%1”").arg(directory));
    const QDir folder(directory);
    return std::unique_ptr<Store>(
        new Store(folder.filePath(syncedFileName), folder.filePath(localFileName)));
}

std::unique_ptr<Store> Store::openInMemory() {
    return std::unique_ptr<Store>(new Store(inMemory, inMemory));
}

QString Store::defaultDirectory() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(dataHome).filePath(QStringLiteral("parlo"));
}

Store::Store(const QString& syncedPath, const QString& localPath)
    : connection_(std::make_unique<SqliteConnection>()) {
    connection_->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    connection_->setLocalizedCollator(localizedStandardCollator());
    syncedFile().attach(*connection_, syncedPath);
    localFile().attach(*connection_, localPath);
    context_ = std::make_unique<ModelContext>(*connection_);
}

Store::~Store() = default;

} // namespace ParloCore
