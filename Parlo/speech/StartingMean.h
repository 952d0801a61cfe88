#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

namespace Parlo {

// Where the cepstral mean starts for a microphone the recogniser has not heard yet. The acoustic
// model's own starting mean (its feat.params) comes from its training audio, whose level is far
// below what a desktop microphone delivers; the first dictation was then heard worse than any
// later one. For a model whose starting mean is known here, the start is the mean that real
// recordings settle at.
class StartingMean {
public:
    // `modelMean` is the model's "-cmninit" value; nothing when no better start is known for it.
    static std::optional<std::vector<float>> forModel(const QByteArray& modelMean);
};

} // namespace Parlo
