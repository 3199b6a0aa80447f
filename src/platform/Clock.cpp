/*
 * Gives the date, the wall time and two millisecond counters from the system or from values a test
 * sets. There are two separate switches: a valid gFixed pins now and today, while gTestMode
 * affects only the counters.
 */
#include "platform/Clock.h"

#include <time.h>

namespace platform {

namespace {
QDateTime gFixed;
bool gTestMode = false;
// Away from zero, so that nothing can mistake a test's clock for an unset one.
qint64 gElapsed = 1000000;
qint64 gAwake = 1000000;

qint64 read(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

QDate Clock::today() {
    return now().date();
}
QDateTime Clock::now() {
    return gFixed.isValid() ? gFixed : QDateTime::currentDateTime();
}
void Clock::setNow(const QDateTime& now) {
    gFixed = now;
}

qint64 Clock::elapsedMs() {
    return gTestMode ? gElapsed : read(CLOCK_BOOTTIME);
}
qint64 Clock::awakeMs() {
    return gTestMode ? gAwake : read(CLOCK_MONOTONIC);
}

void Clock::setTestMode(bool on) {
    gTestMode = on;
}
void Clock::advance(qint64 ms) {
    gElapsed += ms;
    gAwake += ms;
    if (gFixed.isValid())
        gFixed = gFixed.addMSecs(ms);
}
void Clock::sleep(qint64 ms) {
    // gAwake stays put: after advance(1000) and sleep(5000), gElapsed has grown by 6000 and gAwake
    // by 1000.
    gElapsed += ms;
    if (gFixed.isValid())
        gFixed = gFixed.addMSecs(ms);
}

void Clock::keepTimeZone() {
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace platform
