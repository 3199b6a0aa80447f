#pragma once

#include <QtGlobal>

namespace platform {

// How long the desktop has had no keyboard or mouse input. Under X11 the screen-saver extension
// answers (libXss, loaded at the first question so that start-up does not load it); elsewhere the
// login session's idle hint over D-Bus, which only says since when the session is idle.
class Idle {
public:
    // Milliseconds without input, or -1 when the desktop does not tell.
    static qint64 idleMs();

    // Test double: the idle time is whatever the test sets (-1: unknown).
    static void setTestMode(bool on);
    static void setIdleMs(qint64 ms);
};

} // namespace platform
