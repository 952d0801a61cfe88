/*
 * Cuts text into bursts for typing and counts the Backspaces that undo may need. Both walk the
 * text by grapheme, so a base letter and its combining marks stay together.
 */
#include "TypingChunks.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace Parlo {

namespace {

template <typename Visit> void forEachCharacter(const QString& text, Visit visit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            visit(QStringView(text).sliced(start, end - start));
        start = end;
    }
}

} // namespace

QStringList TypingChunks::split(const QString& text, qsizetype maxUnits) {
    QStringList chunks;
    QString pending;
    forEachCharacter(text, [&](QStringView character) {
        const bool focusKey = endsWithFocusKey(character.toString());
        // A focus key gets a chunk of its own, so the caret can be read right before it: "ab\tc"
        // gives "ab", "\t", "c" when maxUnits is at least 2. The limit counts UTF-16 units, and a
        // single character longer than it still goes out whole.
        if (!pending.isEmpty() && (focusKey || pending.size() + character.size() > maxUnits)) {
            chunks.append(pending);
            pending.clear();
        }
        pending.append(character);
        if (endsWithFocusKey(pending)) {
            chunks.append(pending);
            pending.clear();
        }
    });
    if (!pending.isEmpty())
        chunks.append(pending);
    return chunks;
}

bool TypingChunks::endsWithFocusKey(const QString& chunk) {
    return chunk.endsWith(QLatin1Char('\t')) || chunk.endsWith(QLatin1Char('\n')) ||
           chunk.endsWith(QLatin1Char('\r'));
}

qsizetype TypingChunks::characterCount(const QString& text) {
    qsizetype count = 0;
    forEachCharacter(text, [&](QStringView) { ++count; });
    return count;
}

qsizetype TypingChunks::codePointCount(const QString& text) {
    return text.toUcs4().size();
}

// An upper bound for targets that delete one mark per press: a precomposed "é" is one code point
// but decomposes into two, so it counts 2.
qsizetype TypingChunks::mostBackspaces(const QString& text) {
    qsizetype count = 0;
    forEachCharacter(text, [&](QStringView character) {
        const auto own = character.toString();
        count += std::max(codePointCount(own),
                          codePointCount(own.normalized(QString::NormalizationForm_D)));
    });
    return count;
}

} // namespace Parlo
