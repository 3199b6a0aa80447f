#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// "Today" and "now" for the whole application; tests pin them.
class Clock {
public:
    static QDate today();
    static QDateTime now();

    // A fixed moment; an invalid one returns to the system clock.
    static void setNow(const QDateTime& now);
};

} // namespace platform
