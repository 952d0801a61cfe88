/*
 * Supplies the speech tests with audio, reference texts and scores. Samples come from recorded WAV
 * files or from sentences spoken by espeak-ng, and both end up in `readWav`. `recognise` then
 * drives a recogniser through begin, feed and finish as one blocking call, and `wordErrorRate` and
 * `termHits` judge the texts that come back. File and tool failures are not reported here: they
 * show up as empty samples or an empty list, so callers check for those.
 */
#include "SpeechTestData.h"

#include "Parlo/speech/SpeechAnalyzerInput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <future>

namespace SpeechTestData {

// Lower case without punctuation, the form `plainWords` brings transcripts to. Tests pick
// sentences by index and look for words such as "weather" in the first and "moment" in the fifth,
// so keep the order.
const QStringList generalSentences = {
    "the weather is nice today and we will go for a walk",
    "please send me the report before the meeting tomorrow",
    "i would like to order a large coffee with milk",
    "the children played in the park until it was dark",
    "can you call me back when you have a moment",
    "we need to buy bread and eggs at the store",
};

const TermSentence termSentences[8] = {
    {"Kubernetes", "we deployed the service to Kubernetes yesterday"},
    {"Grafana", "open the Grafana dashboard and check the latency"},
    {"nginx", "the nginx server returned an error page"},
    {"Terraform", "we manage the cloud with Terraform scripts"},
    {"Ansible", "run the Ansible playbook on every machine"},
    {"Postgres", "the data lives in a Postgres database"},
    {"Redis", "the cache is stored in Redis for speed"},
    {"Django", "the website is written with Django and python"},
};

namespace {
const QString librivoxDir = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox");
}

// Takes the samples as 16-bit little-endian without looking at the format chunk, so the file must
// hold that; channels would stay interleaved.
std::vector<std::int16_t> readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The chunks start after the 12-byte RIFF header; each has a 4-byte name and a 4-byte size
    // before its content.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
            // The size in the header may exceed what the file holds, so it is cut to the bytes
            // present.
            const qsizetype count = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
            for (qsizetype i = 0; i < count; ++i)
                samples[i] = qFromLittleEndian<qint16>(bytes.constData() + at + 8 + 2 * i);
            return samples;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

namespace {

// A folder of recordings with a transcription file of lines "<s> words </s> (name)".
std::vector<Utterance> readTranscribed(const QString& folder, const QString& transcription) {
    QFile file(folder + u'/' + transcription);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Utterance> utterances;
    for (const auto& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const auto open = line.lastIndexOf(u'(');
        Utterance utterance;
        // From "(name)" this takes "name)" and drops the closing bracket.
        utterance.name = line.mid(open + 1).chopped(1);
        utterance.reference = line.left(open)
                                  .remove(QStringLiteral("<s>"))
                                  .remove(QStringLiteral("</s>"))
                                  .simplified();
        // A missing recording still gives an utterance, with no samples.
        utterance.samples = readWav(folder + u'/' + utterance.name + QStringLiteral(".wav"));
        utterances.push_back(std::move(utterance));
    }
    return utterances;
}

} // namespace

std::vector<Utterance> librivox() {
    return readTranscribed(librivoxDir, QStringLiteral("transcription"));
}

std::vector<Utterance> cards() {
    return readTranscribed(QStringLiteral("/usr/share/pocketsphinx/test/data/cards"),
                           QStringLiteral("cards.transcription"));
}

std::vector<Utterance> espeak() {
    std::vector<Utterance> utterances;
    for (const QString& sentence : generalSentences)
        utterances.push_back({sentence, sentence, synthesise(sentence)});
    return utterances;
}

// The folder and both files vanish on return, after the samples are loaded. The 0.3 s of quiet
// added at each end is 4800 samples, so two results placed back to back have at least 0.6 s
// between their words.
std::vector<std::int16_t> synthesise(const QString& text) {
    QTemporaryDir dir;
    const QString spoken = dir.filePath(QStringLiteral("spoken.wav"));
    const QString converted = dir.filePath(QStringLiteral("converted.wav"));
    QProcess::execute(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-v"), QStringLiteral("en-us+klatt"), QStringLiteral("-s"),
                       QStringLiteral("170"), QStringLiteral("-w"), spoken, text});
    // -D: no dither, which is random and would make every run hear slightly different audio.
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-D"), spoken, QStringLiteral("-r"), QStringLiteral("16000"),
                       QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                       QStringLiteral("16"), converted, QStringLiteral("pad"),
                       QStringLiteral("0.3"), QStringLiteral("0.3")});
    return readWav(converted);
}

