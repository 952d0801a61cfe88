#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace Parlo {

// Turns SIGTERM and SIGINT (logout, `systemctl --user stop`, Ctrl+C) into `quitRequested` on
// the main thread's event loop, so the application quits as the Quit command does: pending
// changes are saved and the store is closed. The handler only writes a byte into a pipe, which
// is async-signal-safe. Each handler runs once; a second signal of the same kind ends the
// process at once. One instance per process, made on the main thread.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested(int signalNumber);

private:
    void readPipe();

    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace Parlo
