/*
 * Runs a series of dictations against one running parlo and gathers figures on delivery, idle
 * state, memory, descriptors and history. The run loop picks a kind for each number from a fixed
 * cycle, and a helper plays the user: it empties and focuses a field, sets the model runtime's
 * answer, speaks, and compares the field with what that kind should leave. An empty text means
 * success; any other text becomes a problem line and the loop goes on. The history is counted only
 * after parlo has stopped.
 */
#include "DictationSoak.h"

#include "ParloOnBench.h"
#include "ProcessUsage.h"

#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Store.h"
#include "bench/AtspiControls.h"
#include "bench/BenchError.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchPointer.h"
#include "bench/BenchProcess.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/SpeechSamples.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>

namespace ParloBench {
namespace {

// Right Ctrl (Fn) by keycode: xdotool would press Left Ctrl along with the keysym.
const QString shortcutKey = QStringLiteral("105");
// A literal dictation is not compared with these words, only checked for being present and not
// doubled.
const QString utterance = QStringLiteral("call the office and tell them i will be late");
const QString application = QString::fromLatin1(ParloOnBench::application);

// The kind decides the field, the runtime's answer, how the key is used and which ending counts as
// correct.
enum class Kind { heldRewritten, latchedRewritten, cancelled, heldLiteral, undone, reviewedCopied };
constexpr std::array cycle{Kind::heldRewritten, Kind::latchedRewritten, Kind::cancelled,
                           Kind::heldLiteral,   Kind::undone,           Kind::reviewedCopied};

// Only the password field leads to the review card, so reviewedCopied depends on this choice.
QString fieldFor(Kind kind) {
    switch (kind) {
    case Kind::latchedRewritten:
        return QStringLiteral("line");
    case Kind::reviewedCopied:
        return QStringLiteral("password");
    default:
        return QStringLiteral("area");
    }
}

// One dictation of the soak at a time, with the user's hands: keys, voice and pointer.
class SoakUser {
public:
    // Target and parlo are held by reference and must outlive this object; run() declares parlo
    // first, so it is destroyed last.
    SoakUser(DesktopBench& bench, BenchTarget& target, ParloOnBench& parlo, QString wavPath)
        : target_(target)
        , parlo_(parlo)
        , keyboard_(bench)
        , microphone_(bench)
        , pointer_(bench)
        , wavPath_(std::move(wavPath)) {}

    // Makes dictation `number` of `kind`; returns an empty text when it delivered exactly once
    // (or deliberately nothing), else what went wrong. `delivered` tells whether it left text
    // for the history.
    QString dictate(int number, Kind kind, bool& delivered) {
        // Stays false on every early return before text arrives, so no history row is expected for
        // a cancelled or empty dictation.
        delivered = false;
        const QString field = fieldFor(kind);
        // Emptying the field first means that whatever is read later came from this dictation.
        target_.setText(field, {});
        target_.focus(field);
        // The number makes each answer unique, so text left over from another dictation cannot
        // pass as this one's.
        const QString answer = QStringLiteral("Soak dictation %1 was rewritten.").arg(number);
        if (kind == Kind::heldLiteral)
            parlo_.modelRuntime().respond("POST", "/api/chat",
                                          {500, R"({"error":"the model is busy"})"});
        else
            parlo_.modelRuntime().setChatAnswer(answer);

        switch (kind) {
        case Kind::heldRewritten:
        case Kind::undone:
        case Kind::reviewedCopied:
        case Kind::heldLiteral:
            speakHolding();
            break;
        case Kind::latchedRewritten:
            speakLatched();
            break;
        // Escape comes while the shortcut is still held. The 1500 ms pause gives wrongly typed
        // text time to show up before the field is read.
        case Kind::cancelled:
            keyboard_.keyDown(shortcutKey);
            pause(150);
            microphone_.play(wavPath_);
            keyboard_.tap(QStringLiteral("Escape"));
            keyboard_.keyUp(shortcutKey);
            pause(1500);
            return target_.field(field).text.isEmpty() ? QString()
                                                       : QStringLiteral("typed after Escape");
        }

        // Branches off before settledText(), which would wait its full 15 seconds on a field that
        // is meant to stay empty.
        if (kind == Kind::reviewedCopied)
            return reviewAndCopy(field, delivered);
        const QString typed = settledText(field);
        if (typed.isEmpty())
            return QStringLiteral("nothing typed");
        // Set before the text is judged: wrong, doubled or later undone text was still delivered
        // and still counts as an expected history row.
        delivered = true;
        if (kind == Kind::heldLiteral)
            return typedTwice(typed) ? QStringLiteral("typed twice: ") + typed : QString();
        if (typed != answer)
            return QStringLiteral("typed \"%1\"").arg(typed);
        if (kind == Kind::undone)
            return undo(field);
        return {};
    }

