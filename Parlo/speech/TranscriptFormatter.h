#pragma once

#include <QString>

namespace Parlo {

// Turns the recogniser's lower-case, unpunctuated words into readable text: spoken marks
// ("comma", "period", "new line", …) become the marks, the first word and every word after a
// sentence end or a line break are capitalised, and "i" (also in "i'm", "i'll", …) becomes "I".
class TranscriptFormatter {
public:
    static QString format(const QString& words);
};

} // namespace Parlo
