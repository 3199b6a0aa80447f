/*
 * Turns dates, times and money into text and reads typed text back. The date and time parsers
 * match a fixed pattern first and then let QDate and QTime reject impossible values. Amounts and
 * whole numbers share one path: withoutBlanks() strips spaces, readNumber() tries the locale's
 * signs and then the plain ones, and plainNumber() yields ASCII digits for Currency::parse() or
 * toLongLong(). The parsers return false on unreadable text and write *out on success alone, so
 * the caller's value survives a failed read.
 */
#include "domain/TextRules.h"

#include <QLocale>
#include <QRegularExpression>

namespace TextRules {

QString dateText(const QDate& d) {
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString dateTimeText24(const QDateTime& dt) {
    return dateText(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm"));
}

QString timeTextAmPm(const QTime& t) {
    // Hours 0 and 12 both show as 12: 0:05:09 gives 12:05:09 AM, and 13:05:09 gives 1:05:09 PM.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString dateTimeTextAmPm(const QDateTime& dt) {
    return dateText(dt.date()) + QLatin1Char(' ') + timeTextAmPm(dt.time());
}

bool parseDate(const QString& text, QDate* out) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int year = m.captured(3).toInt();
    // The number of digits typed decides, not the value: 29 becomes 2029 and 30 becomes 1930,
    // while 0029 stays the year 29.
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate d(year, m.captured(1).toInt(), m.captured(2).toInt());
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

bool parseTime(const QString& text, QTime* out) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (!ampm.isEmpty()) {
        // With AM or PM the hour has to be 1 to 12, so 13:00 PM and 0:30 AM are refused. 12 AM
        // becomes hour 0, 12 PM stays 12 and 3 PM becomes 15. Without the suffix, the validity
        // check below limits the hour to 0 to 23.
        if (h < 1 || h > 12)
            return false;
        if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
        else if (ampm == QLatin1String("PM") && h != 12)
            h += 12;
    }
    const QTime t(h, min, sec);
    if (!t.isValid())
        return false;
    *out = t;
    return true;
}

bool parseDateTime(const QString& text, QDateTime* out) {
    const QString t = text.trimmed();
    const int sp = t.indexOf(QLatin1Char(' '));
    QDate d;
    // A date alone stands for the first moment of that day, which startOfDay() finds even where a
    // clock change skips midnight.
    if (sp < 0) {
        if (!parseDate(t, &d))
            return false;
        *out = d.startOfDay();
        return true;
    }
    QTime tm;
    if (!parseDate(t.left(sp), &d) || !parseTime(t.mid(sp + 1), &tm))
        return false;
    *out = QDateTime(d, tm);
    return true;
}

int currencyDecimals() {
    const QLocale loc;
    const QString zero = loc.toCurrencyString(0.0);
    // Formats a zero amount and counts the digits after the decimal sign, stopping at a trailing
    // symbol: 0,00 € gives 2. A currency written without a decimal sign gives 0.
    const int point = zero.indexOf(loc.decimalPoint());
    if (point < 0)
        return 0;
    int n = 0;
    for (int i = point + loc.decimalPoint().size(); i < zero.size() && zero.at(i).isDigit(); ++i)
        ++n;
    return n;
}

QString currencyText(const Currency& c) {
    // Round the exact amount half away from zero at the currency's own precision first: its binary
    // double may lie just below a half (1.275 is 1.27499999...), which formatting would round down.
    qint64 step = 1;
    for (int i = currencyDecimals(); i < 4; ++i)
        step *= 10;
    const qint64 a = c.units < 0 ? -c.units : c.units;
    // With two decimals shown the step is 100 units. 1.275 is 12750 units; adding 50 makes 12800,
    // which the division and multiplication leave as it is, so 1.28 is shown. Integer division
    // cuts towards zero, so working on the magnitude makes -1.275 round to -1.28.
    const qint64 r = (a + step / 2) / step * step;
    return QLocale().toCurrencyString(double(c.units < 0 ? -r : r) / Currency::Scale);
}

namespace {

// A number written with the given decimal sign and thousands separator, as plain digits with a "."
// before the decimals; empty when the text is not such a number. A grouped number starts with a group
// of one to three digits that is not 0 and does not begin with one, and every later group has three
// digits: "0.085" is never read as 85, nor "0,085" as 85, where that sign separates thousands.
QString plainNumber(const QString& text, const QString& decimal, const QString& group, bool decimalsAllowed) {
    QString whole = text;
    QString frac;
    const int at = text.lastIndexOf(decimal);
    if (at >= 0) {
        if (!decimalsAllowed)
            return QString();
        whole = text.left(at);
        frac = text.mid(at + decimal.size());
    }
    auto digits = [](const QString& s) {
        for (const QChar c : s)
            if (!c.isDigit() || c.digitValue() < 0)
                return false;
        return true;
    };
    // digits() accepts an empty text, so .5 and 5. can pass, while a lone decimal sign is refused
    // here.
    if (!digits(frac) || (whole.isEmpty() && frac.isEmpty()))
        return QString();
    if (!group.isEmpty() && whole.contains(group)) {
        const QStringList parts = whole.split(group);
        const QString& first = parts.first();
        // The emptiness test has to come first, as at(0) needs a character. 1,234 passes and
        // becomes 1234; 1,23 fails below on its two-digit group.
        if (first.isEmpty() || first.size() > 3 || first.at(0).digitValue() == 0)
            return QString();
        for (int i = 1; i < parts.size(); ++i)
            if (parts.at(i).size() != 3)
                return QString();
        whole = parts.join(QString());
    }
    if (!digits(whole))
        return QString();
    // Digits of other scripts count as what they are.
    QString plain;
    for (const QChar c : whole)
        plain += QChar(u'0' + c.digitValue());
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (!frac.isEmpty()) {
        plain += QLatin1Char('.');
        for (const QChar c : frac)
            plain += QChar(u'0' + c.digitValue());
    }
    return plain;
}

// The locale's form first, then the plain form with "." and ",".
QString readNumber(QString s, bool decimalsAllowed) {
    const QLocale loc;
    // The order decides what an ambiguous text means. In Germany 1.234 is a valid grouped number
    // and reads as 1234, whereas 1.5 and 0.12 break the grouping rules and fall through to the
    // plain form.
    QString plain = plainNumber(s, loc.decimalPoint(), loc.groupSeparator(), decimalsAllowed);
    if (plain.isEmpty())
        plain = plainNumber(s, QStringLiteral("."), QStringLiteral(","), decimalsAllowed);
    return plain;
}

QString withoutBlanks(const QString& text) {
    QString s;
    // Blanks inside the number go too: where a locale groups with a blank, 1 234 closes up to 1234
    // and plainNumber() finds no separator to check.
    for (const QChar c : text)
        if (!c.isSpace() && c != QChar(0x202F))
            s += c;
    return s;
}

} // namespace

bool parseMoney(const QString& text, Currency* out) {
    const QLocale loc;
    QString s = withoutBlanks(text);
    // Symbols go before the sign is looked for, so $-5 and -$5 both leave -5.
    for (const QString& symbol : {loc.currencySymbol(), loc.currencySymbol(QLocale::CurrencyIsoCode),
                                  QStringLiteral("$"), QStringLiteral("€"), QStringLiteral("£")})
        if (!symbol.isEmpty())
            s.remove(symbol);
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    // Brackets and a minus sign cancel out: (5) is -5 and (-5) is 5. The loop stops after one
    // sign, so a second one, as in --5, is left for readNumber() to refuse.
    for (const QString& minus : {QStringLiteral("-"), QString(QChar(0x2212)), loc.negativeSign()}) {
        if (!minus.isEmpty() && s.startsWith(minus)) {
            negative = !negative;
            s = s.mid(minus.size());
            break;
        }
    }
    const QString plain = readNumber(s, true);
    Currency c;
    if (plain.isEmpty() || !Currency::parse(plain, &c))
        return false;
    if (negative)
        c.units = -c.units;
    *out = c;
    return true;
}

bool parseWhole(const QString& text, qint64* out) {
    const QString plain = readNumber(withoutBlanks(text), false);
    // 18 digits fit a qint64, so the conversion cannot overflow. Leading zeros count towards the
    // 18.
    if (plain.isEmpty() || plain.size() > 18)
        return false;
    *out = plain.toLongLong();
    return true;
}

QString spreadsheetMoneyFormat(int decimals, int maxDecimals) {
    const QLocale loc;
    const QString sign = loc.currencySymbol();
    // A 0 is a decimal that is shown in any case, a # one shown where the value has it: 2 and 4
    // give #,##0.00##. A maxDecimals of 0 leaves out the decimal point as well.
    const QString number = QStringLiteral("#,##0") +
                           (maxDecimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('0')) +
                                                  QString(qMax(0, maxDecimals - decimals), QLatin1Char('#'))
                                            : QString());
    QString positive = number;
    if (!sign.isEmpty()) {
        const QString symbol = QStringLiteral("[$") + sign + QLatin1Char(']');
        const bool symbolFirst = loc.toCurrencyString(1.0).startsWith(sign);
        positive = symbolFirst ? symbol + number : number + QLatin1Char(' ') + symbol;
    }
    return positive + QStringLiteral(";-") + positive;
}

QString spreadsheetLocale() {
    const QLocale loc;
    return loc.language() == QLocale::C ? QStringLiteral("en_US") : loc.name();
}

QString exampleAmount() {
    return QLocale().toString(0.12, 'f', 2);
}

} // namespace TextRules
