#include "core/Job.h"

#include "core/Amounts.h"

#include <QStringList>

qint64 Job::lengthSeconds() const {
    if (clockUsed)
        return clockSeconds;
    // "m:s" or "h:m:s", with or without leading zeros.
    const QStringList parts = length.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return 0;
    qint64 seconds = 0;
    for (const QString& p : parts) {
        bool ok = false;
        const qint64 n = p.trimmed().isEmpty() ? 0 : p.trimmed().toLongLong(&ok);
        if (!ok && !p.trimmed().isEmpty())
            return 0;
        seconds = seconds * 60 + n;
    }
    return seconds;
}

long Job::billedMinutes() const {
    return Amounts::billedMinutes(lengthSeconds(), increment);
}

std::optional<Currency> Job::total() const {
    if (!rate)
        return std::nullopt;
    if (byReport())
        return *rate;
    if (byHour()) {
        // Exact: the product in ten-thousandths, divided by 60 with halves away from zero.
        const qint64 units = rate->units * billedMinutes();
        return Currency::fromUnits((units >= 0 ? units + 30 : units - 30) / 60);
    }
    if ((byLine() || byQuantity()) && lines)
        return *rate * *lines;
    return std::nullopt;
}

QString Job::clockLength() const {
    const int hr = clockSeconds / 3600;
    const int min = clockSeconds / 60 % 60;
    const int sec = clockSeconds % 60;
    QString length = QString::number(min) + QLatin1Char(':') + QString::number(sec);
    if (hr != 0)
        length = QString::number(hr) + QLatin1Char(':') + length;
    return length;
}
