#pragma once

#include <QString>
#include <QStringView>

namespace ParloCore {

// Makes untrusted text (a transcript, a model's reply, an edit) safe to type as keystrokes:
// no control character other than tab and line feed survives (CR LF and a lone CR become a
// line feed), nor the bidi embedding, override and isolate controls or a lone surrogate.
// Everything else is kept exactly, and the result is bounded in size.
class TypeableText {
public:
    // In UTF-16 units. Longer text is cut at the last character boundary within the bound.
    static constexpr qsizetype maximumLength = 20000;

    static QString from(QStringView text);
};

} // namespace ParloCore
