#pragma once

#include <QUuid>
#include <QtGlobal>
#include <algorithm>
#include <tuple>

namespace ParloCore {

// The last change of one mirrored record that a copy knows of: when it happened (milliseconds
// since the epoch, on the clock of the device that made it), which device made it, and whether
// it deleted the record. Of two changes of a record the later one wins; the device id breaks
// ties, so every copy picks the same winner.
struct MirrorChange {
    // How far ahead of this computer's clock another's instant is still believed.
    static constexpr qint64 maxClockLeadMs = 10 * 60 * 1000;

    // `instant` (milliseconds) moved into the window an honest copy can give: not before the
    // epoch, not later than `now` plus the allowed lead.
    static qint64 clampedInstant(qint64 instant, qint64 now) {
        return std::clamp<qint64>(instant, 0, latestBelievable(now));
    }
    static qint64 latestBelievable(qint64 now) { return std::max<qint64>(now, 0) + maxClockLeadMs; }

    QUuid id;
    qint64 changedAt = 0;
    QUuid device;
    bool deleted = false;

    bool supersedes(const MirrorChange& other) const {
        return std::tuple(changedAt, device.toString(QUuid::WithoutBraces)) >
               std::tuple(other.changedAt, other.device.toString(QUuid::WithoutBraces));
    }
};

} // namespace ParloCore
