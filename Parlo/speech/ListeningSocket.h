#pragma once

#include <QtGlobal>

namespace Parlo {

// Who listens on a TCP port of 127.0.0.1, from the kernel's socket tables under /proc.
class ListeningSocket {
public:
    // Whether every socket listening on 127.0.0.1:`port` belongs to process `pid`, and there is
    // one. A server that sets SO_REUSEPORT can share its port with another server of the same
    // user, which would then answer some of the requests meant for it.
    static bool onlyProcess(qint64 pid, quint16 port);
};

} // namespace Parlo
