// The real parlo on the desktop bench: its resident memory and CPU use while idle, and how soon
// after the shortcut's release a dictation's text reaches the target field, for a short and a
// long utterance (literal style, so no rewrite is involved), on-device and through a stand-in
// Whisper server, at an address and run by Parlo itself.

#include "ParloOnBench.h"
#include "ParloWindows.h"
#include "ProcessUsage.h"
#include "TimedDictation.h"

#include "bench/BenchClock.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchProcess.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/SpeechSamples.h"

#include "Parlo/speech/LanguagePack.h"
#include "Parlo/speech/SpeechRecogniser.h"
#include "SpeechTestData.h"
#include "support/BackgroundWhisperServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace ParloBench;

namespace {

const QString field = QStringLiteral("area");
constexpr int runsPerLength = 5;
constexpr int idleMs = 60000;
constexpr std::chrono::milliseconds accurateServerDelay{300};
constexpr int windowRounds = 3;

// About 3 and 15 seconds at the synthesiser's speed.
const QString shortSentence =
    QStringLiteral("please send me the report before the meeting tomorrow");
const QStringList longSentences = {
    QStringLiteral("please send me the report before the meeting tomorrow morning"),
    QStringLiteral("the weather was cold and the roads were covered with snow"),
    QStringLiteral("we should plan the budget for the next quarter carefully"),
    QStringLiteral("call the office and tell them that i will be late today"),
    QStringLiteral("thank you very much"),
};

struct Idle {
    double residentMegabytes = 0;
    double cpuSeconds = 0;
};

// Waits until the process has stopped working after start-up (its CPU time grows by less than
// 20 ms in a second, or 30 s passed), then lets it idle and measures it.
Idle measureIdle(pid_t pid) {
    double before = ProcessUsage::cpuSeconds(pid);
    for (int second = 0; second < 30; ++second) {
        pause(1000);
        const double now = ProcessUsage::cpuSeconds(pid);
        const bool settled = now - before < 0.02;
        before = now;
        if (settled)
            break;
    }
    pause(idleMs);
    return {ProcessUsage::residentMegabytes(pid), ProcessUsage::cpuSeconds(pid) - before};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

SpeechSample longUtterance(const DesktopBench& bench) {
    QList<SpeechSample> parts;
    for (qsizetype i = 0; i < longSentences.size(); ++i)
        parts << SpeechSamples::synthesize(longSentences[i],
                                           bench.filePath(QStringLiteral("long-%1.wav").arg(i)));
    return SpeechSamples::concatenate(parts, bench.filePath(QStringLiteral("long.wav")));
}

// The share of the said words that appear among the typed ones: whether the text is the
// dictation at all.
double wordsHeardPercent(const QString& said, const QString& typed) {
    static const QRegularExpression nonLetters(QStringLiteral("[^a-z ]"));
    const QStringList heard = typed.toLower().remove(nonLetters).split(u' ', Qt::SkipEmptyParts);
    const QStringList words = said.split(u' ', Qt::SkipEmptyParts);
    qsizetype found = 0;
    for (const QString& word : words)
        found += heard.contains(word) ? 1 : 0;
    return 100.0 * double(found) / double(std::max<qsizetype>(words.size(), 1));
}

// The sample without the quiet after its last word, so that a release right after playback
// ends comes right after the word.
SpeechSample withoutTrailingQuiet(const SpeechSample& sample, const QString& wavPath) {
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-D"), sample.wavPath, wavPath, QStringLiteral("reverse"),
                       QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.005"),
                       QStringLiteral("0.1%"), QStringLiteral("reverse")});
    return {wavPath, sample.transcript};
}

bool hasWord(const QString& typed, const QString& word) {
    static const QRegularExpression nonLetters(QStringLiteral("[^a-z ]"));
    return typed.toLower().remove(nonLetters).split(u' ', Qt::SkipEmptyParts).contains(word);
}

// The words heard when the recogniser decodes the samples' files directly, on a decoder that has
// heard one utterance before, like the application's in the timed runs.
QList<double> wordsHeardFromFiles(const QList<const SpeechSample*>& samples) {
    Parlo::SpeechRecogniser recogniser(*Parlo::LanguagePack::systemEnglish());
    SpeechTestData::recognise(recogniser, SpeechTestData::readWav(samples.first()->wavPath));
    QList<double> heard;
    for (const SpeechSample* sample : samples)
        heard << wordsHeardPercent(
            sample->transcript,
            SpeechTestData::recognise(recogniser, SpeechTestData::readWav(sample->wavPath)));
    return heard;
}

struct Series {
    QList<double> first;
    QList<double> last;
    QList<double> characters;
    QList<double> wordsHeard;
};

void print(const char* name, double value, const char* unit, int decimals = -1) {
    if (decimals < 0)
        decimals = value < 10 ? 2 : 0;
    std::printf("%s: %.*f %s\n", name, decimals, value, unit);
    std::fflush(stdout);
}

