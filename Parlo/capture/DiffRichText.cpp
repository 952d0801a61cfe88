/*
 * Turns a word diff into one HTML string by appending the segments in list order, each escaped
 * first and then, if added or removed, wrapped in a coloured span.
 */
#include "DiffRichText.h"

namespace Parlo {

namespace {

QString span(const QString& escaped, const QColor& ink, const QColor& fill, bool struckThrough) {
    QString style = QStringLiteral("background-color:%1;color:%2;")
                        .arg(fill.name(QColor::HexRgb), ink.name(QColor::HexRgb));
    if (struckThrough)
        style += QStringLiteral("text-decoration:line-through;");
    // The two-argument arg() fills both places in one pass, so a "%1" inside the transcript stays
    // as it is.
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
}

} // namespace

QString DiffRichText::build(const QList<ParloCore::DiffSegment>& segments, const Colours& colours) {
    using Kind = ParloCore::DiffSegment::Kind;
    QString html;
    for (const ParloCore::DiffSegment& segment : segments) {
        // The space separates this run from the next and lies inside its fill.
        const QString run = (segment.text + QLatin1Char(' ')).toHtmlEscaped();
        switch (segment.kind) {
        case Kind::same:
            html += run;
            break;
        case Kind::added:
            html += span(run, colours.addedInk, colours.addedFill, false);
            break;
        case Kind::removed:
            html += span(run, colours.removedInk, colours.removedFill, true);
            break;
        }
    }
    return html;
}

} // namespace Parlo
