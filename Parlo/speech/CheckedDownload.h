#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <functional>

class QNetworkReply;

namespace Parlo {

class PackFileWriter;

// Fetches one file of a stated size and SHA-256 into a PackFileWriter: only from the allowed
// hosts (also after a redirect), never more bytes than stated, and only a complete file with
// the right checksum counts. Throws ServiceError with a user-facing description. Main thread.
class CheckedDownload {
public:
    struct Hosts {
        QStringList exact;   // these hosts
        QStringList domains; // and any host below these, e.g. "hf.co" for "cdn.hf.co"
        // Plain http to 127.0.0.1 / ::1 / localhost too (for tests); else https only.
        bool loopbackHttp = false;

        bool allow(const QUrl& address) const;
        QString describe() const;
    };

    CheckedDownload(QNetworkAccessManager& network, Hosts hosts);

    QCoro::Task<> fetch(QUrl address, qint64 bytes, QByteArray sha256, PackFileWriter* file,
                        std::function<void(qint64 bytes)> onBytes);
    // Ends the fetch in flight, which then throws "The download was cancelled."
    void cancel();
    static QString cancelledText();

private:
    QNetworkAccessManager& network_;
    Hosts hosts_;
    std::function<void()> cancelFetch_;
};

} // namespace Parlo
