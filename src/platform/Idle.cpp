/*
 * Finds how long the user has been inactive by trying the X11 screen-saver extension first and the
 * login session second. Either source reports -1 when it cannot tell, and under X11 that leads on
 * to the next one. In test mode neither is consulted.
 */
#include "platform/Idle.h"

#include "platform/Clock.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QLibrary>
#include <qguiapplication_platform.h>
// Last: the X11 headers define names (Status, Bool, None) that Qt headers use too.
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {
bool gTestMode = false;
qint64 gTestIdle = -1;

using AllocInfo = XScreenSaverInfo* (*)();
using QueryInfo = Status (*)(Display*, Drawable, XScreenSaverInfo*);
using RootWindow = Window (*)(Display*);

// Holds what a query needs, looked up once at run time. Any missing piece makes the constructor
// return early with info null, which marks the whole object unusable.
struct ScreenSaver {
    Display* display = nullptr;
    Window root = 0;
    QueryInfo query = nullptr;
    XScreenSaverInfo* info = nullptr;

    ScreenSaver() {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return;
        // These QLibrary objects are local, but destroying one does not unload its library, so the
        // resolved function pointers stay valid.
        QLibrary xss(QStringLiteral("Xss"), 1);
        QLibrary xlib(QStringLiteral("X11"), 6);
        auto alloc = reinterpret_cast<AllocInfo>(xss.resolve("XScreenSaverAllocInfo"));
        query = reinterpret_cast<QueryInfo>(xss.resolve("XScreenSaverQueryInfo"));
        auto rootOf = reinterpret_cast<RootWindow>(xlib.resolve("XDefaultRootWindow"));
        if (!alloc || !query || !rootOf)
            return;
        display = x11->display();
        root = rootOf(display);
        // Kept for the life of the process, as the libraries are.
        info = alloc();
    }
    bool usable() const { return info && query; }
};

// The static is built on the first call and a failed set-up is not tried again. The extension
// reports idle time in milliseconds already.
qint64 fromX11() {
    static ScreenSaver ss;
    if (!ss.usable() || !ss.query(ss.display, ss.root, ss.info))
        return -1;
    return qint64(ss.info->idle);
}

qint64 fromLoginSession() {
    QDBusInterface session(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1/session/auto"),
                           QStringLiteral("org.freedesktop.login1.Session"), QDBusConnection::systemBus());
    if (!session.isValid())
        return -1;
    if (!session.property("IdleHint").toBool())
        return 0;
    // Microseconds on CLOCK_MONOTONIC.
    const qulonglong since = session.property("IdleSinceHintMonotonic").toULongLong();
    // Idle but without a start time: the duration is unknown, not zero.
    if (since == 0)
        return -1;
    // Both values must come from the same clock, hence awakeMs and not elapsedMs. With awakeMs at
    // 500000 and since at 380000000, the result is 500000 - 380000 = 120000 ms. The lower bound
    // keeps a negative difference from being taken for the -1 of "unknown".
    return qMax<qint64>(0, Clock::awakeMs() - qint64(since / 1000));
}
} // namespace

qint64 Idle::idleMs() {
    if (gTestMode)
        return gTestIdle;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const qint64 ms = fromX11();
        if (ms >= 0)
            return ms;
    }
    return fromLoginSession();
}

void Idle::setTestMode(bool on) {
    gTestMode = on;
    gTestIdle = -1;
}
void Idle::setIdleMs(qint64 ms) {
    gTestIdle = ms;
}

} // namespace platform
