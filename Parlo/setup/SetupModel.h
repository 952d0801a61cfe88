#pragma once

#include "LanguageInventory.h"
#include "LanguageModelStatus.h"
#include "MirrorStatus.h"
#include "ParloCore/store/Settings.h"
#include "RecognitionSetup.h"
#include "SetupPermissions.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace ParloCore {
class ModelContext;
}

namespace Parlo {

// What the Setup window shows of the permissions, the recognition languages and the language
// model, and the few actions that change them. Every property notifies only when its value
// changes. Optional texts read as undefined in QML; enumerations as their case names. The
// asynchronous operations run on the main thread; the `start…` methods start one and leave it
// running. The services must outlive the model, and the model every task it started.
class SetupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Setup window")
    Q_PROPERTY(ParloCore::Settings* settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(QVariant loadError READ loadErrorValue NOTIFY loadErrorChanged)
    // "notDetermined", "restricted", "denied" or "authorized".
    Q_PROPERTY(QString micStatus READ micStatusName NOTIFY micStatusChanged)
    Q_PROPERTY(
        bool accessibilityGranted READ accessibilityGranted NOTIFY accessibilityGrantedChanged)
    // Parlo types here without accessibility, which adds what the focused field tells.
    Q_PROPERTY(
        bool accessibilityOptional READ accessibilityOptional NOTIFY accessibilityOptionalChanged)
    // BCP 47 identifiers, sorted by display name.
    Q_PROPERTY(QStringList supportedLocales READ supportedLocales NOTIFY supportedLocalesChanged)
    // Sorted BCP 47 identifiers.
    Q_PROPERTY(QStringList installedIDs READ installedIDList NOTIFY installedIDsChanged)
    // A ModelAvailability::Kind case name.
    Q_PROPERTY(QString modelAvailability READ modelAvailabilityName NOTIFY modelAvailabilityChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(QVariant downloadError READ downloadErrorValue NOTIFY downloadErrorChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)
    Q_PROPERTY(bool shortcutTaken READ shortcutTaken NOTIFY shortcutTakenChanged)
    // Of the running language download, from 0 to 1.
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool isPullingModel READ isPullingModel NOTIFY isPullingModelChanged)
    Q_PROPERTY(double modelPullProgress READ modelPullProgress NOTIFY modelPullProgressChanged)
    Q_PROPERTY(QVariant modelPullError READ modelPullErrorValue NOTIFY modelPullErrorChanged)
    // Null when nothing publishes the database mirror's state.
    Q_PROPERTY(Parlo::MirrorStatus* mirror READ mirror CONSTANT)
    // Null when the recognition choice is not offered.
    Q_PROPERTY(Parlo::RecognitionSetup* recognition READ recognition CONSTANT)

public:
    struct Services {
        SetupPermissions& permissions;
        LanguageInventory& languages;
        LanguageModelStatus& languageModel;
        MirrorStatus* mirror = nullptr;
        RecognitionSetup* recognition = nullptr;
    };

    static inline const QString microphoneAnchor = QStringLiteral("Privacy_Microphone");
    static inline const QString accessibilityAnchor = QStringLiteral("Privacy_Accessibility");

    // Reads the two permissions and the model's availability now.
    explicit SetupModel(Services services, QObject* parent = nullptr);

    ParloCore::Settings* settings() const { return settings_; }
    MirrorStatus* mirror() const { return services_.mirror; }
    RecognitionSetup* recognition() const { return services_.recognition; }
    std::optional<QString> loadError() const { return loadError_; }
    MicrophoneStatus micStatus() const { return micStatus_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    bool accessibilityOptional() const { return accessibilityOptional_; }
    QStringList supportedLocales() const { return supportedLocales_; }
    const QSet<QString>& installedIDs() const { return installedIDs_; }
    ModelAvailability::Kind modelAvailability() const { return modelAvailability_; }
    bool isDownloading() const { return isDownloading_; }
    std::optional<QString> downloadError() const { return downloadError_; }
    bool hasLoaded() const { return hasLoaded_; }
    bool shortcutTaken() const { return shortcutTaken_; }
    double downloadProgress() const { return downloadProgress_; }
    bool isPullingModel() const { return isPullingModel_; }
    double modelPullProgress() const { return modelPullProgress_; }
    std::optional<QString> modelPullError() const { return modelPullError_; }

    // Finds or creates the settings row, then refreshes.
    QCoro::Task<> load(ParloCore::ModelContext& context);
    QCoro::Task<> refresh();
    // Shows the desktop's prompt when the microphone was never asked for, then refreshes;
    // otherwise opens the microphone settings.
    QCoro::Task<> requestMicrophone();
    // Installs a recognition language; a failure lands in downloadError. Ends with a refresh.
    QCoro::Task<> download(QString identifier);
    // Fetches the language model; a failure lands in modelPullError.
    QCoro::Task<> pullModel();
    // Opens the settings for "Privacy_Microphone" or "Privacy_Accessibility"; nothing for
    // other anchors.
    Q_INVOKABLE void openPrivacySettings(const QString& anchor);

    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startRequestMicrophone();
    Q_INVOKABLE void startDownload(const QString& identifier);
    Q_INVOKABLE void startPullModel();
    // Asks for accessibility and opens its settings.
    Q_INVOKABLE void grantAccessibility();
    // Turns accessibility on where no settings are needed for it, and reads it again.
    Q_INVOKABLE void turnOnAccessibility();
    Q_INVOKABLE QString displayName(const QString& identifier) const;

signals:
    void settingsChanged();
    void loadErrorChanged();
    void micStatusChanged();
    void accessibilityGrantedChanged();
    void accessibilityOptionalChanged();
    void supportedLocalesChanged();
    void installedIDsChanged();
    void modelAvailabilityChanged();
    void isDownloadingChanged();
    void downloadErrorChanged();
    void hasLoadedChanged();
    void shortcutTakenChanged();
    void downloadProgressChanged();
    void isPullingModelChanged();
    void modelPullProgressChanged();
    void modelPullErrorChanged();

private:
    template <class T> void assign(T& field, const T& value, void (SetupModel::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    QVariant loadErrorValue() const;
    QString micStatusName() const;
    QStringList installedIDList() const;
    QString modelAvailabilityName() const;
    QVariant downloadErrorValue() const;
    QVariant modelPullErrorValue() const;
    void readModelAvailability();

    Services services_;
    QPointer<ParloCore::Settings> settings_;
    std::optional<QString> loadError_;
    MicrophoneStatus micStatus_;
    bool accessibilityGranted_;
    bool accessibilityOptional_;
    QStringList supportedLocales_;
    QSet<QString> installedIDs_;
    ModelAvailability::Kind modelAvailability_;
    bool isDownloading_ = false;
    std::optional<QString> downloadError_;
    bool hasLoaded_ = false;
    bool shortcutTaken_ = false;
    double downloadProgress_ = 0;
    bool isPullingModel_ = false;
    double modelPullProgress_ = 0;
    std::optional<QString> modelPullError_;
};

} // namespace Parlo
