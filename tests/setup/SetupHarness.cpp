/*
 * Sets up a model on top of the fakes and turns the plain values that a QML test can pass, mostly
 * strings, into the enums, optionals and store writes used in C++. The constructor moves the
 * config folder before it creates the login item, and the destructor lets held work end before the
 * members go.
 */
#include "SetupHarness.h"

#include "ParloCore/shortcut/RecordingFlag.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>

using Parlo::MicrophoneStatus;

namespace {

// The order must match the values of MicrophoneStatus, because positions in this list are cast to
// the enum and back.
const QStringList microphoneNames{"notDetermined", "restricted", "denied", "authorized"};

} // namespace

SetupHarness::SetupHarness(QObject* parent)
    : QObject(parent)
    , store_(ParloCore::Store::openInMemory()) {
    // Must come before the login item is made, so that the tests write autostart entries in the
    // temporary folder and leave the user's own alone. The setting holds for the whole process.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    model_ = std::make_unique<Parlo::SetupModel>(
        Parlo::SetupModel::Services{permissions_, languages_, languageModel_, &mirror_});
    settingsRow_ = std::make_unique<Parlo::LiveSettingsRow>(store_->mainContext());
    loginItem_ = std::make_unique<Parlo::StartAtLogin>(
        Parlo::AutostartEntry(QStringLiteral("/usr/bin/parlo")));
}

SetupHarness::~SetupHarness() {
    // Let held tasks finish while everything they touch still exists.
    languages_.release();
    languageModel_.finishPull();
}

void SetupHarness::setDownloadError(const QString& message) {
    // An empty message clears the error, so that the next download can succeed.
    languages_.downloadError = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
}

QString SetupHarness::microphone() const {
    return microphoneNames.value(int(permissions_.microphone));
}

void SetupHarness::setMicrophone(const QString& status) {
    // An unknown name has index -1, which is raised to 0 and so counts as "notDetermined".
    permissions_.microphone = MicrophoneStatus(qMax(0, microphoneNames.indexOf(status)));
}

QString SetupHarness::microphoneAnswer() const {
    return microphoneNames.value(int(permissions_.microphoneAnswer));
}

// Sets what the fake will answer when asked for the microphone; the current status stays as it is
// until then.
void SetupHarness::setMicrophoneAnswer(const QString& status) {
    permissions_.microphoneAnswer = MicrophoneStatus(qMax(0, microphoneNames.indexOf(status)));
}

QString SetupHarness::modelAvailability() const {
    return QString::fromLatin1(QMetaEnum::fromType<Parlo::ModelAvailability::Kind>().valueToKey(
        int(languageModel_.current())));
}

void SetupHarness::setModelAvailability(const QString& kind) {
    bool ok = false;
    const int value = QMetaEnum::fromType<Parlo::ModelAvailability::Kind>().keyToValue(
        kind.toLatin1().constData(), &ok);
    // An unknown name changes nothing here, unlike in the microphone setters, which fall back to
    // the first status.
    if (ok)
        languageModel_.setAvailability(Parlo::ModelAvailability::Kind(value));
}

QStringList SetupHarness::openedSettings() const {
    QStringList names;
    for (const Parlo::Permission permission : permissions_.opened)
        names.append(permission == Parlo::Permission::microphone ? "microphone" : "accessibility");
    return names;
}

bool SetupHarness::isRecordingShortcut() const {
    return ParloCore::isRecordingShortcut;
}

QString SetupHarness::autostartPath() const {
    return Parlo::AutostartEntry::path();
}

void SetupHarness::load() {
    model_->load(store_->mainContext());
}

// Puts a plain file where the autostart folder belongs, so no entry can be created below it. The
// folder has to be removed first, or the file could not take its name.
void SetupHarness::blockAutostart() {
    const QString folder = config_.path() + QStringLiteral("/autostart");
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    blocker.open(QIODevice::WriteOnly);
}

void SetupHarness::setStoredStyle(const QVariant& key) {
    ParloCore::fetchOrCreateSettings(store_->mainContext())
        ->setPreferredRewritePresetKeyVariant(key);
}

void SetupHarness::publishMirror(const QString& state, const QString& sslMode, qint64 setAsideCount,
                                 const QString& missingRootCertificate) {
    // The other fields are passed on even when the state is empty and configured is false.
    mirror_.publish({.configured = !state.isEmpty(),
                     .state = state,
                     .sslMode = sslMode,
                     .setAsideCount = setAsideCount,
                     .missingRootCertificate = missingRootCertificate});
}
