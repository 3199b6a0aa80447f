/*
 * Keeps the longest gap between firings of a 1 ms timer: a handler that blocks the loop for 40 ms
 * shows as about 40.
 */
#include "platform/StallMeter.h"

namespace platform {

StallMeter::StallMeter(QObject* parent)
    : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = qMax(m_longestNs, now - m_lastNs);
        m_lastNs = now;
    });
}

void StallMeter::start() {
    m_longestNs = 0;
    m_clock.start();
    // Counting starts here, so the wait for the first firing is a gap too.
    m_lastNs = 0;
    m_timer.start();
}

void StallMeter::stop() {
    m_timer.stop();
}

} // namespace platform
