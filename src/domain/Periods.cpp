/*
 * Turns a period choice into a first and last day, both included, by calendar arithmetic on the
 * dates passed in. Weeks run from Sunday to Saturday.
 */
#include "domain/Periods.h"

namespace Periods {

namespace {
// Sunday = 1 ... Saturday = 7
int weekday(const QDate& d) {
    // Qt numbers Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1.
    return d.dayOfWeek() % 7 + 1;
}
} // namespace

QString FindLast(int month, int year) {
    if (month == 2) {
        // 2000 is a leap year, 1900 is not.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? QStringLiteral("29") : QStringLiteral("28");
    }
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return QStringLiteral("30");
    return QStringLiteral("31");
}

QDate WeekFirst(const QDate& day) {
    return day.addDays(-(weekday(day) - 1));
}
QDate WeekLast(const QDate& day) {
    return day.addDays(7 - weekday(day));
}
QDate MonthFirst(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}
QDate MonthLast(const QDate& day) {
    return QDate(day.year(), day.month(), FindLast(day.month(), day.year()).toInt());
}

Span span(Choice choice, const QDate& today, const QDate& from, const QDate& to) {
    switch (choice) {
    case Choice::Today:
        break;
    case Choice::ThisWeek:
        return {WeekFirst(today), WeekLast(today)};
    case Choice::ThisMonth:
        return {MonthFirst(today), MonthLast(today)};
    case Choice::LastMonth: {
        // Stepping back from the first of this month also crosses the year: any day in January
        // gives December 31.
        const QDate last = MonthFirst(today).addDays(-1);
        return {MonthFirst(last), last};
    }
    case Choice::FromTo:
        // The two dates are passed on as given, without being put in order.
        return {from, to};
    case Choice::Other:
        return {from, from};
    }
    return {today, today};
}

} // namespace Periods
