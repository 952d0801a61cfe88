#pragma once

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <optional>

namespace ParloBench {

class BenchProcess;
class DesktopBench;

// What the target application says one of its fields holds. `caret` counts UTF-16 units.
// The changes are those since the field's text was last set through BenchTarget, timed in
// milliseconds of CLOCK_MONOTONIC as the target saw them (see BenchClock).
struct TargetField {
    QString text;
    int caret = 0;
    int changes = 0;
    std::optional<double> firstChangeMs;
    std::optional<double> lastChangeMs;
};

struct TargetReport {
    TargetField line;
    TargetField area;
    TargetField password;
    QString focus; // "line", "area", "password", "button" or empty
    bool active = false;
    int clicks = 0;
};

// The bench's target application (parlo_bench_target): a Qt Widgets window with a single-line
// field "line", a multi-line area "area", a password field "password" and a button "button",
// visible to AT-SPI, driven over a local socket. All calls throw BenchError on failure.
class BenchTarget {
public:
    // Launches the target in `bench` and waits until it answers.
    explicit BenchTarget(DesktopBench& bench);
    ~BenchTarget();
    BenchTarget(const BenchTarget&) = delete;
    BenchTarget& operator=(const BenchTarget&) = delete;

    TargetReport report();
    TargetField field(const QString& name) { return fieldOf(report(), name); }
    // Activates the window and focuses the field; returns once the target confirms both.
    void focus(const QString& name);
    // Replaces the text and starts counting and timing the field's changes afresh.
    void setText(const QString& name, const QString& text);
    void setCaret(const QString& name, int position);
    // The X window id, as xdotool and import take it.
    QString windowId();
    BenchProcess& process() { return *process_; }

    static TargetField fieldOf(const TargetReport& report, const QString& name);

private:
    QJsonObject request(const QString& line, int timeoutMs = 10000);
    void requestOk(const QString& line, int timeoutMs = 10000);

    DesktopBench& bench_;
    BenchProcess* process_ = nullptr;
    QLocalSocket socket_;
};

} // namespace ParloBench
