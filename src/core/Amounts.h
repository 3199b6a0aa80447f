#pragma once

#include <QString>

// How a job's amount is computed from its stored figures and its type's rate, in one place: the job
// list, the client and type lists and the reports all use this expression. It names the tables jobs
// and accttype.
namespace Amounts {

QString jobAmountSql();

} // namespace Amounts
