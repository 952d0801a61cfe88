/*
 * Runs a Quick Test suite while gathering Qt's messages from two places, and fails a run that
 * passed if any of them is unexpected. A message handler collects what arrives while QtTest isn't
 * logging, and a text log in a temporary folder supplies the rest. After the run both are joined
 * and put through unexpectedMessages.
 */
#include "QuickTestRun.h"

#include "PlatformMessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <cstdio>
#include <vector>

namespace ParloTesting {
namespace {

// Messages printed while QtTest does not log (before the first test case and after the last);
// while it logs, its own handler takes them and writes them to the log instead.
QString& messagesOutsideTheLog() {
    static QString messages;
    return messages;
}

QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        messagesOutsideTheLog() += message + u'\n';
    // Passing the message on keeps it visible where it would have gone without the recording.
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

// The messages of a plain-text test log: "QWARN  : case::function() message".
QString messagesInTheLog(const QString& logPath) {
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("The test log %1 cannot be read.\n").arg(logPath);
    QString messages;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n')) {
        if (!line.startsWith(QLatin1String("QWARN")) &&
            !line.startsWith(QLatin1String("QCRITICAL")) &&
            !line.startsWith(QLatin1String("QFATAL")))
            continue;
        // "QWARN  : view::test_a() no such file" yields "no such file", as the mark is 3
        // characters long; a line without the mark is kept whole.
        const qsizetype function = line.indexOf(QLatin1String("() "));
        messages += (function < 0 ? line : line.mid(function + 3)) + u'\n';
    }
    return messages;
}

} // namespace

int runQuickTests(int argc, char** argv, const char* name, const char* sourceDir, QObject* setup) {
    QTemporaryDir logDir;
    const QByteArray logOption = logDir.filePath(QStringLiteral("log.txt")).toUtf8() + ",txt";
    std::vector<char*> arguments(argv, argv + argc);
    char logFlag[] = "-o";
    char screenLog[] = "-,txt";
    // The arguments are plain `char*`, so the option needs a writable, null-terminated copy that
    // lives until the run ends.
    std::vector<char> logTarget(logOption.begin(), logOption.end());
    logTarget.push_back('\0');
    // Naming a log file alone would silence the console, so a second -o sends the same text format
    // to standard output.
    arguments.insert(arguments.begin() + 1, {logFlag, logTarget.data(), logFlag, screenLog});
    arguments.push_back(nullptr);

    previousHandler = qInstallMessageHandler(recordMessage);
    // The closing null pointer isn't counted as an argument, hence the size less one.
    const int result = quick_test_main_with_setup(static_cast<int>(arguments.size()) - 1,
                                                  arguments.data(), name, sourceDir, setup);
    qInstallMessageHandler(previousHandler);

    const QStringList unexpected = unexpectedMessages(
        messagesOutsideTheLog() + messagesInTheLog(logDir.filePath(QStringLiteral("log.txt"))));
    for (const QString& message : unexpected)
        std::fprintf(stderr, "FAIL: unexpected message: %s\n", qPrintable(message));
    if (result != 0)
        return result;
    return unexpected.isEmpty() ? 0 : 1;
}

} // namespace ParloTesting
