#pragma once

#include <QString>

namespace Parlo {

// Turns the recogniser's lower-case, unpunctuated words into readable text: spoken marks
// ("comma", "period", "new line", …) become the marks, the first word and every word after a
// sentence end or a line break are capitalised, and "i" (also in "i'm", "i'll", …) becomes "I".
//
// The words of one segment (a stretch of speech between the speaker's pauses) are separated by
// spaces, segments by line feeds. A spoken mark is a command only where the speaker plainly
// meant one: when it ends a segment, or is followed by further marks that do. Anywhere else
// ("a new line of cars", "the trial period ended") its words stay words.
class TranscriptFormatter {
public:
    static QString format(const QString& segments);
};

} // namespace Parlo
