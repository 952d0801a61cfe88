#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>
#include <optional>

// `data` compressed by the system's gzip, as packs are.
QByteArray gzipped(const QByteArray& data);

// A small HTTP server on 127.0.0.1 for language pack tests: answers each path with what was set
// for it, and 404 otherwise.
class PackServer {
public:
    struct Answer {
        QByteArray body;
        std::optional<qsizetype> cutAt; // announce the whole body, close after this many bytes
        QByteArray location;            // answer 302 with this Location instead
        bool stall = false;             // send `cutAt` bytes, then keep the connection open
    };

    PackServer();
    void set(const QString& path, Answer answer);
    void clear();
    // http://127.0.0.1:<port>/<path>
    QUrl address(const QString& path = {}) const;

private:
    void answer(class QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Answer> answers_;
};
