#pragma once

#include <QDateTime>
#include <QString>

namespace ParloCore {

// `instant` in ICU's default locale and time zone, showing the fields of the date skeleton
// `skeleton` (for example "MMMdjmm": abbreviated month, day, hour, minute) in the order,
// punctuation and clock convention of that locale. Empty when ICU cannot build the pattern.
QString formatDateSkeleton(const QDateTime& instant, const QString& skeleton);

} // namespace ParloCore
