#include "platform/Clock.h"

namespace platform {

namespace {
QDateTime gFixed;
}

QDate Clock::today() {
    return now().date();
}
QDateTime Clock::now() {
    return gFixed.isValid() ? gFixed : QDateTime::currentDateTime();
}
void Clock::setNow(const QDateTime& now) {
    gFixed = now;
}

} // namespace platform
