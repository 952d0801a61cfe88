#pragma once

#include "ParloCore/dictation/Clock.h"

#include <QCoro/QCoroTask>
#include <QMimeData>
#include <chrono>
#include <memory>
#include <optional>

namespace Parlo {

// A copy of the clipboard's contents, to be put back once the clipboard was borrowed. Needs a
// QGuiApplication; main thread only.
class SavedClipboard {
public:
    // What saving may take at most; a clipboard that needs more is not saved whole.
    static constexpr std::chrono::milliseconds timeLimit{1000};
    static constexpr qint64 byteLimit = 16 * 1024 * 1024;

    // Copies the clipboard now, since its owner may be gone by the time it is put back: under X
    // over a connection of its own without blocking (ForeignClipboard; Parlo answers its own
    // requests meanwhile), elsewhere from this process; most useful formats first, formats past
    // the limits left out. Empty when nothing of a clipboard that holds something could be
    // kept.
    static QCoro::Task<std::optional<SavedClipboard>> take(ParloCore::Clock& clock);
    // Puts the copied contents back; an empty clipboard is emptied again.
    void restore();
    // The formats kept.
    QStringList formats() const;

private:
    static std::optional<SavedClipboard> copyOwn(const QMimeData& current);

    std::unique_ptr<QMimeData> data_;
};

} // namespace Parlo
