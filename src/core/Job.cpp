/*
 * Works out a loaded job's amount and clock text, and compares its stored fields.
 */
#include "core/Job.h"

std::optional<Currency> Job::total() const {
    if (!rate)
        return std::nullopt;
    if (byReport())
        return *rate;
    // Tests that lines are present, not that they are above zero: 0 lines give a zero amount.
    if (byLine() && lines)
        return *rate * *lines;
    return std::nullopt;
}

QString Job::clockLength() const {
    // 3725 seconds give "1:2:5" and 59 give "0:59"; no part is padded with zeros.
    const int hr = clockSeconds / 3600;
    const int min = clockSeconds / 60 % 60;
    const int sec = clockSeconds % 60;
    QString length = QString::number(min) + QLatin1Char(':') + QString::number(sec);
    if (hr != 0)
        length = QString::number(hr) + QLatin1Char(':') + length;
    return length;
}

bool Job::sameFields(const Job& o) const {
    return id == o.id && date == o.date && reference == o.reference && typeId == o.typeId &&
           characters == o.characters && lines == o.lines && start == o.start && length == o.length &&
           submitted == o.submitted;
}
