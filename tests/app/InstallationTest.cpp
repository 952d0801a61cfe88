#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `cmake --install` of this build into an empty prefix gives a `parlo` that finds its desktop
// library there, and everything the desktop and the manual need beside it.
TEST(Installation, InstalledParloFindsItsDesktopLibrary) {
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(PARLO_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();

    const QDir root(prefix.path());
    const QString desktopLibrary = QDir::cleanPath(
        root.filePath(QStringLiteral("bin/") + QStringLiteral(PARLO_DESKTOP_LIBRARY_FOLDER) +
                      QStringLiteral("/parlo-desktop.so")));
    for (const QString& file :
         {root.filePath(QStringLiteral("bin/parlo")), desktopLibrary,
          root.filePath(QStringLiteral("share/applications/parlo.desktop")),
          root.filePath(QStringLiteral("share/metainfo/org.parlo.Parlo.metainfo.xml")),
          root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/parlo.svg")),
          root.filePath(QStringLiteral("share/icons/hicolor/16x16/apps/parlo.png")),
          root.filePath(QStringLiteral("share/icons/hicolor/256x256/apps/parlo.png")),
          root.filePath(QStringLiteral("share/man/man1/parlo.1")),
          root.filePath(QStringLiteral("share/doc/parlo/udev/70-parlo-uinput.rules"))})
        EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);

    // Only the desktop library says that there is no display: without it, `parlo` would say
    // that the library is missing.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    QProcess parlo;
    parlo.setProcessEnvironment(environment);
    parlo.start(root.filePath(QStringLiteral("bin/parlo")), QStringList{});
    ASSERT_TRUE(parlo.waitForFinished(30000));
    EXPECT_EQ(parlo.exitCode(), 1);
    EXPECT_TRUE(parlo.readAllStandardError().startsWith("parlo: no display to show windows on"));
}

} // namespace
