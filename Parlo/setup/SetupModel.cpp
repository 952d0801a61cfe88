/*
 * Holds the state the Setup window shows and runs its actions. Each value is a copy of what a
 * service last said: refresh reads them all again, the language model's signals update its own
 * values in between, and assign stores a value together with its change signal. Longer actions are
 * coroutines, and the start… methods launch them for callers that cannot await. Failures end up as
 * texts in properties, each cleared when its download or pull starts again.
 */
#include "SetupModel.h"

#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/text/LanguageDisplayName.h"

#include <QMetaEnum>
#include <algorithm>

namespace Parlo {

namespace {

// Keeps "no error" apart from a text: an absent value becomes an invalid QVariant, undefined in
// QML.
QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

QString failureText(const QString& prefix, const std::exception_ptr& error) {
    return prefix + ParloCore::ServiceError::describe(error);
}

} // namespace

// The quick answers are read here, so the first paint already has them; the shortcut state and the
// language lists are filled in by refresh.
SetupModel::SetupModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(services)
    , micStatus_(services.permissions.microphoneStatus())
    , accessibilityGranted_(services.permissions.isAccessibilityTrusted())
    , accessibilityOptional_(!services.permissions.typingNeedsAccessibility())
    , modelAvailability_(services.languageModel.availability())
    , isPullingModel_(services.languageModel.isPulling()) {
    LanguageModelStatus& model = services.languageModel;
    connect(&model, &LanguageModelStatus::availabilityChanged, this,
            &SetupModel::readModelAvailability);
    // A pull may start or end without pullModel below being called, so the flag follows the
    // service's signal.
    connect(&model, &LanguageModelStatus::pullingChanged, this, [this] {
        assign(isPullingModel_, services_.languageModel.isPulling(),
               &SetupModel::isPullingModelChanged);
    });
    connect(&model, &LanguageModelStatus::pullProgress, this, [this](double fraction) {
        assign(modelPullProgress_, fraction, &SetupModel::modelPullProgressChanged);
    });
}

QCoro::Task<> SetupModel::load(ParloCore::ModelContext& context) {
    try {
        QPointer<ParloCore::Settings> row = ParloCore::fetchOrCreateSettings(context);
        assign(settings_, row, &SetupModel::settingsChanged);
    } catch (...) {
        assign(loadError_,
               std::optional(failureText(tr("Couldn't load settings: "), std::current_exception())),
               &SetupModel::loadErrorChanged);
    }
    // Runs after a failure too: permissions, languages and the model do not depend on the settings
    // row.
    co_await refresh();
}

QCoro::Task<> SetupModel::refresh() {
    assign(micStatus_, services_.permissions.microphoneStatus(), &SetupModel::micStatusChanged);
    assign(accessibilityGranted_, services_.permissions.isAccessibilityTrusted(),
           &SetupModel::accessibilityGrantedChanged);
    assign(accessibilityOptional_, !services_.permissions.typingNeedsAccessibility(),
           &SetupModel::accessibilityOptionalChanged);
    assign(shortcutTaken_, services_.permissions.isShortcutTaken(),
           &SetupModel::shortcutTakenChanged);
    // Everything up to here is read without suspending; the lists below may take a while.
    readModelAvailability();
    // A list that cannot be read keeps its last value.
    try {
        const QStringList supported = co_await services_.languages.supportedLanguages();
        assign(supportedLocales_, ParloCore::sortedByDisplayName(supported),
               &SetupModel::supportedLocalesChanged);
    } catch (...) {
    }
    try {
        const QStringList installed = co_await services_.languages.installedLanguages();
        assign(installedIDs_, QSet<QString>(installed.begin(), installed.end()),
               &SetupModel::installedIDsChanged);
    } catch (...) {
    }
    // Recognition is optional; a null pointer skips its probe.
    if (services_.recognition)
        co_await services_.recognition->refresh();
    // Set last, so views do not take lists that are still empty for a real answer. A list that
    // failed to load does not hold it back.
    assign(hasLoaded_, true, &SetupModel::hasLoadedChanged);
}

QCoro::Task<> SetupModel::requestMicrophone() {
    // The request is made only while the user has not decided. In every other state, authorized
    // included, the settings open instead. The status is the one from the last refresh.
    if (micStatus_ != MicrophoneStatus::notDetermined) {
        openPrivacySettings(microphoneAnchor);
        co_return;
    }
    co_await services_.permissions.requestMicrophone();
    co_await refresh();
}

QCoro::Task<> SetupModel::download(QString identifier) {
    assign(isDownloading_, true, &SetupModel::isDownloadingChanged);
    assign(downloadError_, std::optional<QString>(), &SetupModel::downloadErrorChanged);
    assign(downloadProgress_, 0.0, &SetupModel::downloadProgressChanged);
    std::exception_ptr failure;
    try {
        // The callback captures `this`, so this object has to live for as long as the download
        // reports progress.
        co_await services_.languages.download(identifier, [this](double fraction) {
            // Keeps the property within its range: a reported 1.2 is stored as 1.0.
            assign(downloadProgress_, std::clamp(fraction, 0.0, 1.0),
                   &SetupModel::downloadProgressChanged);
        });
    } catch (...) {
        // Carried out of the handler because a coroutine may not co_await inside a catch block.
        failure = std::current_exception();
    }
    if (failure)
        assign(downloadError_, std::optional(failureText(tr("Download failed: "), failure)),
               &SetupModel::downloadErrorChanged);
    co_await refresh();
    // Cleared only after the refresh, so the installed list has been read again by the time the
    // download counts as over.
    assign(isDownloading_, false, &SetupModel::isDownloadingChanged);
}

QCoro::Task<> SetupModel::pullModel() {
    assign(modelPullError_, std::optional<QString>(), &SetupModel::modelPullErrorChanged);
    // Only the reset happens here; later values arrive through the pullProgress connection.
    assign(modelPullProgress_, 0.0, &SetupModel::modelPullProgressChanged);
    std::exception_ptr failure;
    try {
        co_await services_.languageModel.pullModel();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        assign(modelPullError_, std::optional(failureText(tr("Download failed: "), failure)),
               &SetupModel::modelPullErrorChanged);
    // Reading the last known answer is enough, since the service refreshes itself after fetching
    // the model.
    readModelAvailability();
}

void SetupModel::openPrivacySettings(const QString& anchor) {
    // An anchor other than these two does nothing.
    if (anchor == microphoneAnchor)
        services_.permissions.openSettings(Permission::microphone);
    else if (anchor == accessibilityAnchor)
        services_.permissions.openSettings(Permission::accessibility);
}

void SetupModel::startRefresh() {
    // The dropped task keeps running, as QCoro tasks start at once and do not need their Task
    // object. The same holds for the other start… methods.
    refresh();
}

void SetupModel::startRequestMicrophone() {
    requestMicrophone();
}

void SetupModel::startDownload(const QString& identifier) {
    download(identifier);
}

void SetupModel::startPullModel() {
    pullModel();
}

void SetupModel::grantAccessibility() {
    services_.permissions.requestAccessibility();
    // Opens the settings after asking, whereas turnOnAccessibility stays in the window and reads
    // the state again.
    openPrivacySettings(accessibilityAnchor);
}

void SetupModel::turnOnAccessibility() {
    services_.permissions.requestAccessibility();
    startRefresh();
}

QString SetupModel::displayName(const QString& identifier) const {
    return ParloCore::languageDisplayName(identifier);
}

QVariant SetupModel::loadErrorValue() const {
    return optionalText(loadError_);
}

QString SetupModel::micStatusName() const {
    switch (micStatus_) {
    case MicrophoneStatus::notDetermined:
        return QStringLiteral("notDetermined");
    case MicrophoneStatus::restricted:
        return QStringLiteral("restricted");
    case MicrophoneStatus::denied:
        return QStringLiteral("denied");
    case MicrophoneStatus::authorized:
        return QStringLiteral("authorized");
    }
    // Reached only by a value outside the enum, which then counts as no access.
    return QStringLiteral("denied");
}

QStringList SetupModel::installedIDList() const {
    QStringList list(installedIDs_.begin(), installedIDs_.end());
    // A QSet has no fixed order; sorting gives QML the same list for the same set, such as "de-DE"
    // before "en-US".
    list.sort();
    return list;
}

QString SetupModel::modelAvailabilityName() const {
    // The enumerator's own name, which ProviderHealthRows::languageModelRow turns back into the
    // value. Renaming an enumerator therefore changes what QML receives.
    return QString::fromLatin1(
        QMetaEnum::fromType<ModelAvailability::Kind>().valueToKey(int(modelAvailability_)));
}

QVariant SetupModel::downloadErrorValue() const {
    return optionalText(downloadError_);
}

QVariant SetupModel::modelPullErrorValue() const {
    return optionalText(modelPullError_);
}

void SetupModel::readModelAvailability() {
    assign(modelAvailability_, services_.languageModel.availability(),
           &SetupModel::modelAvailabilityChanged);
}

} // namespace Parlo
