#pragma once

#include "Parlo/instance/PushToTalkCommand.h"

#include <QObject>

namespace Parlo {

// Where `parlo --ptt` commands arrive in the running instance; the keyboard tap that works by
// commands listens here, any other tap leaves them unheard. That tap reports back here when it
// cancelled a hold whose release never came. Main thread only.
class PushToTalkInbox : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void deliver(PushToTalkCommand command) { emit received(command); }
    void reportAbandonedHold() { emit holdAbandoned(); }

signals:
    void received(Parlo::PushToTalkCommand command);
    void holdAbandoned();
};

} // namespace Parlo
