#pragma once

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <QStringList>
#include <optional>

namespace ParloBench {

class BenchProcess;
class TargetHost;

// The applications the bench can type into. Each has a field "line" (single line); all but the
// terminal have "area" (multi-line); the Qt one also has "password" and "button".
enum class TargetKind {
    qt,       // parlo_bench_target, Qt Widgets
    gtk3,     // Gtk.Entry and Gtk.TextView (python3-gi)
    gtk4,     // the same with GTK 4
    terminal, // xterm running a reader that records the bytes it receives, in raw mode
    chromium, // Chromium showing a page with an <input> and a <textarea>
    // The same page in Chromium started as a user starts it: in a browser window, without
    // --force-renderer-accessibility
    chromiumPlain,
    // Chromium started as a user starts it before the accessibility bus was turned on: it shows
    // nothing there
    chromiumOffBus,
};

QString targetKindName(TargetKind kind);

// What the target application says one of its fields holds. `caret` counts UTF-16 units.
// The changes are those since the field's text was last set through BenchTarget, timed in
// milliseconds of CLOCK_MONOTONIC as the target saw them (see BenchClock; Chromium does not
// time them). A terminal's "line" is the text a line editor would hold (each DEL or BS erases
// one code point); `received` is every byte the terminal passed on since the text was set.
struct TargetField {
    QString text;
    int caret = 0;
    int changes = 0;
    std::optional<double> firstChangeMs;
    std::optional<double> lastChangeMs;
    QByteArray received;
};

struct TargetReport {
    TargetField line;
    TargetField area;
    TargetField password;
    QString focus; // "line", "area", "password", "button" or empty
    bool active = false;
    int clicks = 0;
};

// A target application on the bench, driven over a local socket with the requests that
// tests/e2e/target/TargetServer.h lists. The Qt one (parlo_bench_target) has a single-line field
// "line", a multi-line area "area", a password field "password" and a button "button"; the others
// are described at TargetKind. All but the terminal are visible to AT-SPI. All calls throw
// BenchError on failure.
class BenchTarget {
public:
    // Launches the target in `bench` and waits until it answers.
    explicit BenchTarget(TargetHost& bench, TargetKind kind = TargetKind::qt);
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
    TargetKind kind() const { return kind_; }
    QString name() const { return targetKindName(kind_); }
    // Whether the application shows its fields to AT-SPI.
    bool isAccessible() const {
        return kind_ != TargetKind::terminal && kind_ != TargetKind::chromiumOffBus;
    }
    // Whether the application still runs.
    bool isRunning();

    static TargetField fieldOf(const TargetReport& report, const QString& name);

private:
    QJsonObject request(const QString& line, int timeoutMs = 10000);
    void requestOk(const QString& line, int timeoutMs = 10000);

    QStringList command(const QString& socketPath) const;

    TargetHost& bench_;
    TargetKind kind_;
    BenchProcess* process_ = nullptr;
    QString socketPath_;
    QLocalSocket socket_;
};

} // namespace ParloBench
