#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace platform {

// The wait cursor for as long as long work runs (scoped). Call release() before showing a message
// box, so that the box is answered with the ordinary cursor. Without a graphical application it
// does nothing.
class BusyCursor {
public:
    BusyCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_on = true;
        }
    }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void release() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

    // The same, unscoped: on shows the wait cursor, off takes it back; for waits that begin and end
    // in different places (the data layer's wait for a lock).
    static void show(bool on) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on = false;
};

} // namespace platform
