/*
 * Drives the autostart entry and the login switch built on it against real files in a temporary
 * config folder. The fixture points XDG_CONFIG_HOME at that folder before a test body runs and
 * puts the old value back afterwards. Its helpers read and write the entry file directly, so
 * results are checked on disk and not just through the class under test.
 */
#include "Parlo/desktop/StartAtLogin.h"
#include "Parlo/desktop/AutostartEntry.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Parlo::AutostartEntry;
using Parlo::StartAtLogin;

namespace {

class StartAtLoginTest : public testing::Test {
protected:
    // The members are initialised before this body runs, so `previous` already holds the old value
    // when it is overwritten here.
    StartAtLoginTest() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~StartAtLoginTest() override { qputenv("XDG_CONFIG_HOME", previous); }

    QString entryPath() const { return config.path() + "/autostart/parlo.desktop"; }
    void writeEntry(const QByteArray& text) const {
        QDir().mkpath(config.path() + "/autostart");
        QFile file(entryPath());
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray readEntry() const {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir config;
    AutostartEntry entry{QStringLiteral("/opt/Parlo \"nightly\"/bin/parlo")};
};

TEST_F(StartAtLoginTest, entryLivesInTheConfigHomeAndQuotesTheProgram) {
    EXPECT_EQ(AutostartEntry::path(), entryPath());
    EXPECT_FALSE(entry.isEnabled());
    entry.enable();
    EXPECT_TRUE(entry.isEnabled());
    const QByteArray text = readEntry();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Type=Application\n"));
    // In the file each inner quote is preceded by two backslashes: one level of escaping is for
    // desktop entry strings, the other for the quoted Exec argument.
    EXPECT_TRUE(text.contains("Exec=\"/opt/Parlo \\\\\"nightly\\\\\"/bin/parlo\" --autostart\n"))
        << text.constData();
    entry.disable();
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_FALSE(entry.isEnabled());
    // Disabling with no file left must not throw.
    entry.disable();
}

TEST_F(StartAtLoginTest, hiddenEntryCountsAsDisabled) {
    struct Case {
        QByteArray text;
        bool enabled;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nExec=parlo\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=parlo\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=parlo\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=parlo\n[Desktop Action x]\nHidden=true\n", true},
    };
    // The last case shows that Hidden counts only in the main group, not in an action's group.
    for (const Case& c : cases) {
        writeEntry(c.text);
        EXPECT_EQ(entry.isEnabled(), c.enabled) << c.text.constData();
    }
}

TEST_F(StartAtLoginTest, withoutConfigHomeTheEntryIsInHome) {
    qunsetenv("XDG_CONFIG_HOME");
    // Only the path is compared; nothing is written to the real home folder.
    EXPECT_EQ(AutostartEntry::path(), QDir::homePath() + "/.config/autostart/parlo.desktop");
}

TEST_F(StartAtLoginTest, switchWritesAndRemovesTheEntry) {
    StartAtLogin login(entry);
    EXPECT_FALSE(login.enabled());
    login.setEnabled(true);
    EXPECT_TRUE(login.enabled());
    EXPECT_TRUE(QFile::exists(entryPath()));
    login.setEnabled(false);
    EXPECT_FALSE(login.enabled());
    EXPECT_FALSE(QFile::exists(entryPath()));

    // The file appears behind the switch's back, so only refresh can notice it.
    writeEntry("[Desktop Entry]\nExec=parlo\n");
    QSignalSpy changed(&login, &StartAtLogin::enabledChanged);
    login.refresh();
    EXPECT_TRUE(login.enabled());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(StartAtLoginTest, failedWriteReturnsTheSwitchToTheRealState) {
    // A plain file where the autostart folder should be.
    QFile blocker(config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(entry.enable(), ParloCore::ServiceError);

    StartAtLogin login(entry);
    QSignalSpy changed(&login, &StartAtLogin::enabledChanged);
    login.setEnabled(true);
    EXPECT_FALSE(login.enabled());
    // The value ends where it began, yet one signal must arrive so that a bound control reads it
    // again.
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
