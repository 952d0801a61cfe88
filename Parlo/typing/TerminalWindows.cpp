/*
 * Recognises a terminal by comparing a window's class names with a fixed set. KeystrokeInserter
 * combines the answer with the focused element's role, so either one is enough to treat the target
 * as a terminal. That choice turns line feeds into spaces and makes undo count code points rather
 * than characters.
 */
#include "TerminalWindows.h"

#include <QSet>

namespace Parlo {

bool TerminalWindows::isTerminal(const QStringList& windowClass) {
    // Built once, on the first call. The lookup is exact and case-sensitive, so a new entry must
    // be in lower case: "XTerm" would not match "xterm".
    static const QSet<QString> terminals = {
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("ptyxis"),
        QStringLiteral("konsole"),
        QStringLiteral("yakuake"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("rxvt-unicode"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminology"),
        QStringLiteral("sakura"),
        QStringLiteral("roxterm"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("ghostty"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("contour"),
        QStringLiteral("eterm"),
        QStringLiteral("aterm"),
    };
    // One matching name is enough; an empty list is no terminal.
    for (const auto& name : windowClass)
        if (terminals.contains(name))
            return true;
    return false;
}

} // namespace Parlo
