#pragma once

#include "domain/Currency.h"
#include "domain/Unit.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// How a job's amount is computed from its stored figures and the rate it is billed at, in one place:
// the job frame, the job list, the client and type lists, the reports and everything that sums
// amounts use these definitions. The SQL expressions name the tables jobs and accttype.
//
// A job's amount is rounded to the cent (halves away from zero) before it is shown or summed, so that
// the amounts shown always add up to the total shown.
namespace Amounts {

// The rate a job is billed at: the one stored on the job when it was saved, or its type's rate for a
// job that has none stored yet.
QString jobRateSql();
// The job's amount, rounded to the cent.
QString jobAmountSql();
// The same amount as a whole number of cents.
QString jobCentsSql();
// The sum of the rounded amounts of the rows an aggregate query groups: what every total is.
QString amountSumSql();

// The amount of a job from its figures: the quantity (lines, 1 for a report, a Misc job's typed
// quantity) at the rate, or for an Hourly job the billed minutes at the hourly rate; rounded to the
// cent as jobAmountSql rounds it. None without a rate, or without the quantity the unit bills.
std::optional<Currency> amount(Unit unit, const std::optional<Currency>& rate,
                               const std::optional<qint64>& quantity, long billedMinutes);
// An amount rounded to the cent, halves away from zero.
Currency toCents(Currency c);

// The minutes an Hourly job bills for its length: the length rounded up to the next whole increment
// (in minutes, 1 or more). 0:00:00 bills nothing.
long billedMinutes(qint64 lengthSeconds, int incrementMinutes);

} // namespace Amounts
