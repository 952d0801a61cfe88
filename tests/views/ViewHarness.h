#pragma once

#include "Parlo/capture/CaptureViewModel.h"
#include "dictation/ControllerHarness.h"

#include <QObject>
#include <QStringList>

// A dictation controller over the fakes with its view model, made from QML test files.
class ViewHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(Parlo::CaptureViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(bool review READ review WRITE setReview)
    Q_PROPERTY(QString transcript READ transcript WRITE setTranscript)
    Q_PROPERTY(QString defaultPreset READ defaultPreset WRITE setDefaultPreset)
    Q_PROPERTY(bool microphone READ microphone WRITE setMicrophone)
    Q_PROPERTY(bool instantTextUsed READ instantTextUsed WRITE setInstantTextUsed)
    Q_PROPERTY(QStringList inserted READ inserted)
    Q_PROPERTY(QStringList copied READ copied)
    Q_PROPERTY(QStringList savedPresets READ savedPresets)
    Q_PROPERTY(int grantRequests MEMBER grantRequests_)

public:
    explicit ViewHarness(QObject* parent = nullptr);

    // Points to a member, so it is valid as long as this object lives and must not be deleted by
    // the caller.
    Parlo::CaptureViewModel* viewModel() { return &viewModel_; }
    bool review() const { return harness_.review; }
    void setReview(bool review) { harness_.review = review; }
    QString transcript() const { return harness_.input->transcript; }
    void setTranscript(const QString& text) { harness_.input->transcript = text; }
    QString defaultPreset() const { return harness_.defaultPreset; }
    void setDefaultPreset(const QString& key) { harness_.defaultPreset = key; }
    bool microphone() const { return harness_.microphone; }
    void setMicrophone(bool granted) { harness_.microphone = granted; }
    // Whether the transcripts contain on-device text in place of the accurate recogniser's.
    bool instantTextUsed() const { return harness_.input->usedInstantText; }
    void setInstantTextUsed(bool used) { harness_.input->usedInstantText = used; }
    QStringList inserted() const { return harness_.inserter->inserted; }
    QStringList copied() const { return harness_.copied; }
    QStringList savedPresets() const { return harness_.savedPresets; }

    // Press, hold for a second, release: the transcript arrives.
    Q_INVOKABLE void dictate();
    Q_INVOKABLE void press();
    Q_INVOKABLE void setRewrite(const QString& key, const QString& text);
    Q_INVOKABLE void setRewriteError(const QString& message);
    Q_INVOKABLE void holdRewrites(bool hold);
    Q_INVOKABLE void finishRewrite(const QString& text);
    // "" for none, else an InsertionBlock case name.
    Q_INVOKABLE void setBlock(const QString& block);
    // "" for available, else the reason.
    Q_INVOKABLE void setUnavailable(const QString& reason);
    // The keyboard tap only learns of the shortcut (Wayland without evdev).
    Q_INVOKABLE void withoutReviewKeys() { viewModel_.setReviewKeysAvailable(false); }
    Q_INVOKABLE void setStopError(const QString& message);

private:
    // Must stay above viewModel_, which takes a reference to its controller: members are built in
    // this order and destroyed in reverse.
    ControllerHarness harness_;
    Parlo::CaptureViewModel viewModel_;
    // Goes up by one each time the view model calls the grant callback it got in the constructor.
    int grantRequests_ = 0;
};
