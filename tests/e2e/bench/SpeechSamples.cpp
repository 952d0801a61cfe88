/*
 * Produces WAV files paired with their transcripts by running espeak-ng and sox, or by reading
 * transcript files already installed. Synthesized and altered samples go to a path the caller
 * picks, with intermediate files placed next to it under a longer name. Returned samples hold only
 * paths, so the files must stay in place while a sample is used.
 */
#include "SpeechSamples.h"

#include "BenchError.h"
#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace ParloBench {
namespace {

const QString testDataDir = QStringLiteral("/usr/share/pocketsphinx/test/data");

// The first argument is both the program and the name it runs under, so the list must not be
// empty.
QByteArray runTool(const QStringList& arguments) {
    BenchProcess::Options options;
    options.name = arguments.first();
    options.arguments = arguments;
    options.environment = QProcessEnvironment::systemEnvironment().toStringList();
    return BenchProcess::runChecked(options, 60000);
}

// Lines look like "<s> he was not an ill disposed young man </s> (file-id)".
QList<SpeechSample> readTranscripts(const QString& folder, const QString& transcriptFile) {
    QFile file(testDataDir + QLatin1Char('/') + folder + QLatin1Char('/') + transcriptFile);
    if (!file.open(QIODevice::ReadOnly))
        throw BenchError(
            QStringLiteral("cannot read %1; install pocketsphinx-testdata").arg(file.fileName()));
    // Group 1 is the sentence without its optional markers, group 2 the file id. "<s> good day
    // </s> (a-1)" gives "good day" and "a-1".
    static const QRegularExpression line(
        QStringLiteral(R"(^(?:<s>)?\s*(.*?)\s*(?:</s>)?\s*\(([^)]+)\)\s*$)"));
    QList<SpeechSample> samples;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
        // Blank lines, such as the one after a final newline, end up here.
        if (!match.hasMatch())
            continue;
        // The id is resolved beside the transcript file: section() drops the last path part, so
        // "a-1" becomes "a-1.wav" in the same folder.
        const QString wav = file.fileName().section(QLatin1Char('/'), 0, -2) + QLatin1Char('/') +
                            match.captured(2) + QStringLiteral(".wav");
        // Transcript lines without an installed recording are left out, so the list can be shorter
        // than the file.
        if (QFile::exists(wav))
            samples.append({wav, match.captured(1).simplified()});
    }
    return samples;
}

} // namespace

QString SpeechSamples::clearSentence() {
    return QStringLiteral(
        "i will send you the report before the meeting tomorrow and call you when i have a moment");
}

SpeechSample SpeechSamples::synthesize(const QString& text, const QString& wavPath) {
    const QString spoken = wavPath + QStringLiteral(".espeak.wav");
    // The "--" ends the options, so text that starts with a hyphen is still spoken.
    runTool({QStringLiteral("espeak-ng"), QStringLiteral("-v"), QStringLiteral("en-us+klatt"),
             QStringLiteral("-s"), QStringLiteral("170"), QStringLiteral("-w"), spoken,
             QStringLiteral("--"), text});
    // -D: no dither, which is random and would make every run play slightly different audio.
    runTool({QStringLiteral("sox"), QStringLiteral("-D"), spoken, QStringLiteral("-r"),
             QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
             QStringLiteral("-b"), QStringLiteral("16"), wavPath});
    QFile::remove(spoken);
    return {wavPath, text.toLower()};
}

SpeechSample SpeechSamples::fromAcrossTheRoom(const SpeechSample& sample, const QString& wavPath) {
    const QString noise = wavPath + QStringLiteral(".noise.wav");
    // The noise must last as long as the speech: 2500 ms becomes "2.5" for sox's synth.
    const QString seconds = QString::number(durationMilliseconds(sample.wavPath) / 1000.0);
    // -R: sox's noise from the same seed in every run.
    runTool({QStringLiteral("sox"), QStringLiteral("-R"), QStringLiteral("-n"),
             QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
             QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), noise,
             QStringLiteral("synth"), seconds, QStringLiteral("whitenoise"), QStringLiteral("vol"),
             QStringLiteral("0.0005")});
    // 0.316 is about 10^(-10/20), an amplitude 10 dB lower. Giving the volumes explicitly also
    // stops sox from scaling each mixed input by 1/n, which would halve both here.
    runTool({QStringLiteral("sox"), QStringLiteral("-R"), QStringLiteral("-D"),
             QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("0.316"), sample.wavPath,
             QStringLiteral("-v"), QStringLiteral("1"), noise, wavPath});
    QFile::remove(noise);
    return {wavPath, sample.transcript};
}

SpeechSample SpeechSamples::concatenate(const QList<SpeechSample>& parts, const QString& wavPath) {
    // Given several inputs and no combining option, sox plays them one after another. Their rates
    // and channel counts must agree, and there must be at least one part.
    QStringList arguments{QStringLiteral("sox"), QStringLiteral("-D")};
    QStringList transcripts;
    for (const SpeechSample& part : parts) {
        arguments << part.wavPath;
        transcripts << part.transcript;
    }
    runTool(arguments << wavPath);
    return {wavPath, transcripts.join(u' ')};
}

QList<SpeechSample> SpeechSamples::recordings() {
    return readTranscripts(QStringLiteral("librivox"), QStringLiteral("transcription")) +
           readTranscripts(QStringLiteral("cards"), QStringLiteral("cards.transcription"));
}

int SpeechSamples::durationMilliseconds(const QString& wavPath) {
    bool valid = false;
    // soxi -D prints seconds as a decimal number, so "2.345" becomes 2345 ms. The newline is
    // trimmed before parsing.
    const double seconds =
        runTool({QStringLiteral("soxi"), QStringLiteral("-D"), wavPath}).trimmed().toDouble(&valid);
    if (!valid)
        throw BenchError(QStringLiteral("soxi cannot tell the length of %1").arg(wavPath));
    return qRound(seconds * 1000);
}

} // namespace ParloBench
