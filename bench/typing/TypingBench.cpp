// Types the same mixed text into the bench's Qt target with Parlo's inserter and with
// `xdotool type`, and prints both rates, their ratio and whether the text arrived intact; then
// the same text into the GTK 3, terminal and Chromium targets (Chromium with its accessibility flag
// and started as a user starts it); then every text of the typing
// table into every target followed by an undo, and how exactly undo restored the prior text.

#include "TypingDesk.h"
#include "TypingTrial.h"

#include "bench/BenchError.h"

#include "bench/BenchWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

// Repeats the pieces in turn and cuts the result to exactly `codePoints`, which must be at least 1
// because the last element is accessed. The count is in code points: an emoji counts once here but
// takes two UTF-16 units in the returned string, so its size() is larger than `codePoints`.
QString mixedText(int codePoints) {
    const QStringList pieces = {
        QStringLiteral("Plain words, numbers 12345 and punctuation: (a+b)*c = d; "),
        QString::fromUtf8("café crème, naïve façade, Ærøskøbing, Straße, señor, "),
        QString::fromUtf8("€ £ ¥ © ® ™ § ¶ ± × ÷ → ≠ ∞ "),
        QString::fromUtf8("🙂 🚀 "),
        QStringLiteral("\n"),
    };
    QList<uint> text;
    for (int i = 0; text.size() < codePoints; ++i)
        text += pieces[i % pieces.size()].toUcs4();
    // Cutting the UCS-4 form cannot split a surrogate pair, as cutting a QString could.
    text.resize(codePoints);
    // A trailing space is replaced, not removed, so the length stays as asked.
    if (QChar::isHighSurrogate(text.back()) || text.back() == ' ')
        text.back() = 'x';
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), text.size());
}

// The defaults, no rate and not intact, are what measureParlo() reports for a target that failed.
struct Run {
    double charactersPerSecond = 0;
    bool intact = false;
};

// Types with `type` into the target's cleared field and times it until the field holds
// `expected`, or until it stops changing.
Run measure(ParloTyping::TypingDesk& desk, ParloBench::BenchTarget& target, const QString& field,
            const QString& expected, int characters, const std::function<void()>& type) {
    // Done before the timer starts, so that clearing the field is not part of the rate.
    desk.prepare(target, field, QString());
    QElapsedTimer timer;
    timer.start();
    type();
    QString last;
    // This value stands only if the field is never seen to change; otherwise the loop overwrites
    // it.
    qint64 arrived = timer.elapsed();
    QElapsedTimer quiet;
    quiet.start();
    // Ends when the text matches, after 2 s without a change, or 120 s after typing began. The
    // quiet period starts only once type() has returned, so a slow typing call does not use it up.
    while (quiet.elapsed() < 2000 && timer.elapsed() < 120000) {
        const QString now = target.field(field).text;
        if (now != last) {
            last = now;
            // The time of the last change seen, not of the loop's end, so the 2 s of waiting for
            // more text never count against the rate. Polling with pauses of 5 ms limits how
            // finely it is measured.
            arrived = timer.elapsed();
            quiet.restart();
        }
        if (now == expected)
            break;
        ParloBench::pause(5);
    }
    if (last != expected) {
        // The length of the common start is also the index of the first difference: "abxd" against
        // "abcd" gives 2.
        qsizetype same = 0;
        while (same < last.size() && same < expected.size() && last[same] == expected[same])
            ++same;
        std::fprintf(stderr,
                     "%s: %lld of %lld UTF-16 units arrived, the first difference at %lld\n",
                     qPrintable(target.name()), static_cast<long long>(last.size()),
                     static_cast<long long>(expected.size()), static_cast<long long>(same));
    }
    // 1000 characters that took 250 ms give 4000 chars/s; the minimum of 1 ms avoids a division by
    // zero. The rate uses the requested count, not what arrived, so read it together with
    // `intact`.
    return {characters * 1000.0 / double(std::max<qint64>(arrived, 1)), last == expected};
}

// Parlo's rate and intactness for `text` in one target.
Run measureParlo(ParloTyping::TypingDesk& desk, ParloBench::TargetKind kind, const QString& text,
                 int characters) {
    using ParloTyping::TypingTrial;
    // Getting the target is inside the try as well, so a target that raises BenchError costs only
    // its own figures and the bench goes on.
    try {
        auto& target = desk.targetOf(kind);
        // What is inserted is always `text`; the field to watch and the form expected in it depend
        // on the kind of target.
        return measure(desk, target, TypingTrial::fieldFor(kind, text),
                       TypingTrial::typedForm(kind, text), characters, [&] { desk.insert(text); });
    } catch (const ParloBench::BenchError& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(ParloBench::targetKindName(kind)),
                     error.what());
        return {};
    }
}

