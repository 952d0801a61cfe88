#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Parlo {

// How this computer recognises speech: the instant on-device recogniser alone, or a Whisper
// server on this computer for accuracy, which Parlo runs itself (whisper.cpp's server program
// with a model of its catalog) or which the user runs at an address they give. Kept in a file of
// this computer's own
// ($XDG_CONFIG_HOME/parlo/recognition.conf), not in the synced settings, because the server is
// this computer's. Main thread only.
class RecognitionSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accurate READ accurate WRITE setAccurate NOTIFY accurateChanged)
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY serverUrlChanged)
    Q_PROPERTY(QString addressError READ addressError NOTIFY addressErrorChanged)
    Q_PROPERTY(bool managed READ managed WRITE setManaged NOTIFY managedChanged)

public:
    static constexpr int defaultPort = 8080;
    static QUrl defaultServerUrl();
    static QString defaultFilePath();

    explicit RecognitionSettings(QString filePath = defaultFilePath(), QObject* parent = nullptr);

    bool accurate() const { return accurate_; }
    void setAccurate(bool accurate);
    // Always plain http on a loopback address.
    QUrl serverUrl() const { return serverUrl_; }
    QString serverAddress() const { return serverUrl_.toString(); }
    // Accepts only an address on this computer; anything else keeps the current address and
    // sets addressError. Returns whether it was accepted.
    Q_INVOKABLE bool setServerAddress(const QString& address);
    // Why the last address given was refused; empty when it was accepted.
    QString addressError() const { return addressError_; }

    // Parlo runs the server (else it is at serverUrl()). Off for a computer whose address was
    // set before Parlo could run the server, so that what worked keeps working.
    bool managed() const { return managed_; }
    void setManaged(bool managed);
    // The server program the user named; empty: Parlo looks for whisper-server itself.
    QString serverProgram() const { return serverProgram_; }
    void setServerProgram(const QString& path);
    // The catalog name of the model Parlo runs the server with.
    QString model() const { return model_; }
    void setModel(const QString& name);

signals:
    void accurateChanged();
    void serverUrlChanged();
    void addressErrorChanged();
    void managedChanged();
    void serverProgramChanged();
    void modelChanged();

private:
    void save() const;
    void setAddressError(const QString& error);

    QString filePath_;
    bool accurate_ = false;
    QUrl serverUrl_ = defaultServerUrl();
    QString addressError_;
    bool managed_ = true;
    QString serverProgram_;
    QString model_ = QStringLiteral("base.en");
};

} // namespace Parlo
