#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Answer {
    int exitCode = -1;
    QString output;
    QString error;
};

// Runs the built `parlo` with these arguments in this environment and waits for it to end.
Answer runParlo(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess parlo;
    parlo.setProcessEnvironment(environment);
    parlo.start(QStringLiteral(PARLO_EXECUTABLE_PATH), arguments);
    if (!parlo.waitForFinished(30000)) {
        parlo.kill();
        parlo.waitForFinished();
        return {};
    }
    return {parlo.exitStatus() == QProcess::NormalExit ? parlo.exitCode() : -1,
            QString::fromLocal8Bit(parlo.readAllStandardOutput()),
            QString::fromLocal8Bit(parlo.readAllStandardError())};
}

// This environment without any display; `display` names an X display when not empty.
QProcessEnvironment withoutDisplay(const QTemporaryDir& home, const QString& display = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// `--help` and `--version` answer on standard output with no display, as a terminal or a
// package tool asks them; a start with no display says why in one line and fails.
TEST(CommandLine, AnswersWithoutADisplay) {
    QTemporaryDir home;
    // An X display number that no server holds.
    const QString deadDisplay = QStringLiteral(":917");
    struct Case {
        QStringList arguments;
        QString display;
        int exitCode;
        QString output;
        QString error;
    } cases[] = {
        {{QStringLiteral("--version")},
         {},
         0,
         QStringLiteral("parlo ") + QStringLiteral(PARLO_VERSION) + u'\n',
         {}},
        {{QStringLiteral("--version")},
         deadDisplay,
         0,
         QStringLiteral("parlo ") + QStringLiteral(PARLO_VERSION) + u'\n',
         {}},
        {{QStringLiteral("--help")}, {}, 0, QStringLiteral("Usage: parlo [--autostart]\n"), {}},
        {{},
         {},
         1,
         {},
         QStringLiteral("parlo: no display to show windows on: neither DISPLAY nor "
                        "WAYLAND_DISPLAY is set\n")},
        {{QStringLiteral("--autostart")},
         deadDisplay,
         1,
         {},
         QStringLiteral("parlo: cannot connect to the X display :917\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(u' ') + QStringLiteral(" DISPLAY=") + c.display));
        const Answer answer = runParlo(c.arguments, withoutDisplay(home, c.display));
        EXPECT_EQ(answer.exitCode, c.exitCode);
        // The help goes on past its first line.
        EXPECT_TRUE(answer.output.startsWith(c.output)) << qPrintable(answer.output);
        EXPECT_EQ(c.output.isEmpty(), answer.output.isEmpty()) << qPrintable(answer.output);
        EXPECT_EQ(answer.error, c.error);
    }
}

} // namespace
