#include <QGuiApplication>
#include <gtest/gtest.h>

// The typer borrows the clipboard, which needs a GUI application (offscreen).
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
