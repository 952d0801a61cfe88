/*
 * Runs a copy of the real executable as a child process and checks how it fails when its desktop
 * library cannot be used. Each case builds a fresh temporary prefix, puts nothing, garbage or a
 * wrong library into it, and then starts the program. The exit code and the standard error text
 * are the only things judged, so the tests depend on the exact wording of the messages.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An installation of `parlo` in a temporary prefix: the executable in bin/, and the desktop
// library wherever a case puts it.
class Installation {
public:
    // Only the executable is copied, so a new installation has no desktop library until a case
    // places one.
    Installation() {
        const QString bin = dir_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        executable_ = bin + QStringLiteral("/parlo");
        QFile::copy(QStringLiteral(PARLO_EXECUTABLE_PATH), executable_);
    }

    QString besideExecutable() const {
        return dir_.filePath(QStringLiteral("bin/parlo-desktop.so"));
    }
    // The configured folder is taken relative to bin/. cleanPath() folds any ".." in it, because
    // the tests compare this path literally with the one in the program's message.
    QString installedFolder() const {
        return QDir::cleanPath(
            dir_.filePath(QStringLiteral("bin/") + QStringLiteral(PARLO_DESKTOP_LIBRARY_FOLDER)) +
            QStringLiteral("/parlo-desktop.so"));
    }

    struct Outcome {
        int exitCode = -1;
        QString error;
    };
    Outcome run() const {
        QProcess parlo;
        parlo.start(executable_, {});
        // A program that has not ended after 30 s is killed and reaped, and the default Outcome is
        // returned. Its exit code of -1 then fails the expectation of 1 instead of hanging the
        // test.
        if (!parlo.waitForFinished(30000)) {
            parlo.kill();
            parlo.waitForFinished();
            return {};
        }
        return {parlo.exitCode(), QString::fromLocal8Bit(parlo.readAllStandardError()).trimmed()};
    }

private:
    // Removes the whole prefix when the installation is destroyed, so it must outlive every run of
    // the copied executable.
    QTemporaryDir dir_;
    QString executable_;
};

// QFile::copy() neither creates folders nor overwrites a file, so the folder is made first and the
// destination must not exist yet. The function returns void because ASSERT_TRUE requires it.
void place(const QString& source, const QString& destination) {
    QDir().mkpath(QFileInfo(destination).path());
    ASSERT_TRUE(QFile::copy(source, destination)) << qPrintable(destination);
}

void writeGarbage(const QString& destination) {
    QDir().mkpath(QFileInfo(destination).path());
    QFile file(destination);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
}

// Every start but `--ptt` runs the desktop application from its library; when that library is
// absent or wrong, `parlo` says so and fails instead of crashing.
TEST(DesktopLoader, SaysWhyTheDesktopApplicationCannotStart) {
    {
        // With no library anywhere, the message has to name both places that were searched.
        Installation installation;
        const auto outcome = installation.run();
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.error.startsWith(
            QStringLiteral("parlo: the desktop application is missing: parlo-desktop.so")))
            << qPrintable(outcome.error);
        EXPECT_TRUE(outcome.error.contains(installation.besideExecutable()));
        EXPECT_TRUE(outcome.error.contains(installation.installedFolder()));
    }
    {
        Installation installation;
        writeGarbage(installation.besideExecutable());
        const auto outcome = installation.run();
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("parlo: cannot load ") +
                                             installation.besideExecutable()))
            << qPrintable(outcome.error);
    }
    {
        // Found in the installed library folder.
        Installation installation;
        // This file does load as a library but lacks the expected entry, so it reaches a later
        // check than the garbage above and gets a different message.
        place(QStringLiteral(NOT_DESKTOP_LIBRARY_PATH), installation.installedFolder());
        const auto outcome = installation.run();
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("parlo: ") +
                                             installation.installedFolder() +
                                             QStringLiteral(" is not Parlo's desktop library")))
            << qPrintable(outcome.error);
    }
}

} // namespace
