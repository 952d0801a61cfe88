/*
 * Sets a flag when the formats are read, which `asked` reports.
 */
#include "ClipboardOffer.h"

namespace Parlo {

ClipboardOffer::ClipboardOffer(const QString& text) {
    setText(text);
}

QStringList ClipboardOffer::formats() const {
    asked_ = true;
    return QMimeData::formats();
}

} // namespace Parlo
