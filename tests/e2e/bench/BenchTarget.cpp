#include "BenchTarget.h"

#include "BenchError.h"
#include "BenchWait.h"
#include "DesktopBench.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ParloBench {
namespace {

std::optional<double> optionalTime(const QJsonValue& value) {
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

TargetField fieldFrom(const QJsonObject& object) {
    return {object.value(QStringLiteral("text")).toString(),
            object.value(QStringLiteral("caret")).toInt(),
            object.value(QStringLiteral("changes")).toInt(),
            optionalTime(object.value(QStringLiteral("firstChange"))),
            optionalTime(object.value(QStringLiteral("lastChange")))};
}

QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

BenchTarget::BenchTarget(DesktopBench& bench)
    : bench_(bench) {
    static int serial = 0;
    const QString socketPath = bench.filePath(QStringLiteral("target-%1.socket").arg(++serial));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    process_ = &bench.launch(
        QStringLiteral("parlo_bench_target"),
        {QStringLiteral(PARLO_BENCH_TARGET_PATH), QStringLiteral("--socket"), socketPath}, extra);
    try {
        waitUntil(
            [&] {
                if (process_->hasExited())
                    throw BenchError(QStringLiteral("parlo_bench_target exited (code %1): %2")
                                         .arg(process_->exitCode())
                                         .arg(process_->logTail()));
                socket_.connectToServer(socketPath);
                return socket_.waitForConnected(50);
            },
            15000, QStringLiteral("parlo_bench_target to listen on %1").arg(socketPath));
    } catch (const BenchError&) {
        bench_.terminate(*process_, 200);
        throw;
    }
}

BenchTarget::~BenchTarget() {
    socket_.abort();
    bench_.terminate(*process_, 1000);
}

QJsonObject BenchTarget::request(const QString& line, int timeoutMs) {
    if (socket_.state() != QLocalSocket::ConnectedState)
        throw BenchError(QStringLiteral("lost the connection to parlo_bench_target: %1")
                             .arg(process_->logTail()));
    socket_.write(line.toUtf8() + '\n');
    socket_.flush();
    waitUntil(
        [&] {
            if (!socket_.canReadLine())
                socket_.waitForReadyRead(1);
            if (socket_.state() != QLocalSocket::ConnectedState && !socket_.canReadLine())
                throw BenchError(QStringLiteral("parlo_bench_target hung up on \"%1\"").arg(line));
            return socket_.canReadLine();
        },
        timeoutMs, QStringLiteral("parlo_bench_target to answer \"%1\"").arg(line));
    QJsonParseError error{};
    const QJsonDocument answer = QJsonDocument::fromJson(socket_.readLine(), &error);
    if (!answer.isObject())
        throw BenchError(
            QStringLiteral("parlo_bench_target answered \"%1\" with no JSON object: %2")
                .arg(line, error.errorString()));
    return answer.object();
}

void BenchTarget::requestOk(const QString& line, int timeoutMs) {
    const QJsonObject answer = request(line, timeoutMs);
    if (!answer.value(QStringLiteral("ok")).toBool())
        throw BenchError(QStringLiteral("parlo_bench_target refused \"%1\": %2")
                             .arg(line, answer.value(QStringLiteral("error")).toString()));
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

QString BenchTarget::windowId() {
    return QString::number(
        request(QStringLiteral("window")).value(QStringLiteral("id")).toInteger());
}

} // namespace ParloBench
