#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace platform {

// Measures how long the event loop of the thread it lives on goes without turning: a timer that
// should fire every millisecond, and the longest gap between two of its firings.
class StallMeter : public QObject {
public:
    explicit StallMeter(QObject* parent = nullptr);

    void start();
    void stop();
    // The longest gap so far, in milliseconds.
    double longestMs() const { return m_longestNs / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

} // namespace platform
