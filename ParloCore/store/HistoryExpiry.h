#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace ParloCore {

class ModelContext;

// Deletes the history records whose time is up while the program runs: at `start`, then at the
// earliest expiry still stored, and at least every `longestWait` (the wall clock may jump, over
// a suspend for one, where a timer does not). A failed sweep is dropped; the next one tries
// again. Main thread only; `context` must outlive it.
class HistoryExpiry : public QObject {
    Q_OBJECT

public:
    HistoryExpiry(ModelContext& context, std::chrono::milliseconds longestWait,
                  QObject* parent = nullptr);

    void start();

private:
    void sweep();

    ModelContext& context_;
    std::chrono::milliseconds longestWait_;
    QTimer timer_;
};

} // namespace ParloCore
