/*
 * Runs one typing trial and records its outcome: a field is given a known prior text, the inserter
 * adds the text under test, and the field is read back, then once more after an optional undo. The
 * expected text allows for what a kind of target does to tabs and newlines. The texts themselves,
 * from plain words to joined emoji, come from a shared table.
 */
#include "TypingTrial.h"

#include "TypingDesk.h"

#include <QElapsedTimer>

namespace ParloTyping {

using ParloBench::TargetKind;

// Stands in the field before the typed text, so an undo that deletes too much shows as characters
// missing from it.
const QString TypingTrial::prior = QStringLiteral("Prior words stay. ");

// Measures the common start of the prior text and the text after the undo, in code points; the
// rest of the prior text is lost. If the 18 characters of "Prior words stay. " end up as "Prior
// words st", 14 are kept and 4 lost. Typed text left behind the prior text does not count, and
// gives 0.
qsizetype TrialOutcome::priorLost() const {
    const auto before = prior.toUcs4();
    const auto after = afterUndo.toUcs4();
    qsizetype kept = 0;
    while (kept < before.size() && kept < after.size() && before[kept] == after[kept])
        ++kept;
    return before.size() - kept;
}

QString TypingTrial::thousandCharacters() {
    const QStringList pieces = {
        QStringLiteral("Plain words, numbers 12345 and punctuation (a+b)*c = d. "),
        QString::fromUtf8("Crème brûlée, naïve façade, Straße, señor, Ærøskøbing. "),
        QString::fromUtf8("Ελληνικά, русский, 日本語, x ≠ y. "),
        QString::fromUtf8("👍🏽 🇫🇷 "),
        QStringLiteral("\n"),
    };
    QString text;
    for (int i = 0; text.size() < 1000; ++i)
        text += pieces[i % pieces.size()];
    text.truncate(1000);
    // The cut at 1000 UTF-16 units can split an emoji's surrogate pair or leave a space at the
    // end. Such endings are dropped and made up with full stops, so the length is still exactly
    // 1000.
    while (text.back().isSpace() || text.back().isSurrogate())
        text.chop(1);
    while (text.size() < 1000)
        text += QLatin1Char('.');
    return text;
}

const std::vector<TypingText>& TypingTrial::texts() {
    // Built at the first call and kept, so references into it stay valid.
    static const std::vector<TypingText> table = {
        {"plain", QStringLiteral("Plain words and numbers 12345, then a full stop.")},
        {"accented", QString::fromUtf8("Crème brûlée à Noël, façade, Ærøskøbing, señor, Łódź")},
        {"mixed_scripts",
         QString::fromUtf8("English, Ελληνικά, русский, עברית, العربية, 日本語, 한국어, हिन्दी")},
        // A skin tone, a ZWJ sequence with a skin tone, two flags, a family, a heart with a
        // variation selector.
        {"emoji", QStringLiteral("ok \U0001F44D\U0001F3FD \U0001F469\U0001F3FF\u200D\U0001F4BB "
                                 "\U0001F1E9\U0001F1EA \U0001F1EB\U0001F1F7 "
                                 "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 "
                                 "\u2764\uFE0F done")},
        {"tab", QStringLiteral("before\tafter")},
        {"decomposable", QString::fromUtf8("x ≠ y, a ∉ B, ≢ ≮ ≯, Å ǖ Ǻ")},
        {"long", thousandCharacters()},
    };
    return table;
}

bool TypingTrial::isBrowser(TargetKind kind) {
    return kind == TargetKind::chromium || kind == TargetKind::chromiumPlain;
}

// A terminal turns newlines into spaces and keeps tabs; a browser does the reverse.
// "before\tafter" is thus expected as "before after" in a browser and unchanged elsewhere.
QString TypingTrial::typedForm(TargetKind kind, const QString& text) {
    QString typed = text;
    if (kind == TargetKind::terminal)
        return typed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (isBrowser(kind))
        return typed.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return typed;
}

QString TypingTrial::fieldFor(TargetKind kind, const QString& text) {
    // A tab alone counts too, so "before\tafter" goes to the area though it is one line.
    const bool multiLine = text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'));
    return multiLine && kind != TargetKind::terminal ? QStringLiteral("area")
                                                     : QStringLiteral("line");
}

const char* TypingTrial::outsideParlo(TargetKind, const char*) {
    return nullptr;
}

TrialOutcome TypingTrial::run(TypingDesk& desk, ParloBench::BenchTarget& target,
                              const QString& text, bool undo) {
    TrialOutcome outcome;
    outcome.field = fieldFor(target.kind(), text);
    outcome.prior = prior;
    outcome.expected = prior + typedForm(target.kind(), text);
    desk.prepare(target, outcome.field, prior);
    QElapsedTimer timer;
    timer.start();
    desk.insert(text);
    outcome.typed = desk.waitForText(target, outcome.field, outcome.expected, 1000);
    // A mismatch may just be typing still under way, so the text is read again once it has
    // settled.
    if (!outcome.typedExactly())
        outcome.typed = desk.steadyText(target, outcome.field);
    // Includes the waiting for the text to appear and, after a mismatch, to settle.
    outcome.typingMs = double(timer.elapsed());
    if (undo) {
        outcome.undoAccepted = desk.undo();
        outcome.afterUndo = desk.waitForText(target, outcome.field, prior, 1000);
        // Let a slow target finish, and catch an undo that goes on deleting.
        outcome.afterUndo = desk.steadyText(target, outcome.field);
    }
    return outcome;
}

} // namespace ParloTyping
