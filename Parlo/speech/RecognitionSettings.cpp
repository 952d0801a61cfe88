/*
 * Loads the recognition choices from an INI file once, at construction, and keeps them in memory.
 * Each public setter drops a value that changes nothing, stores a new one, writes the whole set
 * back and only then emits its signal, so listeners find memory and file already updated.
 */
#include "RecognitionSettings.h"

#include "Parlo/rewrite/LoopbackAddress.h"
#include "WhisperModelCatalog.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace Parlo {

namespace {
constexpr auto recognitionKey = "recognition";
constexpr auto accurateValue = "accurate";
constexpr auto onDeviceValue = "onDevice";
constexpr auto serverKey = "whisperServer";
constexpr auto managedKey = "whisperRunByParlo";
constexpr auto programKey = "whisperServerProgram";
constexpr auto modelKey = "whisperModel";
constexpr qsizetype longestPath = 4096;
} // namespace

QUrl RecognitionSettings::defaultServerUrl() {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(defaultPort));
}

QString RecognitionSettings::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/parlo/recognition.conf");
}

RecognitionSettings::RecognitionSettings(QString filePath, QObject* parent)
    : QObject(parent)
    , filePath_(std::move(filePath)) {
    const QSettings file(filePath_, QSettings::IniFormat);
    // Only the exact stored word turns accuracy on; a missing or unknown value means on-device.
    accurate_ =
        file.value(QLatin1String(recognitionKey)).toString() == QLatin1String(accurateValue);
    // A hand-edited address that is not on this computer is ignored.
    const QString address = file.value(QLatin1String(serverKey)).toString().left(1000);
    if (!address.isEmpty())
        serverUrl_ = LoopbackAddress::parse(address, defaultPort).value_or(defaultServerUrl());
    // The fallback applies only when the key is absent. An empty file gives true; a file with just
    // an address gives false, even if that address was refused above and replaced by the default.
    managed_ = file.value(QLatin1String(managedKey), address.isEmpty()).toBool();
    serverProgram_ = file.value(QLatin1String(programKey)).toString().left(longestPath);
    const QString model = file.value(QLatin1String(modelKey)).toString();
    // A name the catalog does not know leaves the built-in default model in place.
    if (WhisperModelCatalog::find(model))
        model_ = model;
}

void RecognitionSettings::setManaged(bool managed) {
    if (managed == managed_)
        return;
    managed_ = managed;
    save();
    emit managedChanged();
}

void RecognitionSettings::setServerProgram(const QString& path) {
    // Trimmed before the comparison, so added spaces alone cause neither a write nor a signal.
    // Whether the program exists is not checked here.
    const QString trimmed = path.trimmed().left(longestPath);
    if (trimmed == serverProgram_)
        return;
    serverProgram_ = trimmed;
    save();
    emit serverProgramChanged();
}

void RecognitionSettings::setModel(const QString& name) {
    // An unknown name is ignored without a signal, so model_ stays a name the catalog had when it
    // was set.
    if (name == model_ || !WhisperModelCatalog::find(name))
        return;
    model_ = name;
    save();
    emit modelChanged();
}

void RecognitionSettings::setAccurate(bool accurate) {
    if (accurate == accurate_)
        return;
    accurate_ = accurate;
    save();
    emit accurateChanged();
}

bool RecognitionSettings::setServerAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    const auto url = trimmed.isEmpty() ? std::optional(defaultServerUrl())
                                       : LoopbackAddress::parse(trimmed.left(1000), defaultPort);
    if (!url) {
        setAddressError(QCoreApplication::translate(
            "RecognitionSettings",
            "Parlo sends audio only to a server on this computer. Use an address such as "
            "http://127.0.0.1:8080."));
        return false;
    }
    // Cleared even when the address is the current one: retyping it after a refusal removes the
    // message without saving or emitting serverUrlChanged.
    setAddressError({});
    if (*url != serverUrl_) {
        serverUrl_ = *url;
        save();
        emit serverUrlChanged();
    }
    return true;
}

void RecognitionSettings::setAddressError(const QString& error) {
    if (error == addressError_)
        return;
    addressError_ = error;
    emit addressErrorChanged();
}

// Writes all five keys whichever one changed. The address is thus stored even if the user never
// set one, and the managed key beside it keeps the next load from taking that as a server of the
// user's own.
void RecognitionSettings::save() const {
    QSettings file(filePath_, QSettings::IniFormat);
    file.setValue(QLatin1String(recognitionKey),
                  QString::fromLatin1(accurate_ ? accurateValue : onDeviceValue));
    file.setValue(QLatin1String(serverKey), serverUrl_.toString());
    file.setValue(QLatin1String(managedKey), managed_);
    file.setValue(QLatin1String(programKey), serverProgram_);
    file.setValue(QLatin1String(modelKey), model_);
}

} // namespace Parlo
