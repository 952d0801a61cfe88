#pragma once

#include "Parlo/instance/PushToTalkCommand.h"

#include <QObject>

namespace Parlo {

// Where `parlo --ptt` commands arrive in the running instance; the keyboard tap that works by
// commands listens here, any other tap leaves them unheard. Main thread only.
class PushToTalkInbox : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void deliver(PushToTalkCommand command) { emit received(command); }

signals:
    void received(Parlo::PushToTalkCommand command);
};

} // namespace Parlo
