/*
 * Gives QML one object for the recognition choices, which live in RecognitionSettings,
 * WhisperClient and ManagedWhisper. Reads and writes go straight to those three, and nothing is
 * cached here. A change comes back the other way: the owner emits its signal, the constructor's
 * connections forward it, and QML reads the property again.
 */
#include "RecognitionSetup.h"

#include "Parlo/speech/ManagedWhisper.h"
#include "Parlo/speech/RecognitionSettings.h"
#include "Parlo/speech/WhisperModelCatalog.h"
#include "Parlo/speech/WhisperServerProgram.h"

#include "Parlo/speech/WhisperClient.h"
#include <QLocale>

namespace Parlo {

RecognitionSetup::RecognitionSetup(RecognitionSettings& settings, WhisperClient& client,
                                   ManagedWhisper& managed, std::chrono::milliseconds bound,
                                   QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , client_(client)
    , managed_(managed)
    , bound_(bound) {
    // Signals are connected to signals, so the setters below emit nothing themselves; emitting
    // there as well would notify twice for one change.
    connect(&settings, &RecognitionSettings::managedChanged, this,
            &RecognitionSetup::managedChanged);
    // One signal serves every property of the managed server, including model and
    // givenServerProgram, whose values come from the settings.
    connect(&managed, &ManagedWhisper::changed, this, &RecognitionSetup::managedServerChanged);
    connect(&settings, &RecognitionSettings::accurateChanged, this,
            &RecognitionSetup::accurateChanged);
    connect(&settings, &RecognitionSettings::serverUrlChanged, this,
            &RecognitionSetup::serverAddressChanged);
    connect(&settings, &RecognitionSettings::addressErrorChanged, this,
            &RecognitionSetup::addressErrorChanged);
    // Covers both serverAnswers and serverModel, which come from the same probe.
    connect(&client, &WhisperClient::statusChanged, this, &RecognitionSetup::serverChanged);
}

bool RecognitionSetup::accurate() const {
    return settings_.accurate();
}

void RecognitionSetup::setAccurate(bool accurate) {
    settings_.setAccurate(accurate);
}

QString RecognitionSetup::serverAddress() const {
    return settings_.serverAddress();
}

QVariant RecognitionSetup::addressError() const {
    const QString error = settings_.addressError();
    // An empty text becomes an invalid QVariant, which QML sees as undefined.
    return error.isEmpty() ? QVariant() : QVariant(error);
}

bool RecognitionSetup::serverAnswers() const {
    return client_.answers();
}

QVariant RecognitionSetup::serverModel() const {
    const QString model = client_.model();
    return model.isEmpty() ? QVariant() : QVariant(model);
}

bool RecognitionSetup::setServerAddress(const QString& address) {
    // The settings decide whether the address is accepted; the reason for a refusal arrives
    // separately through addressError.
    return settings_.setServerAddress(address);
}

QCoro::Task<> RecognitionSetup::refresh() {
    co_await client_.refresh();
}

void RecognitionSetup::startRefresh() {
    // The task is dropped on purpose: a QCoro task starts running when called and goes on without
    // its Task object. QML gets the outcome through serverChanged.
    refresh();
}

bool RecognitionSetup::managed() const {
    return settings_.managed();
}

void RecognitionSetup::setManaged(bool managed) {
    settings_.setManaged(managed);
}

QString RecognitionSetup::serverStatus() const {
    // These words are identifiers for QML to compare, so they stay untranslated; serverStatusText
    // has the wording for the user. A new Status needs a case in both switches, or it falls
    // through to the empty string.
    switch (managed_.status()) {
    case ManagedWhisper::Status::off:
        return QStringLiteral("off");
    case ManagedWhisper::Status::notInstalled:
        return QStringLiteral("notInstalled");
    case ManagedWhisper::Status::downloading:
        return QStringLiteral("downloading");
    case ManagedWhisper::Status::starting:
        return QStringLiteral("starting");
    case ManagedWhisper::Status::ready:
        return QStringLiteral("ready");
    case ManagedWhisper::Status::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString RecognitionSetup::serverStatusText() const {
    switch (managed_.status()) {
    case ManagedWhisper::Status::off:
        return {};
    case ManagedWhisper::Status::notInstalled:
        return tr("Not installed: %1").arg(managed_.reason());
    case ManagedWhisper::Status::downloading:
        // The cast cuts off the fraction: a progress of 0.999 shows 99 %, and 100 % appears only
        // once progress reaches 1.
        return tr("Downloading %1 %").arg(static_cast<int>(managed_.progress() * 100));
    case ManagedWhisper::Status::starting:
        return tr("Starting…");
    case ManagedWhisper::Status::ready:
        return tr("Ready");
    case ManagedWhisper::Status::failed:
        return tr("Failed: %1").arg(managed_.reason());
    }
    return {};
}

QString RecognitionSetup::serverProgram() const {
    // What the managed server reports as its program, whereas givenServerProgram is the path
    // stored in the settings.
    return managed_.program();
}

QString RecognitionSetup::givenServerProgram() const {
    return settings_.serverProgram();
}

QString RecognitionSetup::installHint() const {
    return WhisperServerProgram::installHint();
}

QVariantList RecognitionSetup::models() const {
    QVariantList list;
    // The default locale formats the sizes. They use powers of 1000 without decimals, so
    // 148,000,000 bytes read "148 MB" in English.
    const QLocale locale;
    for (const auto& model : WhisperModelCatalog::models())
        list << QVariantMap{
            {QStringLiteral("value"), model.name},
            {QStringLiteral("title"),
             tr("%1 · %2").arg(model.title, locale.formattedDataSize(model.bytes, 0,
                                                                     QLocale::DataSizeSIFormat))}};
    return list;
}

QString RecognitionSetup::model() const {
    return settings_.model();
}

void RecognitionSetup::setModel(const QString& name) {
    settings_.setModel(name);
}

bool RecognitionSetup::modelInstalled() const {
    return managed_.modelInstalled();
}

void RecognitionSetup::setServerProgram(const QString& path) {
    settings_.setServerProgram(path);
}

void RecognitionSetup::downloadModel() {
    managed_.download();
}

void RecognitionSetup::cancelDownload() {
    managed_.cancelDownload();
}

void RecognitionSetup::removeModel() {
    managed_.removeModel();
}

} // namespace Parlo
