#pragma once

#include <QUuid>
#include <QtGlobal>
#include <tuple>

namespace ParloCore {

// The last change of one mirrored record that a copy knows of: when it happened (milliseconds
// since the epoch, on the clock of the device that made it), which device made it, and whether
// it deleted the record. Of two changes of a record the later one wins; the device id breaks
// ties, so every copy picks the same winner.
struct MirrorChange {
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