    // Waits until the panel has gone; false when it stays (Escape is pressed then, to go on).
    bool returnsToIdle(int timeoutMs) {
        // The timeout arrives as a BenchError and becomes a plain false, so a stuck panel is
        // counted and does not end the soak.
        try {
            parlo_.waitForPanel(false, timeoutMs);
            return true;
        } catch (const BenchError&) {
            keyboard_.tap(QStringLiteral("Escape"));
            return false;
        }
    }

private:
    void speakHolding() {
        // The key goes down 150 ms before the speech and comes up only after it, so the whole
        // utterance falls inside the hold.
        keyboard_.keyDown(shortcutKey);
        pause(150);
        microphone_.play(wavPath_);
        // The sound server hands over its last buffer up to 100 ms after playback ends.
        pause(250);
        keyboard_.keyUp(shortcutKey);
    }

    void speakLatched() {
        // The double tap starts the recording and the single tap at the end stops it; no key is
        // down during the speech.
        keyboard_.doubleTap(shortcutKey, 120);
        pause(300);
        microphone_.play(wavPath_);
        pause(250);
        keyboard_.tap(shortcutKey);
    }

    // The field's text once it has stopped changing for a while (empty when nothing came).
    QString settledText(const QString& field) {
        // Polls every 50 ms. Silence ends the wait only once there is text: if the last change
        // comes at 2300 ms, the loop ends shortly after 3100 ms. Without text it runs to
        // patienceMs and returns empty; text still changing then is returned as it stands.
        QString text;
        QElapsedTimer sinceChange;
        sinceChange.start();
        QElapsedTimer overall;
        overall.start();
        while (overall.elapsed() < patienceMs) {
            const QString now = target_.field(field).text;
            if (now != text) {
                text = now;
                sinceChange.restart();
            } else if (!text.isEmpty() && sinceChange.elapsed() > quietMs) {
                break;
            }
            pause(50);
        }
        return text;
    }

    // Compares the two halves: "abcabc" splits into "abc" and "abc" and counts as doubled, while
    // "abcab" has odd length and does not. Empty text would count too, so dictate() rules it out
    // first.
    static bool typedTwice(const QString& text) {
        const auto half = text.size() / 2;
        return text.size() % 2 == 0 && text.left(half) == text.mid(half);
    }

    QString undo(const QString& field) {
        try {
            pointer_.click(controls_
                               .waitForSettled(application, QStringLiteral("Undo"),
                                               QStringLiteral("push button"))
                               .centre());
            waitUntil([&] { return target_.field(field).text.isEmpty(); }, 5000,
                      QStringLiteral("Undo to remove the text"));
        } catch (const BenchError& error) {
            // Keeps the first line of the error only, so that each problem stays on one line.
            return QString::fromUtf8(error.what()).section(u'\n', 0, 0);
        }
        return {};
    }

    QString reviewAndCopy(const QString& field, bool& delivered) {
        try {
            // Transcription and rewriting must finish before the button appears, hence the longer
            // patience here than for Dismiss.
            pointer_.click(controls_
                               .waitForSettled(application, QStringLiteral("Copy"),
                                               QStringLiteral("push button"), patienceMs)
                               .centre());
            // The copy alone makes the history row, so a failure to dismiss the card afterwards
            // does not change the expected count.
            delivered = true;
            pointer_.click(controls_
                               .waitForSettled(application, QStringLiteral("Dismiss"),
                                               QStringLiteral("push button"))
                               .centre());
        } catch (const BenchError& error) {
            return QString::fromUtf8(error.what()).section(u'\n', 0, 0);
        }
        pause(300);
        return target_.field(field).text.isEmpty() ? QString()
                                                   : QStringLiteral("typed into a password field");
    }

