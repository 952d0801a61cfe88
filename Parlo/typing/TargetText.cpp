/*
 * Rewrites text one code point at a time into what may be typed. Carriage returns are folded
 * before the other checks, so those meet line breaks in one form only.
 */
#include "TargetText.h"

#include "ParloCore/text/ControlCharacters.h"

#include <QList>

namespace Parlo {

namespace {

bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

} // namespace

QString TargetText::forTarget(const QString& text, bool multiLine) {
    QString typed;
    typed.reserve(text.size());
    const auto codePoints = text.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        char32_t codePoint = codePoints[i];
        // "a\r\nb" loses its carriage return here and keeps the line feed that follows; in "a\rb"
        // the carriage return itself becomes the line feed.
        if (codePoint == U'\r') {
            if (i + 1 < codePoints.size() && codePoints[i + 1] == U'\n')
                continue;
            codePoint = U'\n';
        }
        if (codePoint == U'\n' && !multiLine)
            codePoint = U' ';
        if (isControl(codePoint) && codePoint != U'\t' && codePoint != U'\n')
            continue;
        // A bidirectional control makes what a field or a terminal shows differ from what it
        // holds.
        if (ParloCore::isBidiControl(codePoint))
            continue;
        typed.append(QString::fromUcs4(&codePoint, 1));
    }
    return typed;
}

} // namespace Parlo
