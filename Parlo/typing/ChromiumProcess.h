#pragma once

#include <QString>
#include <QtGlobal>

namespace Parlo {

// Whether a process is a browser or an application built on Chromium (Chrome, Electron): its
// program lies beside the V8 snapshot that every Chromium build ships. Such a process that
// shows nothing on the accessibility bus was started before the bus was turned on, and its
// pages take single keys as shortcuts.
class ChromiumProcess {
public:
    // `processes` is where the process folders are: /proc, or a stand-in in tests.
    static bool runs(qint32 processId, const QString& processes = QStringLiteral("/proc"));
};

} // namespace Parlo