// On-device recognition: idle cost, speed, and how much of the speech reaches the text.
void measureOnDevice(DesktopBench& bench, TimedDictation& dictation,
                     const SpeechSample& shortSample, const SpeechSample& longSample) {
    ParloOnBench parlo(bench, {});
    parlo.start();
    const pid_t pid = parlo.process().pid();
    const Idle idle = measureIdle(pid);
    print("idle_rss_mb", idle.residentMegabytes, "MB");
    print("idle_cpu_s", idle.cpuSeconds, "s");

    // A fresh decoder hears its first utterance worst; that one is not counted.
    const double firstDictationHeard =
        wordsHeardPercent(shortSample.transcript, dictation.run(field, shortSample.wavPath).text);
    parlo.waitForPanel(false, 10000);
    Series shortRuns, longRuns;
    for (int run = 0; run < runsPerLength; ++run)
        for (auto [sample, series] :
             {std::pair{&shortSample, &shortRuns}, {&longSample, &longRuns}}) {
            const TimedDictation::Result result = dictation.run(field, sample->wavPath);
            series->first << result.firstCharacterMs;
            series->last << result.lastCharacterMs;
            series->characters << double(result.text.size());
            series->wordsHeard << wordsHeardPercent(sample->transcript, result.text);
            parlo.waitForPanel(false, 10000);
        }

    // Speech from the press to the release: a sentence starting right with the press, and one
    // released right after its last word.
    const SpeechSample clipped =
        withoutTrailingQuiet(shortSample, bench.filePath(QStringLiteral("clipped.wav")));
    const QString firstWord = shortSample.transcript.section(u' ', 0, 0);
    const QString lastWord = shortSample.transcript.section(u' ', -1);
    const bool firstKept =
        hasWord(dictation.run(field, shortSample.wavPath, 0, 250).text, firstWord);
    parlo.waitForPanel(false, 10000);
    const bool lastKept = hasWord(dictation.run(field, clipped.wavPath, 150, 50).text, lastWord);
    parlo.waitForPanel(false, 10000);
    const QList<double> fromFiles = wordsHeardFromFiles({&shortSample, &longSample});

    const double shortFirst = median(shortRuns.first);
    const double longFirst = median(longRuns.first);
    const double longLast = median(longRuns.last);
    const double longCharacters = median(longRuns.characters);
    print("e2e_utterance_3s_s", SpeechSamples::durationMilliseconds(shortSample.wavPath) / 1000.0,
          "s", 1);
    print("e2e_utterance_15s_s", SpeechSamples::durationMilliseconds(longSample.wavPath) / 1000.0,
          "s", 1);
    print("e2e_first_char_3s_ms", shortFirst, "ms");
    print("e2e_first_char_15s_ms", longFirst, "ms");
    print("e2e_flat_ratio_x", longFirst / shortFirst, "x");
    print("e2e_last_char_3s_ms", median(shortRuns.last), "ms");
    print("e2e_last_char_15s_ms", longLast, "ms");
    print("e2e_chars_15s", longCharacters, "chars");
    print("e2e_words_heard_3s_pct", median(shortRuns.wordsHeard), "%", 0);
    print("e2e_words_heard_15s_pct", median(longRuns.wordsHeard), "%", 0);
    print("e2e_words_heard_first_dictation_pct", firstDictationHeard, "%", 0);
    print("e2e_first_word_kept", firstKept ? 1 : 0, "", 0);
    print("e2e_last_word_kept", lastKept ? 1 : 0, "", 0);
    print("e2e_path_parity_pct",
          100.0 * (median(shortRuns.wordsHeard) + median(longRuns.wordsHeard)) /
              std::max(fromFiles.value(0) + fromFiles.value(1), 1.0),
          "%", 0);
    print("e2e_typing_15s_cps", longCharacters * 1000.0 / std::max(longLast - longFirst, 1.0),
          "chars/s");

    const Idle after = measureIdle(pid);
    print("idle_after_dictations_rss_mb", after.residentMegabytes, "MB");
    print("idle_after_dictations_cpu_s", after.cpuSeconds, "s");
}

// The second dictation after the very first start, with an empty data folder, into the Qt target
// and into a terminal, which shows nothing to the accessibility bus, each focused before Parlo
// starts: what the first start and the first dictation leave for later must not land on the next
// one, and looking for a focused field must not wait for an answer.
void measureFirstStart(DesktopBench& bench, BenchTarget& target, BenchMicrophone& microphone,
                       TimedDictation& dictation, const SpeechSample& shortSample) {
    BenchTarget terminal(bench, TargetKind::terminal);
    TimedDictation intoTerminal(bench, terminal, microphone);
    for (auto [into, focused, name, where] :
         {std::tuple{&dictation, &target, "e2e_second_dictation_first_char_ms", field},
          {&intoTerminal, &terminal, "e2e_second_dictation_terminal_first_char_ms",
           QStringLiteral("line")}}) {
        ParloOnBench::Options fresh;
        fresh.emptyDataFolder = true;
        ParloOnBench parlo(bench, fresh);
        focused->focus(where);
        parlo.start();
        into->run(where, shortSample.wavPath);
        parlo.waitForPanel(false, 10000);
        print(name, into->run(where, shortSample.wavPath).firstCharacterMs, "ms");
        parlo.waitForPanel(false, 10000);
    }
}

