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

// The LibriVox utterances of pocketsphinx-testdata with their reference transcripts.
std::vector<Utterance> librivox();
// `text` spoken by espeak-ng (en-us+klatt, 170 wpm, 0.3 s of silence around), 16 kHz mono.
std::vector<std::int16_t> synthesise(const QString& text);
std::vector<std::int16_t> readWav(const QString& path);
// Word edit distance over the reference's word count, summed over all pairs, in percent.
double wordErrorRate(const QStringList& references, const QStringList& hypotheses);
// Feeds `samples` in 100 ms chunks and waits for the final hypothesis.
QString recognise(Parlo::SpeechRecogniser& recogniser, const std::vector<std::int16_t>& samples,
                  const QStringList& terms = {});

} // namespace SpeechTestData
