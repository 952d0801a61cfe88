// speech_sweep [--first] [SETTING…] — decodes the three recording sets once per setting and prints
// one table row each: the word errors per set as Parlo hears them one after another, their mean,
// and the median time of the final pass at the end of an utterance. A SETTING is
// `-option=value[,-option=value…]` on top of the tuned search; none: the tuned search alone.
// With --first, the first dictation of every recording is decoded too: from where a microphone
// not heard yet starts, again after relearning the mean from the utterance itself, and from the
// mean the set settled at.
#include "Parlo/speech/CepstralMeanFile.h"
#include "Parlo/speech/PocketsphinxDecoder.h"
#include "SpeechTestData.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace Parlo;
using Clock = std::chrono::steady_clock;

namespace {

// The name doubles as the name of the set's mean file in the sweep's temporary folder, so two sets
// with one name would share a mean.
struct Set {
    const char* name;
    std::vector<SpeechTestData::Utterance> recordings;
};

// Commas separate the pairs and the first `=` of a pair ends the option's name, which keeps its
// dash: `-lw=7,-beam=1e-50` gives ("-lw", "7") and ("-beam", "1e-50"). A value can hold further
// `=` signs but no comma. An empty setting gives no options.
PocketsphinxDecoder::SearchOptions parseSetting(const QString& setting) {
    PocketsphinxDecoder::SearchOptions options;
    for (const QString& pair : setting.split(u',', Qt::SkipEmptyParts)) {
        const auto equals = pair.indexOf(u'=');
        options.emplace_back(pair.left(equals).toUtf8(), pair.mid(equals + 1).toUtf8());
    }
    return options;
}

// finishMs runs from the last chunk to the end and totalMs from before startUtterance(); both
// include keepMean().
struct Decoded {
    QString text;
    double finishMs;
    double totalMs;
};

Decoded decode(PocketsphinxDecoder& decoder, const std::vector<std::int16_t>& samples) {
    const auto begin = Clock::now();
    decoder.startUtterance();
    constexpr std::size_t chunk = 1600;
    // Feeds the recording in pieces, the last one shorter: 4000 samples go in as 1600, 1600 and
    // 800.
    for (std::size_t at = 0; at < samples.size(); at += chunk)
        decoder.process({samples.data() + at, std::min(chunk, samples.size() - at)});
    const auto start = Clock::now();
    QString text = decoder.finishUtterance();
    decoder.keepMean();
    const auto end = Clock::now();
    return {text.replace(u'\n', u' '),
            std::chrono::duration<double, std::milli>(end - start).count(),
            std::chrono::duration<double, std::milli>(end - begin).count()};
}

// Recordings and texts are matched by position, so texts needs one entry per recording, in the
// same order.
double wer(const std::vector<SpeechTestData::Utterance>& recordings, const QStringList& texts) {
    QStringList references;
    for (const auto& recording : recordings)
        references << recording.reference;
    return SpeechTestData::wordErrorRate(references, texts);
}

// Sorts its own copy. An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList settings = app.arguments().mid(1);
    // Taken out before the check for an empty list, so that `--first` alone still sweeps the tuned
    // search.
    const bool first = settings.removeAll(QStringLiteral("--first")) > 0;
    if (settings.isEmpty())
        settings << QString();
    const auto pack = LanguagePack::systemEnglish();
    if (!pack) {
        std::fprintf(stderr, "needs pocketsphinx-en-us and pocketsphinx-testdata\n");
        return 1;
    }
    const std::vector<Set> sets = {{"librivox", SpeechTestData::librivox()},
                                   {"espeak", SpeechTestData::espeak()},
                                   {"cards", SpeechTestData::cards()}};
    std::printf("%-60s %9s %9s %9s %7s %9s", "setting", "librivox", "espeak", "cards", "mean",
                "finish_ms");
    if (first)
        std::printf("   first default / relearnt / kept per set, relearn ms");
    std::printf("\n");
    for (const QString& setting : settings) {
        const auto options = parseSetting(setting);
        std::vector<double> finishes;
        double sum = 0;
        std::printf("%-60s", setting.isEmpty() ? "(tuned)" : qPrintable(setting));
        // A new folder for each setting keeps the means learnt under one setting from reaching the
        // next. It has to last until the end of the row, as the --first part reads the same files
        // again.
        QTemporaryDir means;
        for (const Set& set : sets) {
            const QString meanFile = means.filePath(QString::fromLatin1(set.name));
            // Seeds the mean file before the decoder is built on it. The block's end closes the
            // file, which puts the text on disk in time.
            if (const char* start = std::getenv("SWEEP_START")) {
                QFile file(meanFile);
                file.open(QIODevice::WriteOnly);
                file.write(start);
            }
            // One decoder serves the whole set, so a recording is heard after all those before it
            // and their order can change the result.
            PocketsphinxDecoder decoder(*pack, meanFile, options);
            QStringList texts;
            for (const auto& recording : set.recordings) {
                const Decoded decoded = decode(decoder, recording.samples);
                texts << decoded.text;
                finishes.push_back(decoded.finishMs);
            }
            const double error = wer(set.recordings, texts);
            sum += error;
            std::printf(" %9.2f", error);
            std::fflush(stdout);
        }
        // The mean weighs the three sets equally, however many recordings each has, while the
        // median is taken over the utterances of all sets together.
        std::printf(" %7.2f %9.1f", sum / static_cast<double>(sets.size()), median(finishes));
        if (std::getenv("SWEEP_MEANS"))
            for (const Set& set : sets) {
                QFile file(means.filePath(QString::fromLatin1(set.name)));
                file.open(QIODevice::ReadOnly);
                std::printf("\n  %s mean: %s", set.name, file.readAll().trimmed().constData());
            }
        if (first) {
            std::vector<double> relearnMs;
            for (const Set& set : sets) {
                QStringList defaults, relearnt, kept;
                const QString meanFile = means.filePath(QString::fromLatin1(set.name));
                for (const auto& recording : set.recordings) {
                    // Whatever the previous recording left there is not a start.
                    QFile startFile(means.filePath(QStringLiteral("start")));
                    startFile.remove();
                    if (const char* start = std::getenv("SWEEP_START")) {
                        startFile.open(QIODevice::WriteOnly);
                        startFile.write(start);
                        // Closed explicitly because startFile is still in scope when the decoder
                        // is built on its path.
                        startFile.close();
                    }
                    PocketsphinxDecoder fresh(*pack, startFile.fileName(), options);
                    defaults << decode(fresh, recording.samples).text;
                    // The same decoder hears the same recording a second time, now after the
                    // keepMean() of the first pass. Relearning costs this whole extra pass, hence
                    // totalMs and not finishMs.
                    const Decoded again = decode(fresh, recording.samples);
                    relearnt << again.text;
                    relearnMs.push_back(again.totalMs);
                    // A new decoder for each recording, built on the mean file that the set's run
                    // above used.
                    PocketsphinxDecoder restarted(*pack, meanFile, options);
                    kept << decode(restarted, recording.samples).text;
                }
                std::printf("   %s %.2f / %.2f / %.2f", set.name, wer(set.recordings, defaults),
                            wer(set.recordings, relearnt), wer(set.recordings, kept));
                std::fflush(stdout);
            }
            std::printf("   %.1f", median(relearnMs));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}
