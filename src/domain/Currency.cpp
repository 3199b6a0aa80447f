/*
 * Converts money between text, doubles and whole ten-thousandths, working on digits and integers
 * wherever text is involved so that no binary fraction creeps in.
 */
#include "domain/Currency.h"

#include <QRegularExpression>
#include <cmath>

Currency Currency::fromDouble(double v) {
    return Currency{qint64(std::llround(v * Scale))};
}

bool Currency::parse(const QString& text, Currency* out) {
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    const QString whole = m.captured(2);
    QString frac = m.captured(3);
    // Fourteen digits times 10000 stay below 10^18, well inside qint64.
    if (whole.size() > 14)
        return false;
    // More than four decimals: round the fifth away from zero, as the money columns keep four.
    bool roundUp = false;
    if (frac.size() > 4) {
        roundUp = frac.at(4) >= QLatin1Char('5');
        frac.truncate(4);
    }
    while (frac.size() < 4)
        frac.append(QLatin1Char('0'));
    // The rounding unit carries by itself: 0.99999 gives 9999 + 1 = 10000 units, which is 1. The
    // sign comes last, so -1.23456 becomes -12346 units, away from zero.
    qint64 u = whole.toLongLong() * Scale + frac.toLongLong() + (roundUp ? 1 : 0);
    if (m.captured(1) == QLatin1String("-"))
        u = -u;
    if (out)
        out->units = u;
    return true;
}

QString Currency::toPlainString() const {
    const qint64 a = units < 0 ? -units : units;
    QString s = QString::number(a / Scale);
    qint64 frac = a % Scale;
    if (frac) {
        // Padding to four digits keeps the leading zeros: 10500 units give 0500, then 05, so 1.05.
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return units < 0 ? QLatin1Char('-') + s : s;
}
