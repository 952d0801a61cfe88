#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace Parlo {

// One request to the desktop portal: a method call whose options carry a handle token, and the
// `Response` signal on the request object that ends it. The response is listened for before
// the call goes out, on the object path the portal derives from our bus name and the token, so
// an answer that comes at once is not missed.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    // The portal's response codes.
    static constexpr uint success = 0;
    static constexpr uint cancelled = 1;
    static constexpr uint failed = 2;

    using Done = std::function<void(uint response, const QVariantMap& results)>;

    // A token unique in this process, for "handle_token" and "session_handle_token".
    static QString newToken();
    // Sends `call` (its options must hold "handle_token" = `token`) and calls `done` once with
    // the portal's response; an error reply counts as `failed`. The request is a child of
    // `parent`: `done` is never called after `parent` is gone.
    static void send(const QDBusConnection& bus, const QDBusMessage& call, const QString& token,
                     QObject* parent, Done done);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    PortalRequest(const QDBusConnection& bus, Done done, QObject* parent);
    void listen(const QString& path);
    void finish(uint response, const QVariantMap& results);

    QDBusConnection bus_;
    Done done_;
    QString path_;
    bool finished_ = false;
};

} // namespace Parlo
