#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <vector>

class QTcpSocket;

namespace ParloTesting {

// A local model runtime played on a loopback port: answers HTTP requests with the responses a
// test sets per method and path, the way the Ollama API does, and records every request.
// Each connection carries one request and is closed after the answer.
class FakeModelRuntime : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        std::chrono::milliseconds delay{0};
        bool answers = true; // false: keep the connection open and never answer
        // From 0 on: close the connection after this many bytes of the body, the whole length
        // having been announced.
        qsizetype closeAfterBodyBytes = -1;
    };

    // Chooses the answer to a request when it has arrived whole.
    using Responder = std::function<Response(const Request&)>;

    // On a free port, or on `port`; isListening() tells whether it could be had.
    explicit FakeModelRuntime(quint16 port = 0);
    // A socket already bound and listening, e.g. with options QTcpServer does not set.
    struct ListeningSocket {
        qintptr descriptor;
    };
    explicit FakeModelRuntime(ListeningSocket socket);
    ~FakeModelRuntime() override;

    bool isListening() const { return server_.isListening(); }

    QUrl baseUrl() const { return baseUrl_; }
    void respond(const QByteArray& method, const QByteArray& path, Response response);
    void respondWith(const QByteArray& method, const QByteArray& path, Responder responder);
    // GET /api/tags lists these models.
    void setInstalledModels(const QStringList& names);
    // POST /api/chat answers with this assistant text.
    void setChatAnswer(const QString& content);
    // Closes the port and every open connection: connections are refused from now on.
    void stop();

    const std::vector<Request>& requests() const { return requests_; }
    std::vector<Request> requestsTo(const QByteArray& path) const;

private:
    void serve();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer server_;
    QUrl baseUrl_;
    QHash<QByteArray, Response> responses_;
    QHash<QByteArray, Responder> responders_;
    QHash<QTcpSocket*, QByteArray> pending_;
    std::vector<Request> requests_;
};

} // namespace ParloTesting
