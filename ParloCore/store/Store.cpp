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
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ParloCore {

const QString Store::syncedFileName = QStringLiteral("synced.sqlite");
const QString Store::localFileName = QStringLiteral("local.sqlite");

namespace {
const QString inMemory = QStringLiteral(":memory:");

// History holds transcripts: only the user may read the folder and the files. Existing ones
// lose the permissions of group and others; permissions the user took away stay away.
void tighten(const QString& path, mode_t allowed) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & ~allowed & 07777) != 0)
        ::chmod(name.constData(), status.st_mode & allowed);
}

// Creates the database file readable and writable by the user only, before SQLite opens it;
// SQLite gives its -wal and -shm files the mode of the database file.
void prepareFile(const QString& path) {
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0)
        ::close(descriptor);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        tighten(path + QLatin1String(suffix), 0600);
}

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
    tighten(directory, 0700);
    const QDir folder(directory);
    for (const QString& name : {syncedFileName, localFileName})
        prepareFile(folder.filePath(name));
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
