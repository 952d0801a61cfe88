// parlo_desktop_bench serve <env-file>: starts a desktop bench with the target application,
// writes shell lines that enter it to <env-file>, and runs until SIGTERM, SIGINT or SIGHUP, then
// stops the bench and removes <env-file>. tests/e2e/desktop-bench drives it.
#include "bench/BenchError.h"
#include "bench/BenchTarget.h"
#include "bench/DesktopBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace ParloBench;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// A signal can interrupt Qt or the allocator midway, so the handler does nothing but set the flag;
// serve sees it and cleans up in ordinary code.
void requestStop(int) {
    stopRequested = 1;
}

// Inside single quotes a shell expands nothing, and a quote in the value has to close, escape and
// reopen them: it's becomes 'it'\''s'.
QString shellQuoted(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The unset lines come first, so a name in both lists ends up exported. Errors from open and write
// are left to commit, which fails after either; the file shows up whole or not at all.
void writeEnvironment(const DesktopBench& bench, const QString& path) {
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    for (const QString& name : DesktopBench::removedVariables())
        file.write(QStringLiteral("unset %1\n").arg(name).toUtf8());
    const auto& variables = bench.variables();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        file.write(
            QStringLiteral("export %1=%2\n").arg(it.key(), shellQuoted(it.value())).toUtf8());
    file.write(
        QStringLiteral("export PARLO_BENCH_ROOT=%1\n").arg(shellQuoted(bench.rootDir())).toUtf8());
    file.write(QStringLiteral("export PARLO_BENCH_PID=%1\n").arg(::getpid()).toUtf8());
    if (!file.commit())
        throw BenchError(QStringLiteral("cannot write %1").arg(path));
}

// The handlers are set before the start, so a signal during it is kept in the flag until the loop
// below. The target is local and is gone before main stops the bench.
int serve(DesktopBench& bench, const QString& envFile) {
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    std::signal(SIGHUP, requestStop);
    bench.start();
    BenchTarget target(bench);
    writeEnvironment(bench, envFile);
    std::fprintf(stderr, "desktop bench on %s started in %lld ms (files in %s)\n",
                 qPrintable(bench.display()), static_cast<long long>(bench.startMilliseconds()),
                 qPrintable(bench.rootDir()));
    // processEvents returns at once when nothing is waiting, so the 50 ms sleep keeps the loop
    // from spinning.
    while (stopRequested == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50), ::usleep(50000);
    QFile::remove(envFile);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("serve")) {
        std::fprintf(stderr, "usage: parlo_desktop_bench serve <env-file>\n");
        return 2;
    }
    try {
        DesktopBench bench;
        const int code = serve(bench, args[1]);
        // Stopped here, while the object still exists, since its stop time is printed next.
        bench.stop();
        std::fprintf(stderr, "desktop bench stopped in %lld ms\n",
                     static_cast<long long>(bench.stopMilliseconds()));
        return code;
    } catch (const BenchError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
