#pragma once

#include <QDateTime>
#include <optional>

namespace ParloCore {

// `instant` plus `days` calendar days in the user's calendar and time zone: the same local
// time of day even across a daylight-saving change. Absent when the calendar cannot say.
std::optional<QDateTime> addCalendarDays(const QDateTime& instant, int days);

} // namespace ParloCore
