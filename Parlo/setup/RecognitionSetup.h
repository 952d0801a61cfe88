#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// After the Qt headers, for moc (see WhisperClient.h).
#include <QCoro/QCoroTask>
#include <chrono>

namespace Parlo {

class ManagedWhisper;
class RecognitionSettings;
class WhisperClient;

// What the Setup window shows and changes of speech recognition beyond the language: the
// choice between the instant on-device recogniser and a Whisper server on this computer, the
// server's address, and whether the server answers (from the client's cached probe). Every
// property notifies only when its value changes. Main thread only; the settings and the client
// outlive this object.
class RecognitionSetup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Setup window")
    Q_PROPERTY(bool accurate READ accurate WRITE setAccurate NOTIFY accurateChanged)
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY serverAddressChanged)
    // Why the last address typed was refused; undefined when it was accepted.
    Q_PROPERTY(QVariant addressError READ addressError NOTIFY addressErrorChanged)
    Q_PROPERTY(bool serverAnswers READ serverAnswers NOTIFY serverChanged)
    // The model the server reports; undefined when it reports none.
    Q_PROPERTY(QVariant serverModel READ serverModel NOTIFY serverChanged)
    // How long after release a segment's server text is waited for.
    Q_PROPERTY(int boundSeconds READ boundSeconds CONSTANT)
    // Parlo runs whisper.cpp's server itself (else the user runs one at serverAddress).
    Q_PROPERTY(bool managed READ managed WRITE setManaged NOTIFY managedChanged)
    // "off", "notInstalled", "downloading", "starting", "ready" or "failed".
    Q_PROPERTY(QString serverStatus READ serverStatus NOTIFY managedServerChanged)
    // The status in words: "Ready", "Downloading 42 %", "Failed: …".
    Q_PROPERTY(QString serverStatusText READ serverStatusText NOTIFY managedServerChanged)
    Q_PROPERTY(QString serverProgram READ serverProgram NOTIFY managedServerChanged)
    // The program path the user gave; empty when Parlo looks for it.
    Q_PROPERTY(QString givenServerProgram READ givenServerProgram NOTIFY managedServerChanged)
    Q_PROPERTY(QString installHint READ installHint CONSTANT)
    // The catalog's models as options of a segmented control: {value: name, title: name and size}.
    Q_PROPERTY(QVariantList models READ models CONSTANT)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY managedServerChanged)
    Q_PROPERTY(bool modelInstalled READ modelInstalled NOTIFY managedServerChanged)

public:
    RecognitionSetup(RecognitionSettings& settings, WhisperClient& client, ManagedWhisper& managed,
                     std::chrono::milliseconds bound, QObject* parent = nullptr);

    bool accurate() const;
    void setAccurate(bool accurate);
    QString serverAddress() const;
    QVariant addressError() const;
    bool serverAnswers() const;
    QVariant serverModel() const;
    int boundSeconds() const { return static_cast<int>(bound_.count() / 1000); }
    bool managed() const;
    void setManaged(bool managed);
    QString serverStatus() const;
    QString serverStatusText() const;
    QString serverProgram() const;
    QString givenServerProgram() const;
    QString installHint() const;
    QVariantList models() const;
    QString model() const;
    void setModel(const QString& name);
    bool modelInstalled() const;

    // An empty path: Parlo looks for whisper-server itself.
    Q_INVOKABLE void setServerProgram(const QString& path);
    Q_INVOKABLE void downloadModel();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void removeModel();

    // Accepts only an address on this computer; returns whether it did.
    Q_INVOKABLE bool setServerAddress(const QString& address);
    // Probes the server again.
    QCoro::Task<> refresh();
    Q_INVOKABLE void startRefresh();

signals:
    void accurateChanged();
    void serverAddressChanged();
    void addressErrorChanged();
    void serverChanged();
    void managedChanged();
    void managedServerChanged();

private:
    RecognitionSettings& settings_;
    WhisperClient& client_;
    ManagedWhisper& managed_;
    std::chrono::milliseconds bound_;
};

} // namespace Parlo
