/*
 * Wraps one text as clipboard data and records, from inside Qt's const callbacks, the first query
 * for formats and the reads of plain text.
 */
#include "ClipboardOffer.h"

namespace Parlo {

ClipboardOffer::ClipboardOffer(const QString& text) {
    setText(text);
    setData(QString::fromLatin1(managerHintFormat), QByteArray(managerHint));
}

QStringList ClipboardOffer::formats() const {
    asked_ = true;
    return QMimeData::formats();
}

QVariant ClipboardOffer::retrieveData(const QString& format, QMetaType type) const {
    if (format.startsWith(QLatin1String("text/plain")))
        ++textReads_;
    return QMimeData::retrieveData(format, type);
}

} // namespace Parlo
