/*
 * Fits inserted text to what stands before the caret. caretJoin() first decides whether the text
 * continues a sentence and, if so, lowers the capital of its first word unless that capital seems
 * to belong to the word. It then puts a space in front where the two sides need one. The helpers
 * read whole code points, so surrogate pairs aren't split.
 */
#include "CaretJoin.h"

#include <QChar>
#include <QStringView>

namespace ParloCore {

namespace {

// `end` must be at least 1. An unpaired surrogate is returned as it is.
char32_t codePointBefore(QStringView text, qsizetype end) {
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
    return text[end - 1].unicode();
}

qsizetype unitsOf(char32_t code) {
    return QChar::requiresSurrogates(code) ? 2 : 1;
}

char32_t codePointAt(QStringView text, qsizetype at) {
    if (at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    return text[at].unicode();
}

bool isLineBreak(char32_t code) {
    return code == u'\n' || code == u'\r' || code == 0x0B || code == 0x0C || code == 0x85 ||
           code == 0x2028 || code == 0x2029;
}

bool isStraightQuote(char32_t code) {
    return code == u'"' || code == u'\'';
}

// The ellipsis counts as an end, so the text after it keeps its capital.
bool endsSentence(char32_t code) {
    return QStringView(u".!?\u2026\u203D\u3002\uFF01\uFF1F").contains(QChar(code));
}

// Punctuation that sits against the word before it and is followed by a space.
bool isClosing(char32_t code) {
    const auto category = QChar::category(code);
    return category == QChar::Punctuation_Close || category == QChar::Punctuation_FinalQuote ||
           QStringView(u".,;:!?%\u2026\u203D").contains(QChar(code));
}

// Marks count, so that a combining accent stays part of its word.
bool isWordCharacter(char32_t code) {
    return QChar::isLetterOrNumber(code) || QChar::isMark(code);
}

// Scripts written without spaces between words.
bool isWrittenWithoutSpaces(char32_t code) {
    // Hangul isn't listed, so Korean words are joined with a space.
    switch (QChar::script(code)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

// Neither side may be empty; caretJoin() sees to that. If `before` already ends in a space, no
// case matches and the result is false.
bool wantsSpace(QStringView before, QStringView text) {
    const char32_t last = codePointBefore(before, before.size());
    const char32_t first = codePointAt(text, 0);
    if (QChar::isSpace(first) || isClosing(first) || isWrittenWithoutSpaces(first) ||
        isWrittenWithoutSpaces(last))
        return false;
    if (isWordCharacter(last) || isClosing(last))
        return true;
    // A straight quote right after a word closes a quotation; anywhere else it opens one.
    if (isStraightQuote(last) && before.size() >= 2) {
        // A straight quote is one unit, so the character before it ends at size - 1. After `"yes"`
        // that is the s, and a space follows; after `said "` it is a space, and the text goes
        // right against the quote.
        const char32_t previous = codePointBefore(before, before.size() - 1);
        return isWordCharacter(previous) || isClosing(previous);
    }
    return false;
}

// The caret follows a word, or a comma, colon, dash…, on the same line: not a sentence start.
bool continuesSentence(QStringView before) {
    // Scans backwards: "Hello, " skips the space, finds the comma and gives true, while "He
    // left.)" skips the bracket, finds the full stop and gives false. Nothing left, a line break
    // or an opening bracket also gives false, which keeps the capital.
    qsizetype end = before.size();
    while (end > 0) {
        const char32_t code = codePointBefore(before, end);
        if (isLineBreak(code))
            return false;
        if (!QChar::isSpace(code))
            break;
        end -= unitsOf(code);
    }
    // Closing quotes and brackets: what matters is what they close on.
    while (end > 0) {
        const char32_t code = codePointBefore(before, end);
        const auto category = QChar::category(code);
        if (category != QChar::Punctuation_Close && category != QChar::Punctuation_FinalQuote &&
            !isStraightQuote(code))
            break;
        end -= unitsOf(code);
    }
    if (end == 0)
        return false;
    const char32_t code = codePointBefore(before, end);
    if (endsSentence(code))
        return false;
    return isWordCharacter(code) || QChar::category(code) == QChar::Punctuation_Dash ||
           QStringView(u",;:").contains(QChar(code));
}

// `word` without what trails its last letter or digit ("Hello," gives "Hello").
QStringView coreOf(QStringView word) {
    // Only the end is trimmed, so an opening quote or bracket stays. A word with no letter or
    // digit gives an empty view.
    qsizetype end = word.size();
    while (end > 0 && !isWordCharacter(codePointBefore(word, end)))
        end -= unitsOf(codePointBefore(word, end));
    return word.first(end);
}

// Capital, then nothing but lower-case letters (and non-letters).
bool isSentenceCapitalised(QStringView word) {
    // "Hello" and "A" pass; "NATO" and "McCoy" fail on a later capital, "iPhone" on its first
    // letter. The word must not be empty.
    const char32_t first = codePointAt(word, 0);
    if (!QChar::isUpper(first) && !QChar::isTitleCase(first))
        return false;
    for (qsizetype at = unitsOf(first); at < word.size();) {
        const char32_t code = codePointAt(word, at);
        if (QChar::isUpper(code) || QChar::isTitleCase(code))
            return false;
        at += unitsOf(code);
    }
    return true;
}

bool isFirstPersonI(QStringView word) {
    return word == u"I" || word.startsWith(u"I'") || word.startsWith(u"I\u2019");
}

bool isKept(QStringView word, const QStringList& keptWords) {
    // Terms are split at spaces, so "New York" keeps both "New" and "York". The comparison is
    // case-sensitive.
    for (const QString& term : keptWords)
        for (const QStringView piece : QStringView(term).split(u' ', Qt::SkipEmptyParts))
            if (coreOf(piece) == word)
                return true;
    return false;
}

// The text writes `word` with its capital again later, where no sentence starts.
bool isCapitalisedLater(QStringView text, QStringView word) {
    // Starts as true so that the first word, whose capital is in question, isn't taken as its own
    // proof. In "Paris is big and Paris is old" the second "Paris" gives true; in "Well. Well
    // done" the second word starts a sentence and proves nothing.
    bool sentenceStart = true;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end > at) {
            const QStringView token = text.sliced(at, end - at);
            if (!sentenceStart && coreOf(token) == word)
                return true;
            // The token alone decides whether the next one starts a sentence; a line break in the
            // gap after it can still turn this to true.
            sentenceStart = !continuesSentence(token);
        }
        at = end;
        while (at < text.size() && text[at].isSpace()) {
            if (isLineBreak(text[at].unicode()))
                sentenceStart = true;
            ++at;
        }
    }
    return false;
}

QString withSentenceCapitalLowered(const QString& text, const QStringList& keptWords) {
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    // Empty when the text starts with a space, which leaves the text unchanged.
    const QStringView word = coreOf(QStringView(text).first(end));
    if (word.isEmpty() || !QChar::isLetter(codePointAt(word, 0)) || !isSentenceCapitalised(word) ||
        isFirstPersonI(word) || isKept(word, keptWords) || isCapitalisedLater(text, word))
        return text;
    const char32_t first = codePointAt(text, 0);
    const char32_t lower = QChar::toLower(first);
    // The capital stays if its lower-case form takes a different number of UTF-16 units, so the
    // text never changes length here.
    if (unitsOf(lower) != unitsOf(first))
        return text;
    return QString::fromUcs4(&lower, 1) + text.sliced(unitsOf(first));
}

} // namespace

QString caretJoin(const QString& text, const std::optional<QString>& before,
                  const QStringList& keptWords) {
    if (!before || before->isEmpty() || text.isEmpty())
        return text;
    // Lowering comes before the space, because it looks for the first word at the very start of
    // the text.
    QString joined =
        continuesSentence(*before) ? withSentenceCapitalLowered(text, keptWords) : text;
    if (wantsSpace(*before, joined))
        joined.prepend(u' ');
    return joined;
}

} // namespace ParloCore
