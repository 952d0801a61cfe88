#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace Parlo {

// The recogniser's estimate of the cepstral mean of its user's voice and microphone, kept
// between runs as one line of numbers. What is read back is checked: exactly the expected count
// of finite numbers, each within bounds, from a file of at most a few hundred bytes; anything else
// reads as no estimate.
class CepstralMeanFile {
public:
    static constexpr double bound = 200.0;

    static std::optional<std::vector<float>> read(const QString& path, std::size_t count);
    // Replaces the file in one step; a failure to write is ignored (the estimate is only a hint).
    static void write(const QString& path, const std::vector<float>& mean);
};

} // namespace Parlo
