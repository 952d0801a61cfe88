/*
 * Checks, with two tables, what text reaches a target and which windows count as terminals. The
 * first table runs each text through TargetText::forTarget twice, with true for a field that holds
 * several lines and with false for a terminal, and compares both results exactly. The second hands
 * lists of window class names to TerminalWindows::isTerminal. The tables share no state, so a new
 * case is one more row.
 */
#include "Parlo/typing/TargetText.h"
#include "Parlo/typing/TerminalWindows.h"

#include <gtest/gtest.h>

using Parlo::TargetText;
using Parlo::TerminalWindows;

namespace {

TEST(TargetText, HostileTextsBecomeTextInEveryTarget) {
    struct Case {
        const char* name;
        QString text;
        QString inField;    // a field that holds several lines
        QString inTerminal; // a terminal, a one-line field, or a field that cannot be read
    };
    // Line breaks and other controls are treated differently: a break becomes a line feed in a
    // field and a space in a terminal, while Escape and its like vanish from both. In the first
    // row only U+001B goes, so the "[A" behind it stays as plain characters, and the final
    // carriage return gives a line feed or a space.
    const std::vector<Case> cases = {
        {"escape sequence and carriage return", QStringLiteral("ok\u001b[A\r"),
         QStringLiteral("ok[A\n"), QStringLiteral("ok[A ")},
        {"interrupt, end of file, backspace", QStringLiteral("a\u0003b\u0004c\u0008d"),
         QStringLiteral("abcd"), QStringLiteral("abcd")},
        {"carriage return alone", QStringLiteral("one\rtwo"), QStringLiteral("one\ntwo"),
         QStringLiteral("one two")},
        {"CR LF is one line break", QStringLiteral("one\r\ntwo"), QStringLiteral("one\ntwo"),
         QStringLiteral("one two")},
        {"line feeds", QStringLiteral("ls\nrm -rf x\n"), QStringLiteral("ls\nrm -rf x\n"),
         QStringLiteral("ls rm -rf x ")},
        {"NUL", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"), QStringLiteral("ab"),
         QStringLiteral("ab")},
        {"DEL and C1 controls", QStringLiteral("a\u007f\u0085\u009bb"), QStringLiteral("ab"),
         QStringLiteral("ab")},
        {"tab stays", QStringLiteral("a\tb"), QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"bidirectional override and isolate", QStringLiteral("a\u202eb\u2066c\u2069d"),
         QStringLiteral("abcd"), QStringLiteral("abcd")},
        {"emoji, variation selectors and marks stay",
         QString::fromUtf8("👩🏽‍💻 ❤️ e\u0301 🇫🇷"),
         QString::fromUtf8("👩🏽‍💻 ❤️ e\u0301 🇫🇷"),
         QString::fromUtf8("👩🏽‍💻 ❤️ e\u0301 🇫🇷")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetText::forTarget(c.text, true), c.inField) << c.name;
        const auto inTerminal = TargetText::forTarget(c.text, false);
        EXPECT_EQ(inTerminal, c.inTerminal) << c.name;
        // Holds for the result whatever the row expects, so a row whose inTerminal was itself
        // written with a line feed still fails.
        EXPECT_FALSE(inTerminal.contains(QLatin1Char('\n')) ||
                     inTerminal.contains(QLatin1Char('\r')) || inTerminal.contains(QChar(0x1b)))
            << c.name << ": a terminal never gets Return or Escape";
    }
}

TEST(TerminalWindows, KnowsTerminalsByWindowClass) {
    const std::vector<std::pair<QStringList, bool>> cases = {
        {{QStringLiteral("xterm"), QStringLiteral("xterm")}, true},
        {{QStringLiteral("gnome-terminal-server"), QStringLiteral("gnome-terminal-server")}, true},
        {{QStringLiteral("konsole"), QStringLiteral("konsole")}, true},
        {{QStringLiteral("kitty"), QStringLiteral("kitty")}, true},
        {{QStringLiteral("alacritty"), QStringLiteral("alacritty")}, true},
        {{QStringLiteral("foot"), QStringLiteral("foot")}, true},
        {{QStringLiteral("urxvt"), QStringLiteral("urxvt")}, true},
        {{QStringLiteral("st-256color"), QStringLiteral("st-256color")}, true},
        {{QStringLiteral("navigator"), QStringLiteral("firefox")}, false},
        {{QStringLiteral("code"), QStringLiteral("code")}, false},
        {{QStringLiteral("gedit"), QStringLiteral("org.gnome.gedit")}, false},
        {{}, false},
    };
    // The row without names expects false: a window that gives no class is not taken for a
    // terminal.
    for (const auto& [names, terminal] : cases)
        EXPECT_EQ(TerminalWindows::isTerminal(names), terminal) << names.join(',').toStdString();
}

} // namespace
