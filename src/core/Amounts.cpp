/*
 * Gives queries the SQL product of a job's lines and its type's rate.
 */
#include "core/Amounts.h"

namespace Amounts {

QString jobAmountSql() {
    return QStringLiteral("jobs.joblines * accttype.acctrate");
}

} // namespace Amounts