// priorLost adds up over the trials that ran to their end, while trials also counts those that
// raised an error.
struct UndoFigures {
    int trials = 0;
    int exact = 0;
    qsizetype priorLost = 0;
};

// Every text of the table into every target, each followed by an undo.
UndoFigures measureUndo(ParloTyping::TypingDesk& desk) {
    using ParloBench::TargetKind;
    using ParloTyping::TypingTrial;
    UndoFigures figures;
    for (const auto kind :
         {TargetKind::qt, TargetKind::gtk3, TargetKind::gtk4, TargetKind::terminal,
          TargetKind::chromium, TargetKind::chromiumPlain}) {
        for (const auto& text : TypingTrial::texts()) {
            // Skipped before the count goes up, so these pairs do not lower the share of exact
            // undos.
            if (const char* reason = TypingTrial::outsideParlo(kind, text.name)) {
                std::fprintf(stderr, "undo in %s/%s not counted: %s\n",
                             qPrintable(ParloBench::targetKindName(kind)), text.name, reason);
                continue;
            }
            // Counted before the run: a trial that throws stays in the total without being exact,
            // and so lowers the percentage.
            ++figures.trials;
            try {
                const auto outcome = TypingTrial::run(desk, desk.targetOf(kind), text.text, true);
                figures.exact += outcome.undoExact() ? 1 : 0;
                figures.priorLost += outcome.priorLost();
                if (!outcome.undoExact())
                    std::fprintf(stderr, "undo in %s/%s left \"%s\"\n",
                                 qPrintable(ParloBench::targetKindName(kind)), text.name,
                                 qPrintable(outcome.afterUndo.left(80)));
            } catch (const ParloBench::BenchError& error) {
                std::fprintf(stderr, "%s/%s: %s\n", qPrintable(ParloBench::targetKindName(kind)),
                             text.name, error.what());
            }
        }
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ParloTyping::TypingDesk desk;
    const int characters = 1000;
    const QString text = mixedText(characters);

    const QString area = QStringLiteral("area");
    // Both typists get the same target, field and text, and measure() clears the field before
    // each, so their rates can be compared.
    const Run parlo =
        measure(desk, *desk.target, area, text, characters, [&] { desk.insert(text); });
    const Run xdotool = measure(desk, *desk.target, area, text, characters, [&] {
        // `--delay 0` removes xdotool's pause between keystrokes, and `--` ends its options, so
        // the text is never read as one.
        desk.bench.run({QStringLiteral("xdotool"), QStringLiteral("type"),
                        QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("--"), text},
                       120000);
    });

    std::printf("typing_parlo_cps: %.0f chars/s\n", parlo.charactersPerSecond);
    std::printf("typing_xdotool_cps: %.0f chars/s\n", xdotool.charactersPerSecond);
    // measure() returns a rate above zero for these 1000 characters even when nothing arrives, so
    // the divisor is not zero. 4000 against 500 chars/s prints 8.00.
    std::printf("typing_ratio_x: %.2f x\n",
                parlo.charactersPerSecond / xdotool.charactersPerSecond);
    std::printf("typing_parlo_intact: %d bool\n", parlo.intact ? 1 : 0);
    std::printf("typing_xdotool_intact: %d bool\n", xdotool.intact ? 1 : 0);

    using ParloBench::TargetKind;
    const Run gtk = measureParlo(desk, TargetKind::gtk3, text, characters);
    std::printf("typing_gtk_cps: %.0f chars/s\n", gtk.charactersPerSecond);
    std::printf("typing_gtk_intact: %d bool\n", gtk.intact ? 1 : 0);
    const Run terminal = measureParlo(desk, TargetKind::terminal, text, characters);
    std::printf("typing_term_intact: %d bool\n", terminal.intact ? 1 : 0);
    const Run chromium = measureParlo(desk, TargetKind::chromium, text, characters);
    std::printf("typing_chromium_cps: %.0f chars/s\n", chromium.charactersPerSecond);
    std::printf("typing_chromium_intact: %d bool\n", chromium.intact ? 1 : 0);
    const Run plain = measureParlo(desk, TargetKind::chromiumPlain, text, characters);
    std::printf("typing_chromium_plain_cps: %.0f chars/s\n", plain.charactersPerSecond);
    std::printf("typing_chromium_plain_intact: %d bool\n", plain.intact ? 1 : 0);

    const UndoFigures undo = measureUndo(desk);
    std::printf("undo_trials: %d count\n", undo.trials);
    // The minimum of 1 avoids dividing by zero if no trial was counted. 45 exact out of 50 prints
    // 90.
    std::printf("undo_exact_pct: %.0f %%\n", 100.0 * undo.exact / std::max(undo.trials, 1));
    std::printf("undo_prior_text_lost: %lld chars\n", static_cast<long long>(undo.priorLost));
    return 0;
}
