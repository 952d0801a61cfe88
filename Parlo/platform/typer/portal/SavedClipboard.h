#pragma once

#include <QMimeData>
#include <memory>

namespace Parlo {

// A copy of the clipboard's contents in every format it offers, to be put back once the clipboard
// was borrowed. Needs a QGuiApplication; main thread only.
class SavedClipboard {
public:
    // Reads every format now: the owner may be gone by the time they are put back.
    static SavedClipboard take();
    // Puts the copied contents back; an empty clipboard is emptied again.
    void restore();

private:
    std::unique_ptr<QMimeData> data_;
};

} // namespace Parlo