// Edits and words are summed over all sentences before dividing, so long sentences weigh more and
// extra words can push the result past 100. A missing hypothesis counts as empty: every reference
// word is then an edit.
double wordErrorRate(const QStringList& references, const QStringList& hypotheses) {
    qsizetype edits = 0;
    qsizetype words = 0;
    for (qsizetype n = 0; n < references.size(); ++n) {
        const auto ref = references[n].toLower().split(u' ', Qt::SkipEmptyParts);
        const auto hyp = hypotheses.value(n).toLower().simplified().split(u' ', Qt::SkipEmptyParts);
        std::vector<qsizetype> row(hyp.size() + 1);
        for (qsizetype j = 0; j <= hyp.size(); ++j)
            row[j] = j;
        // Word edit distance in a single row: before the update `row[j]` belongs to the previous
        // reference word, and `diagonal` keeps the value overwritten one step earlier. "a b c"
        // against "a c" goes from 0 1 2 through 1 0 1 and 2 1 1 to 3 2 1: one edit in three words,
        // 33.3.
        for (qsizetype i = 1; i <= ref.size(); ++i) {
            qsizetype diagonal = row[0];
            row[0] = i;
            for (qsizetype j = 1; j <= hyp.size(); ++j) {
                const qsizetype above = row[j];
                row[j] = std::min(
                    {row[j] + 1, row[j - 1] + 1, diagonal + (ref[i - 1] == hyp[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        edits += row[hyp.size()];
        words += ref.size();
    }
    return words ? 100.0 * static_cast<double>(edits) / static_cast<double>(words) : 0.0;
}

QString recognise(Parlo::SpeechRecogniser& recogniser, const std::vector<std::int16_t>& samples,
                  const QStringList& terms) {
    std::promise<QString> started;
    recogniser.begin(terms, [&](QString error) { started.set_value(error); });
    // Waits for the start but drops its error text. The callbacks refer to local promises, so each
    // wait also keeps its promise alive until it is set.
    started.get_future().get();
    // A tenth of a second at 16 kHz; 4000 samples go in as 1600, 1600 and 800.
    constexpr std::size_t chunk = 1600;
    for (std::size_t at = 0; at < samples.size(); at += chunk)
        recogniser.feed(
            {samples.begin() + static_cast<std::ptrdiff_t>(at),
             samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), at + chunk))});
    std::promise<QString> finished;
    recogniser.finish([&](QString text) { finished.set_value(text); });
    return finished.get_future().get();
}

QStringList recogniseReadable(Parlo::SpeechRecogniser& recogniser,
                              const std::vector<std::vector<std::int16_t>>& audio,
                              const QStringList& terms) {
    QStringList texts;
    for (const auto& samples : audio)
        texts << Parlo::SpeechAnalyzerInput::readableTranscript(
            recognise(recogniser, samples, terms), terms);
    return texts;
}

QStringList plainWords(QStringList texts) {
    // `simplified` comes last and also turns line breaks between decoded pieces into spaces.
    for (auto& text : texts)
        text = text.toLower().remove(u'.').remove(u',').remove(u'?').simplified();
    return texts;
}

// Text i must belong to term sentence i. The match is a whole word with exact case: "redis" or
// "Redis," is no hit for "Redis".
int termHits(const QStringList& texts) {
    int hits = 0;
    for (qsizetype i = 0; i < texts.size() && i < std::ssize(termSentences); ++i)
        hits += texts[i].split(u' ').contains(QString::fromUtf8(termSentences[i].term)) ? 1 : 0;
    return hits;
}

} // namespace SpeechTestData
