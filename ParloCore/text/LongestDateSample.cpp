/*
 * Formats 12 × 24 = 288 samples and keeps the longest by UTF-16 length, not by drawn width; of
 * equally long texts the first stays.
 */
#include "LongestDateSample.h"

#include "SkeletonDateFormat.h"

#include <QDateTime>

namespace ParloCore {

QString longestDateSample(const QString& skeleton) {
    QString longest;
    for (int month = 1; month <= 12; ++month) {
        for (int hour = 0; hour < 24; ++hour) {
            const QDateTime sample(QDate(2025, month, 28), QTime(hour, 59));
            const QString text = formatDateSkeleton(sample, skeleton);
            if (text.size() > longest.size())
                longest = text;
        }
    }
    return longest;
}

} // namespace ParloCore