    static constexpr int patienceMs = 15000;
    static constexpr int quietMs = 800;

    BenchTarget& target_;
    ParloOnBench& parlo_;
    BenchKeyboard keyboard_;
    BenchMicrophone microphone_;
    BenchPointer pointer_;
    AtspiControls controls_;
    QString wavPath_;
};

} // namespace

// 49 of 50 gives 98; the 100.0 keeps the division from being done in integers. No dictations gives
// 0.
double DictationSoak::Figures::deliveredExactlyOncePercent() const {
    return dictations == 0 ? 0 : 100.0 * deliveredExactlyOnce / dictations;
}

// From 200 MB to 210 MB gives 5. The reference stays 0 when a run is ended before reaching it, and
// the growth is then reported as 0.
double DictationSoak::Figures::residentGrowthPercent() const {
    return residentMegabytesAtReference <= 0
               ? 0
               : 100.0 * (residentMegabytesAtEnd - residentMegabytesAtReference) /
                     residentMegabytesAtReference;
}

DictationSoak::DictationSoak(DesktopBench& bench, BenchTarget& target)
    : bench_(bench)
    , target_(target) {}

DictationSoak::Figures DictationSoak::run(int dictations, const AfterDictation& afterDictation) {
    const SpeechSample speech =
        SpeechSamples::synthesize(utterance, bench_.filePath(QStringLiteral("soak.wav")));
    ParloOnBench::Options options;
    options.styleKey = QStringLiteral("polished");
    ParloOnBench parlo(bench_, options);
    parlo.start();
    // Read after start(); both measurements use this one process, as parlo is not restarted during
    // the run.
    const pid_t pid = parlo.process().pid();
    SoakUser user(bench_, target_, parlo, speech.wavPath);
    // Short runs compare with an earlier dictation than the 50th, so that they compare at all.
    const int reference =
        dictations >= 5 * referenceDictation ? referenceDictation : std::max(1, dictations / 5);
    const auto measure = [&](double& resident, int& descriptors) {
        pause(500);
        resident = ProcessUsage::residentMegabytes(pid);
        descriptors = ProcessUsage::openFileDescriptors(pid);
    };

    Figures figures;
    bool goOn = true;
    for (int number = 1; number <= dictations && goOn; ++number) {
        // Numbers start at 1, so 1 takes the first kind, 6 the last and 7 the first again.
        const Kind kind = cycle[std::size_t(number - 1) % cycle.size()];
        bool delivered = false;
        const QString problem = user.dictate(number, kind, delivered);
        figures.dictations = number;
        figures.expectedHistoryRows += delivered ? 1 : 0;
        if (problem.isEmpty())
            ++figures.deliveredExactlyOnce;
        else
            figures.problems << QStringLiteral("dictation %1: %2").arg(number).arg(problem);
        // The callback sees the figures before this dictation's idle check, so a stuck panel shows
        // up only in the next call. It is not asked after the final dictation, where its answer
        // could change nothing.
        if (afterDictation && number < dictations)
            goOn = afterDictation(figures);
        const bool last = number == dictations || !goOn;
        // After the other kinds the next press follows without waiting for the panel, unless a
        // measurement is due.
        const bool endsIdle = kind == Kind::cancelled || kind == Kind::undone ||
                              kind == Kind::reviewedCopied || !problem.isEmpty();
        // A stuck panel adds its own problem line but does not take back a delivery already
        // counted.
        if ((endsIdle || number == reference || last) && !user.returnsToIdle(10000)) {
            ++figures.stuckStates;
            figures.problems << QStringLiteral("dictation %1: never returned to idle").arg(number);
        }
        // A run of 250 or more uses the 50th, a run of 50 the 10th and a run of 3 the first. In a
        // run of one, the same dictation supplies both measurements.
        if (number == reference)
            measure(figures.residentMegabytesAtReference, figures.fileDescriptorsAtReference);
        if (last)
            measure(figures.residentMegabytesAtEnd, figures.fileDescriptorsAtEnd);
    }
    // Stopping comes before the count, so rows saved while parlo shuts down are included.
    parlo.stop();
    figures.historyRows =
        parlo.openStore()->mainContext().count<ParloCore::DictationSessionRecord>();
    return figures;
}

} // namespace ParloBench
