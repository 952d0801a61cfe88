/*
 * One pass drops or rewrites characters, then the result is cut to the size limit without
 * splitting a grapheme cluster.
 */
#include "TypeableText.h"

#include "ControlCharacters.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace ParloCore {

namespace {

bool isDropped(char32_t code) {
    if (code == u'\t' || code == u'\n')
        return false;
    return QChar::category(code) == QChar::Other_Control || isBidiControl(code);
}

QString cutAtCharacterBoundary(QString text) {
    if (text.size() <= TypeableText::maximumLength)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(TypeableText::maximumLength);
    // If a two-unit emoji fills units 19999 and 20000, position 20000 lies inside it and the cut
    // moves back to 19999.
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    text.truncate(std::max<qsizetype>(finder.position(), 0));
    return text;
}

} // namespace

QString TypeableText::from(QStringView text) {
    QString out;
    out.reserve(std::min(text.size(), maximumLength + 1));
    // The loop runs until the bound is passed by at least one unit. That surplus tells the cut
    // that text was left over and shows it what follows the bound.
    for (qsizetype at = 0; at < text.size() && out.size() <= maximumLength; ++at) {
        const QChar unit = text[at];
        if (unit == u'\r') {
            out += u'\n';
            if (at + 1 < text.size() && text[at + 1] == u'\n')
                ++at;
            continue;
        }
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(unit, text[at + 1]);
            if (!isDropped(code))
                out.append(text.sliced(at, 2));
            ++at;
            continue;
        }
        // Pairs were handled above, so a surrogate here has no partner.
        if (unit.isSurrogate() || isDropped(unit.unicode()))
            continue;
        out += unit;
    }
    return cutAtCharacterBoundary(std::move(out));
}

} // namespace ParloCore
