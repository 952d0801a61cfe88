#pragma once

namespace Parlo {

// Memory the views freed goes back to the system. The C library keeps freed blocks for later
// allocations, so a closed window's engine, scene graph and models would otherwise stay in
// Parlo's resident size for the rest of the run.
struct FreedMemory {
    // Returns what the heap can spare now; call it once a window's objects are destroyed.
    static void giveBack();
};

} // namespace Parlo
