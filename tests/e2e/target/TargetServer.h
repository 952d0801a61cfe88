#pragma once

#include <QLocalServer>
#include <QObject>

class QLocalSocket;
class TargetWindow;

// Answers line requests on a local socket, one JSON line per request:
//   report                 → TargetWindow::report()
//   focus <field>          → {"ok":true} once the window is active and the field has focus
//   set <field> <json string> → replaces the field's text
//   caret <field> <n>      → moves the field's caret
//   window                 → {"id":<X window id>}
//   quit                   → ends the program
// Failures answer {"ok":false,"error":…}.
class TargetServer : public QObject {
    Q_OBJECT
public:
    explicit TargetServer(TargetWindow& window);
    bool listen(const QString& path);
    QString errorString() const { return server_.errorString(); }

private:
    void serve(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& request);
    void focus(QLocalSocket* socket, const QString& field);

    TargetWindow& window_;
    QLocalServer server_;
};
