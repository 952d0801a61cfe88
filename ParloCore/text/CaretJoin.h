#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ParloCore {

// Fits dictated text to what stands before the caret of the field it is typed into.
// `before` is the text just before the caret ("" at the start of the field), empty when the
// field does not tell; then the text stays as it is.
// - A space goes in front when the caret follows a letter, a digit or closing punctuation,
//   unless the text starts with a space or closing punctuation, or either side is written
//   without spaces between words (Chinese, Japanese, Thai, …).
// - The first word loses the capital it was given as a sentence start when the caret follows
//   a word that does not end a sentence. Only a word written Capital-then-lower-case is
//   touched, and never "I", a word among `keptWords` (dictionary terms), or a word the text
//   itself also capitalises after its first word.
// The result is never shorter than the text, and a space is the only thing added.
QString caretJoin(const QString& text, const std::optional<QString>& before,
                  const QStringList& keptWords);

} // namespace ParloCore
