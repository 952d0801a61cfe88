/*
 * Lets another process drive and inspect a window over a local socket, with one request per line
 * and one compact JSON object per reply. Incoming lines are split into command, field and rest,
 * then passed to the window. Everything runs on the event loop, and only "focus" answers later,
 * from a timer.
 */
#include "TargetServer.h"

#include "TargetWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

namespace {

void reply(QLocalSocket* socket, const QJsonObject& object) {
    socket->write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    // Pushes the bytes out now, which matters for "quit", where the event loop is about to end.
    socket->flush();
}

QJsonObject ok() {
    return {{QStringLiteral("ok"), true}};
}

QJsonObject failure(const QString& error) {
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

} // namespace

TargetServer::TargetServer(TargetWindow& window)
    : window_(window) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

bool TargetServer::listen(const QString& path) {
    // A socket file left by an earlier run would make listen() fail.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

void TargetServer::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // A single read may bring several requests or part of one. An unfinished line stays
        // buffered until its newline arrives.
        while (socket->canReadLine())
            answer(socket, socket->readLine().trimmed());
    });
}

void TargetServer::answer(QLocalSocket* socket, const QByteArray& request) {
    const QString text = QString::fromUtf8(request);
    const QString command = text.section(QLatin1Char(' '), 0, 0);
    const QString field = text.section(QLatin1Char(' '), 1, 1);
    // The rest keeps its own spaces: set note "a b" gives the field note and the rest "a b",
    // quotes included.
    const QString rest = text.section(QLatin1Char(' '), 2);
    if (command == QLatin1String("report")) {
        reply(socket, window_.report());
    } else if (command == QLatin1String("focus")) {
        focus(socket, field);
    } else if (command == QLatin1String("set")) {
        // The brackets turn a bare JSON string into an array document. With an empty rest, first()
        // is undefined rather than a string, so the request fails.
        const QJsonDocument value = QJsonDocument::fromJson("[" + rest.toUtf8() + "]");
        const bool done = value.isArray() && value.array().first().isString() &&
                          window_.setText(field, value.array().first().toString());
        reply(socket, done ? ok() : failure(QStringLiteral("usage: set <field> <json string>")));
    } else if (command == QLatin1String("caret")) {
        bool number = false;
        const int position = rest.toInt(&number);
        reply(socket, number && window_.setCaret(field, position)
                          ? ok()
                          : failure(QStringLiteral("usage: caret <field> <position>")));
    } else if (command == QLatin1String("window")) {
        reply(socket, {{QStringLiteral("id"), static_cast<qint64>(window_.winId())}});
    } else if (command == QLatin1String("quit")) {
        reply(socket, ok());
        QCoreApplication::quit();
    } else {
        reply(socket, failure(QStringLiteral("unknown request: %1").arg(text)));
    }
}

// The reply may come after those to later requests on the same socket, so a client should wait for
// it before sending more.
void TargetServer::focus(QLocalSocket* socket, const QString& field) {
    QWidget* widget = window_.field(field);
    if (widget == nullptr) {
        reply(socket, failure(QStringLiteral("no field called \"%1\"").arg(field)));
        return;
    }
    window_.raise();
    window_.activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    // The window manager activates the window asynchronously; answer once it has.
    auto* poll = new QTimer(socket);
    const QDeadlineTimer deadline(5000);
    // The timer belongs to the socket, so when a client disconnects the poll goes with it and
    // never writes to a deleted socket.
    connect(poll, &QTimer::timeout, socket, [this, socket, poll, widget, field, deadline] {
        if (window_.hasFocusOn(field)) {
            reply(socket, ok());
        } else if (deadline.hasExpired()) {
            reply(socket, failure(QStringLiteral("the window did not become active")));
        } else {
            // Asks again if focus went elsewhere in the meantime. Returning early skips the
            // deletion below, so the timer tries again 10 ms later.
            if (!widget->hasFocus())
                widget->setFocus(Qt::OtherFocusReason);
            return;
        }
        poll->deleteLater();
    });
    poll->start(10);
}
