/*
 * Does the day arithmetic with an ICU calendar of the default locale and zone, then returns the
 * result in UTC.
 */
#include "CalendarDays.h"

#include <memory>
#include <unicode/calendar.h>

namespace ParloCore {

std::optional<QDateTime> addCalendarDays(const QDateTime& instant, int days) {
    if (!instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU calls do nothing once `status` holds a failure, so the single check after them covers
    // all three.
    calendar->setTime(UDate(instant.toMSecsSinceEpoch()), status);
    calendar->add(UCAL_DATE, days, status);
    const UDate result = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(result), Qt::UTC);
}

} // namespace ParloCore
