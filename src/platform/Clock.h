#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// "Today", "now" and the measuring clocks for the whole application; tests pin and move them.
class Clock {
public:
    static QDate today();
    static QDateTime now();

    // A fixed moment; an invalid one returns to the system clock.
    static void setNow(const QDateTime& now);

    // Milliseconds from an arbitrary origin that never jump with a change of the wall clock. elapsedMs
    // goes on while the machine is suspended (CLOCK_BOOTTIME), awakeMs stops (CLOCK_MONOTONIC): the
    // one grows faster than the other exactly by the time spent asleep.
    static qint64 elapsedMs();
    static qint64 awakeMs();

    // Test double: the measuring clocks stand still until moved. advance is time passing with the
    // program frozen or busy (all three clocks move); sleep is a suspend (the wall clock and elapsedMs
    // move, awakeMs does not). A fixed "now" moves along with them.
    static void setTestMode(bool on);
    static void advance(qint64 ms);
    static void sleep(qint64 ms);

    // Called once at start, before any thread: where TZ is unset, names the system's zone file in
    // it, so that the C library reads the zone once rather than looking at the file again for every
    // local time it works out (each date and time of a job list). A change of the system's zone
    // then shows at the next start.
    static void keepTimeZone();
};

} // namespace platform
