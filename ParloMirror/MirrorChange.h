#pragma once

#include <QUuid>
#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <tuple>

namespace ParloCore {

// The last change of one mirrored record that a copy knows of: when it happened (milliseconds
// since the epoch, on the clock of the device that made it), which device made it, and whether
// it deleted the record. Of two changes of a record the later one wins; the device id breaks
// ties, so every copy picks the same winner.
//
// Any writer of the database can claim any instant. One later than `latestBelievable` is not
// believed: every change wins over it, here as on the server (see MirrorTable), so a row
// dated INT64_MAX can't keep a record from changing again.
struct MirrorChange {
    // How far ahead of this computer's clock another's instant is still believed.
    static constexpr qint64 maxClockLeadMs = 10 * 60 * 1000;

    static qint64 latestBelievable(qint64 now) {
        return std::clamp<qint64>(now, 0, std::numeric_limits<qint64>::max() / 2) + maxClockLeadMs;
    }
    // `instant` moved into the window an honest copy can give: not before the epoch, not
    // later than `latestBelievable(now)`.
    static qint64 clampedInstant(qint64 instant, qint64 now) {
        return std::clamp<qint64>(instant, 0, latestBelievable(now));
    }

    QUuid id;
    qint64 changedAt = 0;
    QUuid device;
    bool deleted = false;

    bool supersedes(const MirrorChange& other, qint64 now) const {
        if (other.changedAt > latestBelievable(now))
            return true;
        return std::tuple(changedAt, device.toString(QUuid::WithoutBraces)) >
               std::tuple(other.changedAt, other.device.toString(QUuid::WithoutBraces));
    }
};

} // namespace ParloCore
