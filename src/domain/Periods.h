#pragma once

#include <QDate>
#include <QString>

// The periods the job list and the reports offer.
namespace Periods {

// The last day of the month as text: "28", "29", "30" or "31".
QString FindLast(int month, int year);

// The week runs from Sunday to Saturday and contains the day; the month from day 1 to day FindLast.
QDate WeekFirst(const QDate& day);
QDate WeekLast(const QDate& day);
QDate MonthFirst(const QDate& day);
QDate MonthLast(const QDate& day);

// A period a window offers, and the first and last day it spans on `today`: From/To spans the days
// `from` to `to`, Other the one day `from`.
enum class Choice { Today, ThisWeek, ThisMonth, LastMonth, FromTo, Other };
struct Span {
    QDate first, last;
};
Span span(Choice choice, const QDate& today, const QDate& from, const QDate& to);

} // namespace Periods
