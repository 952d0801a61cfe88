#pragma once

#include "ParloCore/dictation/Clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace Parlo {

// Reads the clipboard that another program holds, over an X connection of its own, without
// blocking the main thread: each request is sent, then its answer is polled for between sleeps
// on the clock, so the event loop runs meanwhile. Large contents arrive in parts (INCR), each
// checked against the bound. Main thread only.
class ForeignClipboard {
public:
    // (format, contents), in the order read.
    using Formats = std::vector<std::pair<QString, QByteArray>>;
    struct Contents {
        // False when the owner could not be read at all (no X server, no answer in time), or
        // another program took the clipboard while it was read.
        bool read = false;
        // True when no program holds the clipboard.
        bool empty = false;
        Formats formats;
        // Formats left out: over the bound, refused by the owner, or not reached in time.
        QStringList leftOut;
    };
    static constexpr std::chrono::milliseconds poll{2};
    // More formats than this are not asked for.
    static constexpr int maxFormats = 32;

    // Reads the formats worth giving back, most useful first (see `wanted`), while their bytes
    // fit in `byteLimit` and `timeLimit` has not passed.
    static QCoro::Task<Contents> read(ParloCore::Clock& clock, std::chrono::milliseconds timeLimit,
                                      qint64 byteLimit);
    // Of the clipboard's targets, those read, in order: MIME types, plain text first, then other
    // text, images, the rest; X's own targets (TARGETS, TIMESTAMP, STRING…) are left out, and
    // UTF8_STRING is read, as text/plain, only when no MIME type of plain text is offered.
    static QStringList wanted(const QStringList& targets);
};

} // namespace Parlo
