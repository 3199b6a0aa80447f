#include "domain/Amounts.h"

namespace Amounts {

namespace {

// The billed rate in ten-thousandths, a whole number: the arithmetic below is exact on the local
// files (whose engine computes in binary floating point otherwise) as on the server.
QString rateUnitsSql() {
    return QStringLiteral("CAST(round(") + jobRateSql() + QStringLiteral(" * 10000) AS BIGINT)");
}

} // namespace

// The amount in whole cents. Rates and quantities are never negative (the data rules refuse them), so
// adding half the divisor before the whole-number division rounds halves away from zero. An Hourly
// job's minutes are billed at the rate per 60 of them: ten-thousandths per minute over 6000 are cents.
QString jobCentsSql() {
    const QString rate = rateUnitsSql();
    return QStringLiteral("(CASE WHEN accttype.acctunit='") + Units::stored(Unit::Hourly) +
           QStringLiteral("' THEN (") + rate + QStringLiteral(" * jobs.jobminutes + 3000) / 6000 ELSE (") +
           rate + QStringLiteral(" * jobs.joblines + 50) / 100 END)");
}

namespace {

// Cents as an amount with two decimals (round(.., 2) gives the server a number of two decimals, which
// reads back as money).
QString fromCentsSql(const QString& cents) {
    return QStringLiteral("round(") + cents + QStringLiteral(" / 100.0, 2)");
}

} // namespace

QString jobRateSql() {
    return QStringLiteral("COALESCE(jobs.jobrate, accttype.acctrate)");
}

QString jobAmountSql() {
    return fromCentsSql(jobCentsSql());
}

QString amountSumSql() {
    return fromCentsSql(QStringLiteral("sum") + jobCentsSql());
}

Currency toCents(Currency c) {
    const qint64 step = Currency::Scale / 100;
    const qint64 a = c.units < 0 ? -c.units : c.units;
    const qint64 r = (a + step / 2) / step * step;
    return Currency::fromUnits(c.units < 0 ? -r : r);
}

std::optional<Currency> amount(Unit unit, const std::optional<Currency>& rate,
                               const std::optional<qint64>& quantity, long minutes) {
    if (!rate)
        return std::nullopt;
    switch (unit) {
    case Unit::Report:
        return toCents(*rate);
    case Unit::Hourly: {
        // Exact: ten-thousandths per minute over 6000 are cents, halves away from zero.
        const qint64 units = rate->units * minutes;
        const qint64 cents = (units >= 0 ? units + 3000 : units - 3000) / 6000;
        return Currency::fromUnits(cents * (Currency::Scale / 100));
    }
    case Unit::Line:
    case Unit::Misc:
        if (quantity)
            return toCents(*rate * *quantity);
        break;
    case Unit::None:
        break;
    }
    return std::nullopt;
}

long billedMinutes(qint64 lengthSeconds, int incrementMinutes) {
    if (lengthSeconds <= 0)
        return 0;
    const qint64 step = qint64(incrementMinutes > 0 ? incrementMinutes : 1) * 60;
    return long((lengthSeconds + step - 1) / step * step / 60);
}

} // namespace Amounts
