#pragma once

#include "Parlo/desktop/StartAtLogin.h"
#include "Parlo/setup/LiveSettingsRow.h"
#include "Parlo/setup/MirrorStatus.h"
#include "Parlo/setup/SetupModel.h"
#include "ParloCore/store/Store.h"
#include "fakes/app/FakeLanguageInventory.h"
#include "fakes/app/FakeLanguageModelStatus.h"
#include "fakes/app/FakeSetupPermissions.h"

#include <QObject>
#include <QTemporaryDir>

// A Setup model over the fakes, an in-memory store and a private autostart folder (it points
// XDG_CONFIG_HOME there), made from QML test files. Languages and permissions are set through
// its properties.
class SetupHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(Parlo::SetupModel* model READ model CONSTANT)
    Q_PROPERTY(Parlo::LiveSettingsRow* settingsRow READ settingsRow CONSTANT)
    Q_PROPERTY(Parlo::StartAtLogin* loginItem READ loginItem CONSTANT)
    Q_PROPERTY(Parlo::MirrorStatus* mirror READ mirror CONSTANT)
    Q_PROPERTY(QStringList supported READ supported WRITE setSupported)
    Q_PROPERTY(QStringList installed READ installed WRITE setInstalled)
    Q_PROPERTY(QString downloadError READ downloadError WRITE setDownloadError)
    Q_PROPERTY(bool holdLists READ holdLists WRITE setHoldLists)
    // "notDetermined", "denied" or "authorized".
    Q_PROPERTY(QString microphone READ microphone WRITE setMicrophone)
    Q_PROPERTY(QString microphoneAnswer READ microphoneAnswer WRITE setMicrophoneAnswer)
    Q_PROPERTY(bool accessibility READ accessibility WRITE setAccessibility)
    Q_PROPERTY(bool accessibilityNeededToType READ accessibilityNeededToType WRITE
                   setAccessibilityNeededToType)
    Q_PROPERTY(int accessibilityRequests READ accessibilityRequests)
    // A ModelAvailability::Kind case name.
    Q_PROPERTY(QString modelAvailability READ modelAvailability WRITE setModelAvailability)
    Q_PROPERTY(bool holdPulls READ holdPulls WRITE setHoldPulls)
    Q_PROPERTY(int microphoneRequests READ microphoneRequests)
    Q_PROPERTY(QStringList openedSettings READ openedSettings)
    Q_PROPERTY(bool isRecordingShortcut READ isRecordingShortcut)
    Q_PROPERTY(QString autostartPath READ autostartPath)
    Q_PROPERTY(QString configHome READ configHome CONSTANT)

public:
    explicit SetupHarness(QObject* parent = nullptr);
    ~SetupHarness() override;

    // This and the three getters below are read as properties. QML takes no ownership of an object
    // it gets that way, which matters because the harness deletes them itself.
    Parlo::SetupModel* model() { return model_.get(); }
    Parlo::LiveSettingsRow* settingsRow() { return settingsRow_.get(); }
    Parlo::StartAtLogin* loginItem() { return loginItem_.get(); }
    Parlo::MirrorStatus* mirror() { return &mirror_; }

    QStringList supported() const { return languages_.supported; }
    void setSupported(const QStringList& list) { languages_.supported = list; }
    QStringList installed() const { return languages_.installed; }
    void setInstalled(const QStringList& list) { languages_.installed = list; }
    QString downloadError() const { return languages_.downloadError.value_or(QString()); }
    void setDownloadError(const QString& message);
    bool holdLists() const { return languages_.holdLists; }
    void setHoldLists(bool hold) { languages_.holdLists = hold; }
    QString microphone() const;
    void setMicrophone(const QString& status);
    QString microphoneAnswer() const;
    void setMicrophoneAnswer(const QString& status);
    bool accessibility() const { return permissions_.accessibility; }
    void setAccessibility(bool granted) { permissions_.accessibility = granted; }
    bool accessibilityNeededToType() const { return permissions_.accessibilityNeededToType; }
    void setAccessibilityNeededToType(bool needed) {
        permissions_.accessibilityNeededToType = needed;
    }
    int accessibilityRequests() const { return permissions_.accessibilityRequests; }
    QString modelAvailability() const;
    void setModelAvailability(const QString& kind);
    bool holdPulls() const { return languageModel_.holdPulls; }
    void setHoldPulls(bool hold) { languageModel_.holdPulls = hold; }
    int microphoneRequests() const { return permissions_.microphoneRequests; }
    QStringList openedSettings() const;
    bool isRecordingShortcut() const;
    QString autostartPath() const;
    QString configHome() const { return config_.path(); }

    // Starts loading the settings row (the first refresh follows).
    Q_INVOKABLE void load();
    Q_INVOKABLE void releaseLists() { languages_.release(); }
    Q_INVOKABLE void finishPull() { languageModel_.finishPull(); }
    // Makes writing the autostart entry fail.
    Q_INVOKABLE void blockAutostart();
    Q_INVOKABLE void setStoredStyle(const QVariant& key);
    // What the running mirror would publish; an empty state means no mirror is configured.
    Q_INVOKABLE void publishMirror(const QString& state, const QString& sslMode,
                                   qint64 setAsideCount,
                                   const QString& missingRootCertificate = {});

private:
    // Members are destroyed from the bottom up. The model, settings row and login item therefore
    // go before the store, fakes and mirror, and the temporary folder is deleted last, with its
    // contents. Keep new members that use the fakes below them.
    QTemporaryDir config_;
    std::unique_ptr<ParloCore::Store> store_;
    ParloTesting::FakeSetupPermissions permissions_;
    ParloTesting::FakeLanguageInventory languages_;
    ParloTesting::FakeLanguageModelStatus languageModel_;
    Parlo::MirrorStatus mirror_;
    // This and the two pointers below are empty until the constructor body fills them, which it
    // does after the config folder has been set.
    std::unique_ptr<Parlo::SetupModel> model_;
    std::unique_ptr<Parlo::LiveSettingsRow> settingsRow_;
    std::unique_ptr<Parlo::StartAtLogin> loginItem_;
};
