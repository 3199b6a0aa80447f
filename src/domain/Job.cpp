/*
 * Derives a job's billed time, amount and length text from its stored fields and its clock,
 * leaving the arithmetic to Amounts and the length format to JobClock.
 */
#include "domain/Job.h"

#include "domain/Amounts.h"

long Job::billedMinutes() const {
    return Amounts::billedMinutes(totalSeconds(), increment);
}

std::optional<Currency> Job::total() const {
    return Amounts::amount(unit, rate, byReport() ? std::optional<qint64>(1) : lines, billedMinutes());
}

QString Job::lengthText() const {
    return clock.hasLength() ? JobClock::lengthText(totalSeconds()) : storedLength;
}

// A stored text that is no length leaves the clock untouched, so lengthText can still hand that
// text back unchanged.
void Job::startClockAtStoredLength() {
    int seconds = 0;
    if (JobClock::parseLength(storedLength, &seconds))
        clock.setLength(seconds);
}

int Job::storedSeconds() const {
    int seconds = 0;
    return JobClock::parseLength(storedLength, &seconds) ? seconds : 0;
}

// Lengths are compared as text: "00:45:02" and "45:2" differ here although they are the same time.
bool Job::sameFields(const Job& o) const {
    return id == o.id && date == o.date && reference == o.reference && typeId == o.typeId &&
           characters == o.characters && lines == o.lines && start == o.start &&
           storedLength == o.storedLength && submitted == o.submitted && received == o.received &&
           due == o.due && stat == o.stat;
}
