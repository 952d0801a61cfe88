#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The key monitor watches windows, so these tests run a GUI application (offscreen).
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // No test may ever reach the real autostart folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
