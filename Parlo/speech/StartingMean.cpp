#include "StartingMean.h"

namespace Parlo {

std::optional<std::vector<float>> StartingMean::forModel(const QByteArray& modelMean) {
    // pocketsphinx-en-us (cmusphinx-en-us-ptm-5.2). The start is the average of the means the
    // decoder settled at on the LibriVox and the cards recordings of pocketsphinx's test data;
    // synthesised speech, which was left out, is heard better from it too.
    if (modelMean == "41.00,-5.29,-0.12,5.09,2.48,-4.07,-1.37,-1.78,-5.08,-2.05,-6.45,-1.42,1.17")
        return std::vector<float>{57.245f, -0.299f, -0.101f, 9.964f, -13.141f, 4.205f, -6.696f,
                                  -3.550f, -3.253f, -1.371f, 1.565f, -0.967f,  -0.505f};
    return std::nullopt;
}

} // namespace Parlo
