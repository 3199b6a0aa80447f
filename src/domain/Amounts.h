#pragma once

#include <QString>
#include <QtGlobal>

// How a job's amount is computed from its stored figures and its type's rate, in one place: the job
// list, the client and type lists and the reports all use this expression. It names the tables jobs
// and accttype.
namespace Amounts {

QString jobAmountSql();

// The minutes an Hourly job bills for its length: the length rounded up to the next whole increment
// (in minutes, 1 or more). 0:00:00 bills nothing.
long billedMinutes(qint64 lengthSeconds, int incrementMinutes);

} // namespace Amounts
