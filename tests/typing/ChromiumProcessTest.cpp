#include "Parlo/typing/ChromiumProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A stand-in for /proc: process folders whose `exe` points at a program in a folder of the
// test's, and whose `root` is the file system's.
TEST(ChromiumProcess, IsKnownByTheSnapshotBesideItsProgram) {
    struct Case {
        const char* name;
        const char* besideProgram; // nullptr: nothing
        bool chromium;
    };
    const std::vector<Case> cases = {
        {"Chromium or Chrome", "v8_context_snapshot.bin", true},
        {"an Electron application", "snapshot_blob.bin", true},
        {"any other program", "resources.pak", false},
        {"a program alone in its folder", nullptr, false},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir top(scratch.path());
    int pid = 100;
    for (const auto& c : cases) {
        ++pid;
        const QString programs = top.filePath(QStringLiteral("programs%1").arg(pid));
        const QString process = top.filePath(QStringLiteral("proc/%1").arg(pid));
        ASSERT_TRUE(QDir().mkpath(programs) && QDir().mkpath(process));
        if (c.besideProgram) {
            QFile snapshot(programs + u'/' + QLatin1String(c.besideProgram));
            ASSERT_TRUE(snapshot.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(
            QFile::link(programs + QStringLiteral("/app"), process + QStringLiteral("/exe")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/"), process + QStringLiteral("/root")));
        EXPECT_EQ(Parlo::ChromiumProcess::runs(pid, top.filePath(QStringLiteral("proc"))),
                  c.chromium)
            << c.name;
    }
    EXPECT_FALSE(Parlo::ChromiumProcess::runs(99, top.filePath(QStringLiteral("proc"))))
        << "a process that is gone";
}

} // namespace
