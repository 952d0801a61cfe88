#pragma once

#include "Parlo/speech/SpeechRecogniser.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Real recordings and synthesised speech for the recogniser's tests and benchmarks.
namespace SpeechTestData {

struct Utterance {
    QString name;
    QString reference;                 // lower-case words
    std::vector<std::int16_t> samples; // 16 kHz mono
};

// Everyday sentences, spoken with synthesise().
extern const QStringList generalSentences;

// Sentences each holding one technical term that the recogniser's dictionary lacks.
struct TermSentence {
    const char* term;
    const char* sentence;
};
extern const TermSentence termSentences[8];

// The LibriVox utterances of pocketsphinx-testdata with their reference transcripts.
std::vector<Utterance> librivox();
// The short spoken commands ("ten of clubs") of pocketsphinx-testdata.
std::vector<Utterance> cards();
// generalSentences spoken with synthesise().
std::vector<Utterance> espeak();
// `text` spoken by espeak-ng (en-us+klatt, 170 wpm, 0.3 s of silence around), 16 kHz mono.
std::vector<std::int16_t> synthesise(const QString& text);
std::vector<std::int16_t> readWav(const QString& path);
// Word edit distance over the reference's word count, summed over all pairs, in percent.
double wordErrorRate(const QStringList& references, const QStringList& hypotheses);
// Feeds `samples` in 100 ms chunks and waits for the final hypothesis.
QString recognise(Parlo::SpeechRecogniser& recogniser, const std::vector<std::int16_t>& samples,
                  const QStringList& terms = {});

// Each of `audio` recognised with `terms` as hints and made readable.
QStringList recogniseReadable(Parlo::SpeechRecogniser& recogniser,
                              const std::vector<std::vector<std::int16_t>>& audio,
                              const QStringList& terms);
// Lower case, without punctuation.
QStringList plainWords(QStringList texts);
// How many readable transcripts of termSentences (in order) hold their term as written.
int termHits(const QStringList& texts);

} // namespace SpeechTestData
