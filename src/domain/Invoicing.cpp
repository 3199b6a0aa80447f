/*
 * Turns invoice figures into the texts, amounts and decisions that billing needs, with no state
 * beyond constant lists and a pattern built on first use. Money is computed and compared as whole
 * ten-thousandths, so no amount passes through floating point. stateFor and openAmount read the
 * same three inputs, and in both a cancellation outweighs whatever was paid.
 */
#include "domain/Invoicing.h"

#include <QRegularExpression>

namespace Invoicing {

namespace {

const QRegularExpression& countField() {
    static const QRegularExpression re(QStringLiteral("\\{n(?::(\\d{1,2}))?\\}"));
    return re;
}

} // namespace

QString defaultNumberFormat() {
    return QStringLiteral("{year}-{n:3}");
}

// The year goes in first, then the count fields are replaced in one pass from left to right and
// the text between them is copied. The width is only a minimum: "{year}-{n:3}" gives "2026-007"
// for 7 and "2026-1234" for 1234.
QString formatNumber(const QString& format, int year, int n) {
    QString out = format;
    out.replace(QStringLiteral("{year}"), QString::number(year));
    QString result;
    int last = 0;
    auto it = countField().globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        result += out.mid(last, m.capturedStart() - last);
        const int width = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        result += QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        last = m.capturedEnd();
    }
    return result + out.mid(last);
}

bool validNumberFormat(const QString& format) {
    return countField().match(format).hasMatch();
}

Currency taxOn(Currency subtotal, Currency percent) {
    // subtotal × percent / 100, both in ten-thousandths: the product is in 10^-8, rounded once.
    const __int128 product = __int128(subtotal.units) * percent.units;
    // 100.00 at 9.975 percent is 1,000,000 × 99,750 / 100,000,000 = 997.5, which becomes 998
    // cents.
    const __int128 divisor = __int128(100) * Currency::Scale * 100; // to cents
    // Integer division cuts toward zero, so the half is added to the magnitude and the sign put
    // back afterwards: -997.5 becomes -998.
    const __int128 a = product < 0 ? -product : product;
    __int128 cents = (a + divisor / 2) / divisor;
    if (product < 0)
        cents = -cents;
    return Currency::fromUnits(qint64(cents) * (Currency::Scale / 100));
}

QString quantityText(Unit unit, qint64 quantity) {
    if (unit == Unit::Hourly)
        return QString::number(double(quantity) / 60.0, 'f', 2);
    return QString::number(quantity);
}

QString unitWord(Unit unit, qint64 quantity) {
    switch (unit) {
    case Unit::Line:
        return quantity == 1 ? QStringLiteral("line") : QStringLiteral("lines");
    case Unit::Report:
        return quantity == 1 ? QStringLiteral("report") : QStringLiteral("reports");
    case Unit::Hourly:
        // No singular here: the quantity is in minutes, so 1 is not one hour.
        return QStringLiteral("hours");
    case Unit::Misc:
    case Unit::None:
        break;
    }
    return QString();
}

QString stateName(State state) {
    switch (state) {
    case State::Open:
        return QStringLiteral("Open");
    case State::PartlyPaid:
        return QStringLiteral("Partly paid");
    case State::Paid:
        return QStringLiteral("Paid");
    case State::Cancelled:
        return QStringLiteral("Cancelled");
    }
    return QString();
}

const QList<State>& allStates() {
    static const QList<State> s{State::Open, State::PartlyPaid, State::Paid, State::Cancelled};
    return s;
}

State stateFor(Currency total, Currency paid, bool cancelled) {
    if (cancelled)
        return State::Cancelled;
    // With nothing paid, a total of zero or less is already settled.
    if (paid.units <= 0)
        return total.units <= 0 ? State::Paid : State::Open;
    return paid.units >= total.units ? State::Paid : State::PartlyPaid;
}

// An overpayment leaves zero, not a negative balance.
Currency openAmount(Currency total, Currency paid, bool cancelled) {
    if (cancelled || paid.units >= total.units)
        return Currency();
    return Currency::fromUnits(total.units - paid.units);
}

const QStringList& agingBuckets() {
    static const QStringList b{QStringLiteral("Current"), QStringLiteral("1\u201330"),
                               QStringLiteral("31\u201360"), QStringLiteral("61\u201390"),
                               QStringLiteral("Over 90")};
    return b;
}

// The result is an index into agingBuckets, so both must keep the same order. 30 days late gives
// 1, 31 gives 2.
int agingBucket(const QDate& due, const QDate& today) {
    const qint64 late = due.daysTo(today);
    if (late <= 0)
        return 0;
    if (late <= 30)
        return 1;
    if (late <= 60)
        return 2;
    if (late <= 90)
        return 3;
    return 4;
}

// Negative terms count as zero, so the due date never precedes the invoice date.
QDate dueDate(const QDate& invoiced, int termsDays) {
    return invoiced.addDays(termsDays < 0 ? 0 : termsDays);
}

} // namespace Invoicing
