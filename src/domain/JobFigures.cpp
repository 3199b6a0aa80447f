/*
 * Converts a job's figures between the locale's text and exact numbers, and rounds characters to
 * billable lines. rateText and readAmount are a pair: what the first shows, the second must read
 * back without losing a decimal.
 */
#include "domain/JobFigures.h"

#include "domain/TextRules.h"

#include <QLocale>
#include <QRegularExpression>
#include <limits>
#include <utility>

namespace JobFigures {

namespace {

// Trailing zeros are stripped from the four stored decimals: 0.0850 has the fraction 850, then 85,
// so 3. A zero fraction returns early because the loop would never end on it.
int significantDecimals(const Currency& c) {
    qint64 frac = (c.units < 0 ? -c.units : c.units) % Currency::Scale;
    if (frac == 0)
        return 0;
    int n = 4;
    while (frac % 10 == 0) {
        frac /= 10;
        --n;
    }
    return n;
}

} // namespace

QString rateText(const Currency& rate) {
    const int dec = significantDecimals(rate);
    if (dec <= TextRules::currencyDecimals())
        return TextRules::currencyText(rate);
    const QLocale loc;
    return loc.toCurrencyString(rate.toDouble(), loc.currencySymbol(), dec);
}

bool readAmount(const QString& text, Currency* out) {
    if (Currency::parse(text, out))
        return true;
    const QLocale loc;
    QString s = text;
    // The sign is taken before the clean-up below drops brackets and minus signs.
    const bool negative = s.contains(QLatin1Char('(')) || s.contains(QLatin1Char('-')) ||
                          s.contains(QChar(0x2212)) ||
                          (!loc.negativeSign().isEmpty() && s.contains(loc.negativeSign()));
    s.remove(loc.currencySymbol());
    s.remove(loc.currencySymbol(QLocale::CurrencyIsoCode));
    // Group separators must go before the decimal point is replaced: "1.234,50" becomes "1234,50",
    // then "1234.50".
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
    // The limit keeps the cast exact where long has 32 bits.
    qint64 n = 0;
    if (!TextRules::parseWhole(text, &n) || n > std::numeric_limits<qint32>::max())
        return false;
    *out = long(n);
    return true;
}

long linesFor(long characters, long charLine) {
    const long q = characters / charLine;
    const long r = characters % charLine;
    // Doubling the remainder avoids fractions. 78 / 52 leaves exactly half after an odd 1 and
    // gives 2; 26 / 52 leaves half after 0 and gives 0.
    if (2 * r > charLine || (2 * r == charLine && q % 2 == 1))
        return q + 1;
    return q;
}

QString billedHoursText(long minutes) {
    return QLocale().toString(minutes / 60.0, 'f', 2) + QStringLiteral(" h");
}

} // namespace JobFigures
