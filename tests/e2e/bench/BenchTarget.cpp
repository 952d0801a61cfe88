/*
 * Starts a small program with text fields in the chosen toolkit and drives it over a local socket,
 * one line of text out and one line of JSON back. The constructor launches the program, retries
 * the connection until it listens and then waits for a first report, so a constructed object is
 * ready for use. Commands that change something go through requestOk(), queries go straight to
 * request(). Answers carry nothing that ties them to a request here, so pairing rests on order:
 * one request, then its one line.
 */
#include "BenchTarget.h"

#include "BenchError.h"
#include "BenchWait.h"
#include "TargetHost.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ParloBench {
namespace {

std::optional<double> optionalTime(const QJsonValue& value) {
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// The values are positional, so their order must match the members of TargetField. "received"
// travels as hex, which lets bytes that are not valid text pass through JSON: "1b5b41" becomes the
// three bytes 1B 5B 41.
TargetField fieldFrom(const QJsonObject& object) {
    return {object.value(QStringLiteral("text")).toString(),
            object.value(QStringLiteral("caret")).toInt(),
            object.value(QStringLiteral("changes")).toInt(),
            optionalTime(object.value(QStringLiteral("firstChange"))),
            optionalTime(object.value(QStringLiteral("lastChange"))),
            QByteArray::fromHex(object.value(QStringLiteral("received")).toString().toLatin1())};
}

QString script(const char* name) {
    return QStringLiteral(PARLO_BENCH_TARGETS_DIR "/") + QLatin1String(name);
}

// The text is wrapped in a one-element array and the brackets are cut off again: a"b becomes
// ["a\"b"] and then "a\"b". Line breaks come out escaped, which keeps a request on one line.
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString targetKindName(TargetKind kind) {
    switch (kind) {
    case TargetKind::qt:
        return QStringLiteral("qt");
    case TargetKind::gtk3:
        return QStringLiteral("gtk3");
    case TargetKind::gtk4:
        return QStringLiteral("gtk4");
    case TargetKind::terminal:
        return QStringLiteral("terminal");
    case TargetKind::chromium:
        return QStringLiteral("chromium");
    case TargetKind::chromiumPlain:
        return QStringLiteral("chromium_plain");
    case TargetKind::chromiumOffBus:
        return QStringLiteral("chromium_off_bus");
    }
    return {};
}

BenchTarget::BenchTarget(TargetHost& bench, TargetKind kind)
    : bench_(bench)
    , kind_(kind) {
    // Counts across all targets of this process, so two targets in one bench get different
    // sockets: target-1.socket, target-2.socket.
    static int serial = 0;
    const QString socketPath = bench.filePath(QStringLiteral("target-%1.socket").arg(++serial));
    socketPath_ = socketPath;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const QString program = QStringLiteral("target-") + name();
    process_ = &bench.launchTarget(program, command(socketPath), extra);
    // The destructor does not run when a constructor throws, so the catch block has to end the
    // program itself.
    try {
        // Chromium and GTK 4 need a while the first time (caches, the accessibility bus).
        waitUntil(
            [&] {
                // Checked before connecting, so a program that dies at startup is reported with
                // its log at once and not after the full timeout.
                if (process_->hasExited())
                    throw BenchError(QStringLiteral("%1 exited (code %2): %3")
                                         .arg(program)
                                         .arg(process_->exitCode())
                                         .arg(process_->logTail()));
                // Fails as long as the program has not opened its socket; the next poll simply
                // tries again.
                socket_.connectToServer(socketPath);
                return socket_.waitForConnected(50);
            },
            kind == TargetKind::qt ? 15000 : 60000,
            QStringLiteral("%1 to listen on %2").arg(program, socketPath));
        // A toolkit may listen before its main loop runs: its first answer says it does.
        request(QStringLiteral("report"), kind == TargetKind::qt ? 10000 : 60000);
    } catch (const BenchError&) {
        bench_.terminate(*process_, 200);
        throw;
    }
}

BenchTarget::~BenchTarget() {
    socket_.abort();
    bench_.terminate(*process_, 1000);
}

QStringList BenchTarget::command(const QString& socketPath) const {
    const QString python = QStringLiteral(PARLO_BENCH_PYTHON);
    const QStringList socket{QStringLiteral("--socket"), socketPath};
    switch (kind_) {
    case TargetKind::qt:
        return QStringList{QStringLiteral(PARLO_BENCH_TARGET_PATH)} + socket;
    case TargetKind::gtk3:
    case TargetKind::gtk4:
        return QStringList{python, script("gtk_target.py"), QStringLiteral("--gtk"),
                           kind_ == TargetKind::gtk3 ? QStringLiteral("3") : QStringLiteral("4")} +
               socket;
    case TargetKind::terminal:
        // xterm takes everything after -e as the command to run, so -e must follow xterm's own
        // options, and the socket arguments added at the end reach the Python script.
        return QStringList{QStringLiteral("xterm"),     QStringLiteral("-u8"),
                           QStringLiteral("-T"),        QStringLiteral("Parlo Bench Terminal"),
                           QStringLiteral("-e"),        python,
                           script("terminal_target.py")} +
               socket;
    case TargetKind::chromium:
    case TargetKind::chromiumPlain:
    case TargetKind::chromiumOffBus: {
        // The profile path derives from the socket path, so each target has its own, such as
        // target-3.socket.profile.
        QStringList arguments{python, script("chromium_target.py"), QStringLiteral("--profile"),
                              socketPath + QStringLiteral(".profile")};
        // The flags add up: chromium gets neither, chromiumPlain gets --plain, chromiumOffBus gets
        // both.
        if (kind_ != TargetKind::chromium)
            arguments << QStringLiteral("--plain");
        if (kind_ == TargetKind::chromiumOffBus)
            arguments << QStringLiteral("--off-bus");
        return arguments + socket;
    }
    }
    return {};
}

// Not const, because hasExited() also reaps a child that has ended.
bool BenchTarget::isRunning() {
    return !process_->hasExited();
}

// `line` must not contain a line break, since the one appended here ends the request.
QJsonObject BenchTarget::request(const QString& line, int timeoutMs) {
    if (socket_.state() != QLocalSocket::ConnectedState)
        throw BenchError(QStringLiteral("lost the connection to the %1 target: %2")
                             .arg(name(), process_->logTail()));
    socket_.write(line.toUtf8() + '\n');
    socket_.flush();
    try {
        waitUntil(
            [&] {
                if (!socket_.canReadLine())
                    socket_.waitForReadyRead(1);
                // A target that answers and then closes the connection still counts as having
                // answered: it is an error only when no complete line is buffered.
                if (socket_.state() != QLocalSocket::ConnectedState && !socket_.canReadLine())
                    throw BenchError(
                        QStringLiteral("the %1 target hung up on \"%2\"").arg(name(), line));
                return socket_.canReadLine();
            },
            timeoutMs, QStringLiteral("the %1 target to answer \"%2\"").arg(name(), line));
    } catch (const BenchError&) {
        // The late answer must not be taken for the next request's: start a new connection.
        socket_.abort();
        // A failed reconnection raises no error of its own here; the caller gets the original one,
        // and the state check at the top of the next request() reports the lost connection.
        socket_.connectToServer(socketPath_);
        socket_.waitForConnected(1000);
        throw;
    }
    QJsonParseError error{};
    const QJsonDocument answer = QJsonDocument::fromJson(socket_.readLine(), &error);
    // arg() with several strings fills the places in one pass, so a "%3" inside the request line
    // stays as it is.
    if (!answer.isObject())
        throw BenchError(QStringLiteral("the %1 target answered \"%2\" with no JSON object: %3")
                             .arg(name(), line, error.errorString()));
    return answer.object();
}

// An answer without "ok" counts as a refusal, because toBool() of a missing value is false.
void BenchTarget::requestOk(const QString& line, int timeoutMs) {
    const QJsonObject answer = request(line, timeoutMs);
    if (!answer.value(QStringLiteral("ok")).toBool())
        throw BenchError(QStringLiteral("the %1 target refused \"%2\": %3")
                             .arg(name(), line, answer.value(QStringLiteral("error")).toString()));
}

TargetReport BenchTarget::report() {
    const QJsonObject answer = request(QStringLiteral("report"));
    return {fieldFrom(answer.value(QStringLiteral("line")).toObject()),
            fieldFrom(answer.value(QStringLiteral("area")).toObject()),
            fieldFrom(answer.value(QStringLiteral("password")).toObject()),
            answer.value(QStringLiteral("focus")).toString(),
            answer.value(QStringLiteral("active")).toBool(),
            answer.value(QStringLiteral("clicks")).toInt()};
}

// Reads from a report already taken and does not contact the target. An unknown name throws, since
// an empty field would look like a field without text.
TargetField BenchTarget::fieldOf(const TargetReport& report, const QString& name) {
    if (name == QLatin1String("line"))
        return report.line;
    if (name == QLatin1String("area"))
        return report.area;
    if (name == QLatin1String("password"))
        return report.password;
    throw BenchError(QStringLiteral("the target has no text field \"%1\"").arg(name));
}

void BenchTarget::focus(const QString& name) {
    requestOk(QStringLiteral("focus ") + name);
}

void BenchTarget::setText(const QString& name, const QString& text) {
    requestOk(QStringLiteral("set %1 %2").arg(name, jsonString(text)));
}

void BenchTarget::setCaret(const QString& name, int position) {
    requestOk(QStringLiteral("caret %1 %2").arg(name).arg(position));
}

// The id is read as a 64-bit integer and returned in decimal; an answer without an id gives "0".
QString BenchTarget::windowId() {
    return QString::number(
        request(QStringLiteral("window")).value(QStringLiteral("id")).toInteger());
}

} // namespace ParloBench
