#include "BenchKeyboard.h"

#include "DesktopBench.h"

#include <algorithm>

namespace ParloBench {
namespace {

QString seconds(int milliseconds) {
    return QString::number(milliseconds / 1000.0, 'f', 3);
}

} // namespace

BenchKeyboard::BenchKeyboard(const DesktopBench& bench)
    : bench_(bench) {}

void BenchKeyboard::xdotool(const QStringList& arguments) const {
    bench_.runChecked(QStringList{QStringLiteral("xdotool")} + arguments, 30000);
}

// Characters outside the keymap make xdotool rebind a keycode just before pressing it; a client
// that has not yet read the new keymap gets the old character or none. Such characters are typed
// in runs of their own with a delay long enough for the client to catch up.
void BenchKeyboard::type(const QString& text, int delayBetweenKeysMs) const {
    constexpr int remappedKeyDelayMs = 150;
    const auto inKeymap = [](QChar c) {
        return (c >= u' ' && c <= u'~') || c == u'\n' || c == u'\t';
    };
    qsizetype start = 0;
    while (start < text.size()) {
        const bool plain = inKeymap(text[start]);
        qsizetype end = start;
        while (end < text.size() && inKeymap(text[end]) == plain)
            ++end;
        const int delay =
            plain ? delayBetweenKeysMs : std::max(delayBetweenKeysMs, remappedKeyDelayMs);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delay),
                 QStringLiteral("--"), text.mid(start, end - start)});
        start = end;
    }
}

void BenchKeyboard::tap(const QString& key) const {
    xdotool({QStringLiteral("key"), QStringLiteral("--"), key});
}

void BenchKeyboard::tapAtOnce(const QString& key) const {
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"),
             QStringLiteral("--"), key});
}

void BenchKeyboard::keysAtOnce(const QStringList& keys) const {
    QStringList arguments;
    for (const QString& key : keys)
        arguments << (key.startsWith(u'+') ? QStringLiteral("keydown") : QStringLiteral("keyup"))
                  << QStringLiteral("--delay") << QStringLiteral("0") << key.mid(1);
    xdotool(arguments);
}

void BenchKeyboard::keyDown(const QString& key) const {
    xdotool({QStringLiteral("keydown"), QStringLiteral("--"), key});
}

void BenchKeyboard::keyUp(const QString& key) const {
    xdotool({QStringLiteral("keyup"), QStringLiteral("--"), key});
}

// One xdotool run for the whole gesture, so the timing does not include starting xdotool twice.
void BenchKeyboard::hold(const QString& key, int milliseconds) const {
    xdotool({QStringLiteral("keydown"), key, QStringLiteral("sleep"), seconds(milliseconds),
             QStringLiteral("keyup"), key});
}

void BenchKeyboard::doubleTap(const QString& key, int gapMs) const {
    xdotool({QStringLiteral("key"), key, QStringLiteral("sleep"), seconds(gapMs),
             QStringLiteral("key"), key});
}

} // namespace ParloBench
