/*
 * A small HTTP/1.1 server on the loopback address that gives prepared answers and keeps the
 * requests it receives. Bytes gather in one buffer per connection until a whole request has
 * arrived; it is then recorded, looked up by method and path, and answered after the configured
 * delay, and the connection closes. Everything runs from socket signals and timers, so the Qt
 * event loop must be running for a client to get an answer. Answers are looked up when a request
 * arrives and can therefore be changed between requests.
 */
#include "FakeModelRuntime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

namespace ParloTesting {

namespace {

const QByteArray headerEnd = "\r\n\r\n";

// The request in `buffer` once its headers and its whole body have arrived.
std::optional<FakeModelRuntime::Request> parseRequest(const QByteArray& buffer) {
    const qsizetype end = buffer.indexOf(headerEnd);
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    FakeModelRuntime::Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // A request without this header counts as having an empty body, so it is complete once the
    // blank line arrives.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = end + headerEnd.size();
    if (buffer.size() - bodyStart < length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    return request;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The path is compared as sent, query included: an answer for "GET /api/tags" does not match "GET
// /api/tags?x=1".
QByteArray key(const QByteArray& method, const QByteArray& path) {
    return method + ' ' + path;
}

} // namespace

FakeModelRuntime::FakeModelRuntime(quint16 port) {
    server_.listen(QHostAddress::LocalHost, port);
    serve();
}

FakeModelRuntime::FakeModelRuntime(ListeningSocket socket) {
    server_.setSocketDescriptor(socket.descriptor);
    serve();
}

void FakeModelRuntime::serve() {
    // Read from the server rather than from the constructor's argument, because with port 0 the
    // system picks the number. The server must therefore be listening already.
    baseUrl_ = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            pending_.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeModelRuntime::~FakeModelRuntime() {
    // The server deletes its sockets after this object's members are gone.
    const auto sockets = pending_.keys();
    for (QTcpSocket* socket : sockets)
        socket->disconnect(this);
}

void FakeModelRuntime::respond(const QByteArray& method, const QByteArray& path,
                               Response response) {
    responses_.insert(key(method, path), std::move(response));
}

void FakeModelRuntime::respondWith(const QByteArray& method, const QByteArray& path,
                                   Responder responder) {
    responders_.insert(key(method, path), std::move(responder));
}

void FakeModelRuntime::setInstalledModels(const QStringList& names) {
    QJsonArray models;
    for (const QString& name : names)
        models.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("model"), name}});
    respond("GET", "/api/tags",
            {200, QJsonDocument(QJsonObject{{QStringLiteral("models"), models}}).toJson()});
}

void FakeModelRuntime::setChatAnswer(const QString& content) {
    const QJsonObject answer{
        {QStringLiteral("model"), QStringLiteral("any")},
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                     {QStringLiteral("content"), content}}},
        {QStringLiteral("done"), true},
    };
    respond("POST", "/api/chat", {200, QJsonDocument(answer).toJson()});
}

void FakeModelRuntime::stop() {
    server_.close();
    // A copy of the keys, because abort() emits disconnected at once and that handler removes the
    // socket from pending_.
    const auto sockets = pending_.keys();
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

std::vector<FakeModelRuntime::Request> FakeModelRuntime::requestsTo(const QByteArray& path) const {
    std::vector<Request> matching;
    for (const Request& request : requests_) {
        if (request.path == path)
            matching.push_back(request);
    }
    return matching;
}

void FakeModelRuntime::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const auto request = parseRequest(buffer);
    if (!request)
        return;
    buffer.clear();
    // Recorded before answering, so requestsTo() also lists requests that get a 404 or no answer.
    requests_.push_back(*request);
    answer(socket, *request);
}

void FakeModelRuntime::answer(QTcpSocket* socket, const Request& request) {
    const QByteArray requestKey = key(request.method, request.path);
    // A responder wins over a fixed response for the same key, whichever was set last.
    const Response response =
        responders_.contains(requestKey)
            ? responders_.value(requestKey)(request)
            : responses_.value(requestKey, Response{404, "404 page not found"});
    // The connection stays open and silent, so the client has to give up by itself.
    if (!response.answers)
        return;
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                       reasonPhrase(response.status) + "\r\n";
    bytes += "Content-Type: application/json; charset=utf-8\r\n";
    // Announces the full size even when the body is cut: with 100 bytes and closeAfterBodyBytes
    // 10, the client is promised 100, gets 10 and sees the connection close.
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += response.closeAfterBodyBytes >= 0 ? response.body.left(response.closeAfterBodyBytes)
                                               : response.body;
    // With the socket as context, the timer is dropped if the socket is deleted during the delay.
    QTimer::singleShot(response.delay, socket, [socket, bytes] {
        socket->write(bytes);
        socket->disconnectFromHost();
    });
}

} // namespace ParloTesting
