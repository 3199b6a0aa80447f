#include "domain/Amounts.h"

#include "domain/Unit.h"

namespace Amounts {

// Hourly jobs bill their billed minutes (the length rounded up to the type's increment, kept in
// jobminutes) at the hourly rate; every other unit bills its quantity (lines, 1 for a report, the
// typed quantity of a miscellaneous job, in joblines) at the rate. The division comes last so that
// whole hours stay exact.
QString jobAmountSql() {
    return QStringLiteral("(CASE WHEN accttype.acctunit='") + Units::stored(Unit::Hourly) +
           QStringLiteral("' THEN jobs.jobminutes * accttype.acctrate / 60.0 "
                          "ELSE jobs.joblines * accttype.acctrate END)");
}

long billedMinutes(qint64 lengthSeconds, int incrementMinutes) {
    if (lengthSeconds <= 0)
        return 0;
    const qint64 step = qint64(incrementMinutes > 0 ? incrementMinutes : 1) * 60;
    return long((lengthSeconds + step - 1) / step * step / 60);
}

} // namespace Amounts
