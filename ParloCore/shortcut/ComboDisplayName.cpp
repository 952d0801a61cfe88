/*
 * Splits a stored combination at its spaces, replaces the parts found in a small table with their
 * display names and joins everything with plus signs.
 */
#include "ComboDisplayName.h"

#include "ComboString.h"

#include <QStringList>

namespace ParloCore {

namespace {

struct DisplayedPart {
    QStringView stored;
    QStringView shown;
};

constexpr DisplayedPart displayedParts[] = {
    {u"\u2303", u"Ctrl"},  {u"\u2325", u"Alt"},       {u"\u21E7", u"Shift"},
    {u"\u2318", u"Super"}, {u"Delete", u"Backspace"},
};

QString displayedPart(const QString& part) {
    for (const DisplayedPart& displayed : displayedParts) {
        if (part == displayed.stored)
            return displayed.shown.toString();
    }
    // Letters and names such as "Space" have no row and are shown as stored.
    return part;
}

} // namespace

QString comboDisplayName(const QString& stored) {
    if (stored == fnCombo)
        return QStringLiteral("Right Ctrl");
    const QStringList parts = stored.split(u' ', Qt::SkipEmptyParts);
    // A combination has at least one modifier and a key, so a lone "Delete" comes back unchanged
    // and does not become "Backspace".
    if (parts.size() < 2)
        return stored;
    QStringList shown;
    for (const QString& part : parts)
        shown.append(displayedPart(part));
    return shown.join(u'+');
}

} // namespace ParloCore
