#pragma once

#include "ManagedWhisperServer.h"
#include "WhisperModelInstaller.h"

#include <QObject>
#include <QString>
#include <memory>

namespace Parlo {

class RecognitionSettings;
class WhisperClient;

// Accurate recognition with the Whisper server Parlo runs itself: finds the server program,
// downloads the chosen model, runs the server while accurate recognition is on and Parlo runs
// it, and points the client at it once it is ready (at the user's address otherwise). Main
// thread only; the settings and the client outlive this object.
class ManagedWhisper : public QObject {
    Q_OBJECT

public:
    enum class Status { off, notInstalled, downloading, starting, ready, failed };

    struct Parts {
        std::unique_ptr<WhisperModelInstaller> models;
        std::unique_ptr<ManagedWhisperServer> server;
    };

    ManagedWhisper(RecognitionSettings& settings, WhisperClient& client, QObject* parent = nullptr);
    ManagedWhisper(RecognitionSettings& settings, WhisperClient& client, Parts parts,
                   QObject* parent = nullptr);
    ~ManagedWhisper() override;

    Status status() const { return status_; }
    // Why the server isn't running: what is missing, or why it failed.
    QString reason() const { return reason_; }
    double progress() const { return progress_; }
    // The server program found (or given), or empty.
    QString program() const { return program_; }
    bool modelInstalled() const;
    // Whether dictations may use the server now: always for a server at the user's address,
    // only once ready for Parlo's own.
    bool usable() const;
    const ManagedWhisperServer& server() const { return *parts_.server; }

    // Downloads the chosen model (a failure shows as the reason).
    void download();
    void cancelDownload();
    void removeModel();
    // Looks for the server program again and starts or stops the server as the settings say.
    void refresh();

signals:
    void changed();

private:
    QCoro::Task<> runDownload();
    void setStatus(Status status, const QString& reason = {});

    RecognitionSettings& settings_;
    WhisperClient& client_;
    Parts parts_;
    Status status_ = Status::off;
    QString reason_;
    double progress_ = 0;
    QString program_;
    bool downloading_ = false;
    QString downloadError_; // of the last download, until the next one or a removal
};

} // namespace Parlo
