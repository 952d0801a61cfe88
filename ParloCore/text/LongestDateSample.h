#pragma once

#include <QString>

namespace ParloCore {

// The longest text `formatDateSkeleton` gives for `skeleton` over a year of samples: every
// month (on its 28th day) at every hour (at minute 59) in ICU's default locale. A column that
// fits it fits every date in that locale: two-digit days and hours, the longest month name
// and the day-period marker ("10:59 PM") where the locale's clock has one. Empty when ICU
// cannot build the pattern.
QString longestDateSample(const QString& skeleton);

} // namespace ParloCore
