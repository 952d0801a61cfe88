#pragma once

namespace Parlo {

// Hands keyboard focus back to the window that had it before one of Parlo's windows took it
// for a moment (the review editor). Main thread only.
class FocusReturn {
public:
    virtual ~FocusReturn() = default;

    // Notes which window has the focus now; call just before taking it.
    virtual void remember() = 0;
    // Asks for the remembered window to get the focus again, if it still exists.
    virtual void giveBack() = 0;
};

} // namespace Parlo
