#pragma once

#include <QString>

namespace Parlo {

// The sending side of `parlo --ptt <command>`: hands the command to the instance that owns
// Parlo's name on the session bus. Needs a QCoreApplication, no display.
struct PushToTalkSender {
    // Returns the error to show, or an empty string once the instance has taken `command`.
    static QString send(const QString& command);
};

} // namespace Parlo
