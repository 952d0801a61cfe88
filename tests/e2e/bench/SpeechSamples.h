#pragma once

#include <QList>
#include <QString>

namespace ParloBench {

// A recording with what is said in it.
struct SpeechSample {
    QString wavPath;    // 16 kHz mono 16-bit WAV
    QString transcript; // lower-case words
};

// Speech to feed the virtual microphone: English sentences synthesised at test time with
// espeak-ng (voice en-us+klatt at 170 words a minute, which the English model hears far better than
// the default voice; resampled with sox), and the real recordings that the Debian package
// pocketsphinx-testdata ships with their reference transcripts.
class SpeechSamples {
public:
    // A sentence the recogniser hears, as the synthetic voice says it, nearly word for word when
    // it decodes the file itself (others, such as "please send me the report …", lose their first
    // words even there), so the words a scenario misses are words the app lost.
    static QString clearSentence();
    // Writes `text` spoken by espeak-ng to `wavPath` as 16 kHz mono 16-bit; throws BenchError.
    static SpeechSample synthesize(const QString& text, const QString& wavPath);
    // `sample` as a microphone across the room hears it: 10 dB quieter, over a faint noise floor
    // (the same in every run) instead of digital silence. Written to `wavPath`; throws BenchError.
    static SpeechSample fromAcrossTheRoom(const SpeechSample& sample, const QString& wavPath);
    // Joins samples of one format end to end into `wavPath` (sox), transcripts too; throws
    // BenchError.
    static SpeechSample concatenate(const QList<SpeechSample>& parts, const QString& wavPath);
    // The librivox and cards recordings; throws BenchError when the package is missing.
    static QList<SpeechSample> recordings();
    // Length of a WAV file in milliseconds (sox's soxi); throws BenchError.
    static int durationMilliseconds(const QString& wavPath);
};

} // namespace ParloBench
