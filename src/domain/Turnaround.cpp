/*
 * Works out due times, lateness and report figures for jobs; nothing here reads the clock, so
 * callers pass the current time. Typed text comes in through parseHours() and readTimes(), and
 * dueTime() turns a received time and hours into a due time. state() and warnNow() judge an open
 * job, while finishOf() supplies the finish that isLate() and Summary::add() compare with the due
 * time. An invalid QDateTime stands for no time, and a job without a due time is neither late nor
 * judged.
 */
#include "domain/Turnaround.h"

#include "domain/TextRules.h"

namespace Turnaround {

namespace {

bool weekend(const QDate& d) {
    return d.dayOfWeek() >= Qt::Saturday;
}

QDateTime nextMonday(const QDate& d) {
    // Saturday (6) moves on by 2 days and Sunday (7) by 1. A Monday goes to the following Monday,
    // not to itself.
    return d.addDays(Qt::Monday + 7 - d.dayOfWeek()).startOfDay();
}

constexpr qint64 kDueSoonSeconds = 60 * 60;
// hoursRefusal() spells this limit out in its text, so the two have to change together.
constexpr qint64 kMaxHours = 8760;

} // namespace

std::optional<int> hoursFor(std::optional<int> typeHours, std::optional<int> clientHours) {
    // Tests for presence, not size: a type with 0 hours wins over a client with 24.
    return typeHours ? typeHours : clientHours;
}

bool parseHours(const QString& text, std::optional<int>* out) {
    if (text.trimmed().isEmpty()) {
        *out = std::nullopt;
        return true;
    }
    qint64 hours = 0;
    if (!TextRules::parseWhole(text, &hours) || hours > kMaxHours)
        return false;
    *out = int(hours);
    return true;
}

QString hoursBoxText(const std::optional<int>& hours) {
    return hours ? QString::number(*hours) : QString();
}

QString hoursRefusal() {
    return QStringLiteral("Please enter the turnaround as whole hours from 0 to 8,760, or leave it blank.");
}

TypedTimes readTimes(const QString& received, const QString& due, bool receivedNeeded) {
    TypedTimes t;
    if ((receivedNeeded || !received.trimmed().isEmpty()) &&
        !TextRules::parseDateTime(received, &t.received)) {
        t.refusal = QStringLiteral("Please enter the received time as month/day/year and a time, for example "
                                   "8/15/2004 9:30 AM.");
        return t;
    }
    // Set before the due time is checked, so it is true even when nothing is refused; it has a
    // meaning just when refusal is not empty.
    t.dueAtFault = true;
    if (!due.trimmed().isEmpty() && !TextRules::parseDateTime(due, &t.due))
        t.refusal = QStringLiteral("Please enter the due time as month/day/year and a time, for example "
                                   "8/16/2004 9:30 AM, or leave it blank.");
    else if (t.due.isValid() && t.received.isValid() && t.due < t.received)
        t.refusal = QStringLiteral("The due time is before the received time.");
    return t;
}

QDateTime dueTime(const QDateTime& received, int hours, bool countWeekends) {
    if (!received.isValid() || hours < 0)
        return QDateTime();
    if (countWeekends)
        return received.addSecs(qint64(hours) * 3600);
    QDateTime at = weekend(received.date()) ? nextMonday(received.date()) : received;
    qint64 left = qint64(hours) * 3600;
    for (;;) {
        // The weekdays' hours end at the coming Saturday 00:00; a due time exactly there would fall
        // on the Saturday, so it goes on to Monday too.
        const QDateTime saturday = at.date().addDays(Qt::Saturday - at.date().dayOfWeek()).startOfDay();
        // Friday 15:00 with 24 hours: 9 fit before Saturday, 15 are left, and from Monday 00:00
        // they end at 15:00. A round from Monday offers about 120 hours, so what is left shrinks
        // each time and the loop ends.
        const qint64 room = at.secsTo(saturday);
        if (left < room)
            return at.addSecs(left);
        left -= room;
        at = nextMonday(saturday.date());
    }
}

QDateTime receivedOf(const QDateTime& stored, const QDate& date, const QDateTime& start) {
    if (stored.isValid())
        return stored;
    if (!date.isValid())
        return start;
    // Takes just the clock time from the start; its date gives way to the job's own.
    return start.isValid() ? QDateTime(date, start.time()) : date.startOfDay();
}

State state(const QDateTime& due, bool finished, const QDateTime& now) {
    if (finished || !due.isValid())
        return State::None;
    const qint64 left = now.secsTo(due);
    if (left < 0)
        return State::Overdue;
    // Due exactly now or in exactly 3600 seconds is due soon; in 3601 seconds it is not yet.
    return left <= kDueSoonSeconds ? State::DueSoon : State::None;
}

QString stateText(State s) {
    switch (s) {
    case State::Overdue:
        return QStringLiteral("Overdue");
    case State::DueSoon:
        return QStringLiteral("Due soon");
    case State::None:
        break;
    }
    return QString();
}

bool warnNow(const QDateTime& due, const QDateTime& now, int minutesBefore) {
    // Keeps no record of warnings given, so showing one per job is up to the caller. Due at 10:00
    // with 15 minutes, it holds from 9:45 and stops at 10:00.
    return due.isValid() && now < due && now.secsTo(due) <= qint64(minutesBefore) * 60;
}

Finish finishOf(const QString& submittedStamp, const QDateTime& savedWithLines) {
    QDateTime at;
    if (TextRules::parseDateTime(submittedStamp, &at))
        return {at, FinishedBy::Submitted};
    if (savedWithLines.isValid())
        return {savedWithLines, FinishedBy::Saved};
    return {};
}

QString finishedByText(FinishedBy by) {
    switch (by) {
    case FinishedBy::Submitted:
        return QStringLiteral("Submitted");
    case FinishedBy::Saved:
        return QStringLiteral("Saved");
    case FinishedBy::None:
        break;
    }
    return QString();
}

bool isLate(const JobTimes& job, const QDateTime& now) {
    if (!job.due.isValid())
        return false;
    return job.finish.at.isValid() ? job.finish.at > job.due : now > job.due;
}

void Summary::add(const JobTimes& job, const QDateTime& now) {
    ++jobs;
    if (job.finish.at.isValid() && job.received.isValid()) {
        // A finish before the received time counts as 0 seconds, so it cannot pull the total down.
        // A finished job with no received time is left out of this count yet can still be judged
        // below.
        const qint64 took = qMax<qint64>(0, job.received.secsTo(job.finish.at));
        ++finished;
        totalSeconds += took;
        longestSeconds = qMax(longestSeconds, took);
    }
    // An open job before its due time could still go either way and is not judged; an open job
    // past it is judged, and late.
    if (job.due.isValid() && (job.finish.at.isValid() || now > job.due)) {
        ++judged;
        if (!isLate(job, now))
            ++onTime;
    }
}

std::optional<qint64> Summary::averageSeconds() const {
    if (finished == 0)
        return std::nullopt;
    // Halves to the next second.
    return (totalSeconds + finished / 2) / finished;
}

std::optional<double> Summary::onTimeShare() const {
    if (judged == 0)
        return std::nullopt;
    return double(onTime) / judged;
}

QString timeText(const QDateTime& t) {
    if (!t.isValid())
        return QString();
    const int h12 = t.time().hour() % 12 == 0 ? 12 : t.time().hour() % 12;
    return QStringLiteral("%1 %2:%3 %4")
        .arg(TextRules::dateText(t.date()))
        .arg(h12)
        .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(t.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString hoursText(qint64 seconds) {
    // Rounds before splitting, so 3570 seconds (59.5 minutes) gives 1:00 and not 0:60.
    const qint64 minutes = (seconds + 30) / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace Turnaround
