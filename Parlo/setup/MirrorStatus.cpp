/*
 * Keeps the latest snapshot and signals only when it differs.
 */
#include "MirrorStatus.h"

namespace Parlo {

void MirrorStatus::publish(const Snapshot& snapshot) {
    if (snapshot == snapshot_)
        return;
    snapshot_ = snapshot;
    emit changed();
}

} // namespace Parlo
