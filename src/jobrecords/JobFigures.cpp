/*
 * Turns money amounts and character counts into text and back by the rules of the default locale,
 * and works out a line count. Amounts are whole units with four decimals, so rounding is integer
 * work. Both money formatters measure the value against the decimals the locale shows; the readers
 * return false when the text holds no usable number.
 */
#include "jobrecords/JobFigures.h"

#include "core/TextRules.h"

#include <QLocale>
#include <QRegularExpression>
#include <limits>
#include <utility>

namespace JobFigures {

namespace {

// Decimals the locale shows in a currency amount by default.
int defaultDecimals() {
    const QLocale loc;
    // A formatted zero shows the locale's habit: $0.00 gives 2, and an amount without a decimal
    // point gives 0.
    const QString zero = loc.toCurrencyString(0.0);
    const int point = zero.indexOf(loc.decimalPoint());
    if (point < 0)
        return 0;
    int n = 0;
    for (int i = point + loc.decimalPoint().size(); i < zero.size() && zero.at(i).isDigit(); ++i)
        ++n;
    return n;
}

int significantDecimals(const Currency& c) {
    qint64 frac = (c.units < 0 ? -c.units : c.units) % Currency::Scale;
    // The loop below would never end on a zero fraction. A fraction of 1250 is cut to 125, and n
    // falls from 4 to 3.
    if (frac == 0)
        return 0;
    int n = 4;
    while (frac % 10 == 0) {
        frac /= 10;
        --n;
    }
    return n;
}

Currency roundedTo(const Currency& c, int decimals) {
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    if (step == 1)
        return c;
    const qint64 a = c.units < 0 ? -c.units : c.units;
    // Halves go away from zero: at two decimals step is 100, so 12350 units become 12400 and
    // -12350 become -12400.
    const qint64 r = (a + step / 2) / step * step;
    return Currency::fromUnits(c.units < 0 ? -r : r);
}

} // namespace

QString rateText(const Currency& rate) {
    const int dec = significantDecimals(rate);
    if (dec <= defaultDecimals())
        return TextRules::currencyText(rate);
    const QLocale loc;
    return loc.toCurrencyString(rate.toDouble(), loc.currencySymbol(), dec);
}

QString amountText(const Currency& amount) {
    return TextRules::currencyText(roundedTo(amount, defaultDecimals()));
}

bool readAmount(const QString& text, Currency* out) {
    if (Currency::parse(text, out))
        return true;
    const QLocale loc;
    QString s = text;
    const bool negative = s.contains(QLatin1Char('(')) || s.contains(QLatin1Char('-')) ||
                          s.contains(QChar(0x2212)) ||
                          (!loc.negativeSign().isEmpty() && s.contains(loc.negativeSign()));
    s.remove(loc.currencySymbol());
    s.remove(loc.currencySymbol(QLocale::CurrencyIsoCode));
    // Group separators go before the decimal point is replaced: with German rules 1.234,50 becomes
    // 1234,50 and then 1234.50.
    s.remove(loc.groupSeparator());
    s.replace(loc.decimalPoint(), QStringLiteral("."));
    // What is left around the number (blanks of any kind, signs, brackets) is no part of it.
    QString number;
    for (const QChar c : std::as_const(s))
        if (c.isDigit() || c == QLatin1Char('.'))
            number.append(c);
    Currency c;
    if (number.isEmpty() || !Currency::parse(number, &c))
        return false;
    if (negative)
        c.units = -c.units;
    *out = c;
    return true;
}

bool readCharacters(const QString& text, long* out) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,10})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const qint64 n = m.captured(1).toLongLong();
    if (n > std::numeric_limits<qint32>::max())
        return false;
    *out = long(n);
    return true;
}

long linesFor(long characters, long charLine) {
    // An exact half goes to the even count: with 10 characters a line, 25 give 2 lines and 35 give
    // 4. charLine must not be zero.
    const long q = characters / charLine;
    const long r = characters % charLine;
    if (2 * r > charLine || (2 * r == charLine && q % 2 == 1))
        return q + 1;
    return q;
}

} // namespace JobFigures
