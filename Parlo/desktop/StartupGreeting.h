#pragma once

namespace Parlo {

// How Parlo makes itself known when it starts: the first start tells the user where Parlo
// lives and how to dictate (a tray message, or Setup when there is no tray); without a tray,
// every launch by the user opens Setup, while a start at login stays out of the way.
struct StartupGreeting {
    enum class Kind { none, trayMessage, setup };

    struct Start {
        bool trayAvailable;
        bool firstStart;
        bool atLogin;
    };

    static Kind choose(Start start);
};

} // namespace Parlo
