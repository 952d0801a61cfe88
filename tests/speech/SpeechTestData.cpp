#include "SpeechTestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <future>

namespace SpeechTestData {

namespace {
const QString librivoxDir = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox");
}

std::vector<std::int16_t> readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
            const qsizetype count = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
            for (qsizetype i = 0; i < count; ++i)
                samples[i] = qFromLittleEndian<qint16>(bytes.constData() + at + 8 + 2 * i);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

std::vector<Utterance> librivox() {
    QFile file(librivoxDir + QStringLiteral("/transcription"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Utterance> utterances;
    for (const auto& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const auto open = line.lastIndexOf(u'(');
        Utterance utterance;
        utterance.name = line.mid(open + 1).chopped(1);
        utterance.reference = line.left(open)
                                  .remove(QStringLiteral("<s>"))
                                  .remove(QStringLiteral("</s>"))
                                  .simplified();
        utterance.samples = readWav(librivoxDir + u'/' + utterance.name + QStringLiteral(".wav"));
        utterances.push_back(std::move(utterance));
    }
    return utterances;
}

std::vector<std::int16_t> synthesise(const QString& text) {
    QTemporaryDir dir;
    const QString spoken = dir.filePath(QStringLiteral("spoken.wav"));
    const QString converted = dir.filePath(QStringLiteral("converted.wav"));
    QProcess::execute(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-v"), QStringLiteral("en-us+klatt"), QStringLiteral("-s"),
                       QStringLiteral("170"), QStringLiteral("-w"), spoken, text});
    QProcess::execute(QStringLiteral("sox"),
                      {spoken, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                       QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), converted,
                       QStringLiteral("pad"), QStringLiteral("0.3"), QStringLiteral("0.3")});
    return readWav(converted);
}

double wordErrorRate(const QStringList& references, const QStringList& hypotheses) {
    qsizetype edits = 0;
    qsizetype words = 0;
    for (qsizetype n = 0; n < references.size(); ++n) {
        const auto ref = references[n].toLower().split(u' ', Qt::SkipEmptyParts);
        const auto hyp = hypotheses.value(n).toLower().split(u' ', Qt::SkipEmptyParts);
        std::vector<qsizetype> row(hyp.size() + 1);
        for (qsizetype j = 0; j <= hyp.size(); ++j)
            row[j] = j;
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
    started.get_future().get();
    constexpr std::size_t chunk = 1600;
    for (std::size_t at = 0; at < samples.size(); at += chunk)
        recogniser.feed(
            {samples.begin() + static_cast<std::ptrdiff_t>(at),
             samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), at + chunk))});
    std::promise<QString> finished;
    recogniser.finish([&](QString text) { finished.set_value(text); });
    return finished.get_future().get();
}

} // namespace SpeechTestData
