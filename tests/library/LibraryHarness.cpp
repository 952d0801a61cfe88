/*
 * Backs the QML tests of the library views with a store in memory, a fake setup model and a
 * loopback server. The QML side fills the store through the invokable methods and reads counts
 * back, which are fetched anew at each read. The server only counts connections, so a test can
 * tell whether showing a text made a view load an image address.
 */
#include "LibraryHarness.h"

#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/TranscriptDraftRecord.h"

#include <QTcpSocket>

using namespace ParloCore;

LibraryHarness::LibraryHarness(QObject* parent)
    : QObject(parent) {
    connect(&loopback_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied. Each
        // socket is dropped without a reply: the attempt is counted, but no image ever arrives.
        while (QTcpSocket* socket = loopback_.nextPendingConnection()) {
            ++loopbackConnections_;
            socket->deleteLater();
        }
    });
    // No port is given, so the system picks a free one, and `loopbackImage` has to ask the server
    // for it.
    loopback_.listen(QHostAddress::LocalHost);
}

QString LibraryHarness::loopbackImage() const {
    return QStringLiteral("http://127.0.0.1:%1/x.png").arg(loopback_.serverPort());
}

int LibraryHarness::termCount() {
    return int(store_->mainContext().count<DictionaryEntry>());
}

int LibraryHarness::sessionCount() {
    return int(store_->mainContext().count<DictationSessionRecord>());
}

void LibraryHarness::addTerm(const QString& term) {
    insertDictionaryEntry(term, store_->mainContext());
}

void LibraryHarness::addSession(const QString& literal, bool polished) {
    insertSession(literal, polished);
}

// The context takes ownership of both records, and the returned pointer is only borrowed from it.
// An unpolished session has no polished text at all, as opposed to an empty one.
DictationSessionRecord* LibraryHarness::insertSession(const QString& literal, bool polished) {
    ModelContext& context = store_->mainContext();
    auto* session = context.insert(std::make_unique<DictationSessionRecord>(
        DictationSessionRecord::Outcome::inserted, DictationSessionRecord::Platform::linux,
        polished ? std::optional<QString>(QStringLiteral("polished")) : std::nullopt, 30));
    session->setDraft(
        context.insert(std::make_unique<TranscriptDraftRecord>(literal, std::nullopt)));
    return session;
}

void LibraryHarness::addSessionExpiringIn(const QString& literal, int milliseconds) {
    insertSession(literal, false)
        ->setExpiresAt(QDateTime::currentDateTimeUtc().addMSecs(milliseconds));
}

void LibraryHarness::setHistoryEnabled(bool enabled) {
    fetchOrCreateSettings(store_->mainContext())->setHistoryEnabled(enabled);
}

void LibraryHarness::loadSetupModel(const QStringList& installedIDs, bool modelAvailable) {
    setupModel_.load(fetchOrCreateSettings(store_->mainContext()), installedIDs, modelAvailable);
}
