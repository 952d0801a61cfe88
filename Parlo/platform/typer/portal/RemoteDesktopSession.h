#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace Parlo {

// One keyboard session of the desktop's RemoteDesktop portal: CreateSession, SelectDevices
// (keyboard) and Start, each answered through its request's `Response`; then keysyms pressed and
// released in it. The session is asked for on first use, not before, and kept for the run; one
// the user refuses, or the desktop closes, is gone and the next use asks again. Main thread only.
class RemoteDesktopSession final : public QObject {
    Q_OBJECT

public:
    // The portal's device type bit for a keyboard.
    static constexpr uint keyboardDevice = 1;
    // The user answers Start in a dialog; the other requests answer at once.
    static constexpr std::chrono::milliseconds startPatience{120000};
    static constexpr std::chrono::milliseconds requestPatience{10000};

    explicit RemoteDesktopSession(const QDBusConnection& bus, QObject* parent = nullptr);
    ~RemoteDesktopSession() override;

    bool started() const { return !handle_.isEmpty() && started_; }
    // Starts the session unless it runs. Throws ServiceError, saying why, when the portal is
    // missing, the user refuses or the desktop gives no keyboard.
    QCoro::Task<> ensureStarted();
    // Queues a press or release of `keysym` in the running session.
    void sendKeysym(unsigned long keysym, bool pressed);
    // Waits until the portal has handled every keysym sent so far. Throws ServiceError, and
    // forgets the session, when the portal refused one (the session was closed meanwhile).
    QCoro::Task<> confirmKeysyms();
    void close();

signals:
    // The current request was answered (or failed); its results are in `answer_`.
    void requestAnswered(uint response);

private slots:
    void onSessionClosed(const QVariantMap& details);

private:
    QCoro::Task<uint> request(QString method, QVariantList arguments, QVariantMap options,
                              std::chrono::milliseconds patience);
    void forget();

    QDBusConnection bus_;
    QString handle_;
    bool started_ = false;
    bool starting_ = false;
    QVariantMap answer_;
    // Counts requests: the answer to one that was given up on is not taken for a later one's.
    unsigned requests_ = 0;
    // The last keysym call: its reply comes after those of every call before it.
    std::optional<QDBusPendingCall> lastKeysym_;
};

} // namespace Parlo