// Accurate recognition through a Whisper server that takes 300 ms for every segment: the
// segments closed while the user speaks are answered by the release, so only the last one is
// waited for.
void measureAccurate(DesktopBench& bench, TimedDictation& dictation,
                     const SpeechSample& shortSample, const SpeechSample& longSample) {
    ParloTesting::BackgroundWhisperServer whisper;
    whisper.setFallbackAnswer({QStringLiteral("Heard by the server."), accurateServerDelay, 200});
    ParloOnBench::Options accurate;
    accurate.whisperServer = whisper.baseUrl();
    ParloOnBench accurateParlo(bench, accurate);
    accurateParlo.start();
    dictation.run(field, shortSample.wavPath);
    accurateParlo.waitForPanel(false, 10000);
    Series accurateShort, accurateLong;
    for (int run = 0; run < runsPerLength; ++run)
        for (auto [sample, series] :
             {std::pair{&shortSample, &accurateShort}, {&longSample, &accurateLong}}) {
            series->first << dictation.run(field, sample->wavPath).firstCharacterMs;
            accurateParlo.waitForPanel(false, 10000);
        }
    print("e2e_first_char_accurate_address_3s_ms", median(accurateShort.first), "ms");
    print("e2e_first_char_accurate_address_15s_ms", median(accurateLong.first), "ms");
}

// The same through the server Parlo runs itself (the stand-in program, just as slow), and how
// long after Parlo's launch that server is ready.
void measureManaged(DesktopBench& bench, TimedDictation& dictation, const SpeechSample& shortSample,
                    const SpeechSample& longSample) {
    ParloOnBench::Options managed;
    managed.managedWhisperProgram = QStringLiteral(STAND_IN_WHISPER_SERVER);
    managed.managedWhisperDelayMs = static_cast<int>(accurateServerDelay.count());
    ParloOnBench managedParlo(bench, managed);
    const auto launched = std::chrono::steady_clock::now();
    managedParlo.start();
    managedParlo.waitForManagedWhisperServer();
    print("whisper_server_ready_ms",
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launched)
              .count(),
          "ms");
    dictation.run(field, shortSample.wavPath);
    managedParlo.waitForPanel(false, 10000);
    Series managedShort, managedLong;
    for (int run = 0; run < runsPerLength; ++run)
        for (auto [sample, series] :
             {std::pair{&shortSample, &managedShort}, {&longSample, &managedLong}}) {
            series->first << dictation.run(field, sample->wavPath).firstCharacterMs;
            managedParlo.waitForPanel(false, 10000);
        }
    print("e2e_first_char_accurate_3s_ms", median(managedShort.first), "ms");
    print("e2e_first_char_accurate_15s_ms", median(managedLong.first), "ms");
}

} // namespace

// Setup and "Dictionary & History" opened and closed as a user looks in on them: how soon
// Setup shows its content the first time, and what parlo holds once both are closed again.
void measureWindows(DesktopBench& bench, bool printIdle) {
    ParloOnBench parlo(bench, {});
    parlo.start();
    const pid_t pid = parlo.process().pid();
    const Idle idle = measureIdle(pid);
    if (printIdle)
        print("idle_rss_mb", idle.residentMegabytes, "MB");
    ParloWindows windows(bench, parlo);
    for (int round = 0; round < windowRounds; ++round) {
        const double opening = monotonicMilliseconds();
        windows.openSetup();
        if (round == 0)
            print("setup_first_open_ms", monotonicMilliseconds() - opening, "ms");
        windows.openLibrary();
        windows.close(ParloWindows::libraryTitle);
        windows.close(ParloWindows::setupTitle);
    }
    print("idle_after_windows_rss_mb", measureIdle(pid).residentMegabytes, "MB");
}

// With --accurate, only the accurate figures are measured; with --windows, only the windows';
// with --first-start, only the figure of the first start.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool accurateOnly = app.arguments().contains(QStringLiteral("--accurate"));
    const bool firstStartOnly = app.arguments().contains(QStringLiteral("--first-start"));
    DesktopBench bench;
    bench.start();
    bench.applyToThisProcess();
    if (app.arguments().contains(QStringLiteral("--windows"))) {
        measureWindows(bench, true);
        return 0;
    }
    BenchTarget target(bench);
    BenchMicrophone microphone(bench);
    const SpeechSample shortSample =
        SpeechSamples::synthesize(shortSentence, bench.filePath(QStringLiteral("short.wav")));
    const SpeechSample longSample = longUtterance(bench);
    TimedDictation dictation(bench, target, microphone);
    if (!accurateOnly)
        measureFirstStart(bench, target, microphone, dictation, shortSample);
    if (firstStartOnly)
        return 0;
    if (!accurateOnly) {
        measureOnDevice(bench, dictation, shortSample, longSample);
        measureWindows(bench, false);
    }
    measureAccurate(bench, dictation, shortSample, longSample);
    measureManaged(bench, dictation, shortSample, longSample);
    return 0;
}
