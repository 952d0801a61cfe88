/*
 * Plays the download server for the language pack tests and makes their gzip data. Requests are
 * answered from the owning thread's event loop, so a test has to keep that loop running. Answers
 * are looked up when a request arrives, so they can be changed between downloads.
 */
#include "PackServer.h"

#include <QProcess>
#include <QTcpSocket>

QByteArray gzipped(const QByteArray& data) {
    QProcess gzip;
    // With -n no name or time is stored, so equal input gives equal bytes and hashes.
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-nc")});
    gzip.write(data);
    // Without this gzip would keep waiting for more input.
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.readAllStandardOutput();
}

PackServer::PackServer() {
    // No port is given, so the system picks a free one.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            answer(socket);
    });
}

void PackServer::set(const QString& path, Answer answer) {
    answers_.insert(path, std::move(answer));
}

void PackServer::clear() {
    answers_.clear();
}

QUrl PackServer::address(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()) + path);
}

void PackServer::answer(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        *request += socket->readAll();
        // A request can arrive in several pieces.
        if (!request->contains("\r\n\r\n"))
            return;
        // "GET /pack/a HTTP/1.1" gives "pack/a".
        const QString path = QString::fromLatin1(request->split(' ').value(1)).mid(1);
        request->clear();
        const auto found = answers_.constFind(path);
        if (found == answers_.constEnd()) {
            socket->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (!found->location.isEmpty()) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + found->location +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Length: " +
                          QByteArray::number(found->body.size()) + "\r\nConnection: close\r\n\r\n");
            // The length announced above stays that of the whole body.
            socket->write(found->cutAt ? found->body.left(*found->cutAt) : found->body);
            if (found->stall)
                return;
        }
        socket->disconnectFromHost();
    });
}
