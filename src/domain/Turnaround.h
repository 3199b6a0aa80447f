#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

// Turnaround: when a job came in, when it is due, whether it is STAT, and how late it finished. A job's
// turnaround hours come from its type, or else from its client; a client may count weekends or not.
namespace Turnaround {

// The hours a new job gets: the type's own, else the client's default; none when neither has any.
std::optional<int> hoursFor(std::optional<int> typeHours, std::optional<int> clientHours);

// Reads typed turnaround hours: blank is none, otherwise a whole number from 0 to 8,760 (a year).
// False when the text is neither.
bool parseHours(const QString& text, std::optional<int>* out);
// The hours as they are typed, blank for none.
QString hoursBoxText(const std::optional<int>& hours);
// "Please enter the turnaround as whole hours from 0 to 8,760, or leave it blank."
QString hoursRefusal();

// Typed received and due times as read: a blank due time is none, a blank received time too unless
// it is needed. On a refusal, its words, and whether the due box (or else the received box) is at
// fault; the times are then not to be used.
struct TypedTimes {
    QDateTime received;
    QDateTime due;
    QString refusal;
    bool dueAtFault = false;
};
TypedTimes readTimes(const QString& received, const QString& due, bool receivedNeeded);

// The due time of a job received at `received` with `hours` to do it. Without weekends the hours run
// on weekdays only: those that would fall on Saturday or Sunday go on from Monday 00:00 (Friday
// 15:00 + 24 h is Monday 15:00), and a job received at the weekend starts on Monday.
QDateTime dueTime(const QDateTime& received, int hours, bool countWeekends);

// The received time of a stored job: as stored, or for a job from before received times, its date at
// its start time (at midnight when it has no start).
QDateTime receivedOf(const QDateTime& stored, const QDate& date, const QDateTime& start);

// How a job not yet finished stands against its due time at `now`: past it, due within the hour,
// or neither (no due time, finished, or later).
enum class State { None, DueSoon, Overdue };
State state(const QDateTime& due, bool finished, const QDateTime& now);
// "Overdue", "Due soon", or empty.
QString stateText(State s);

// Whether the once-a-job warning is due at `now`: from `minutesBefore` the due time until it.
bool warnNow(const QDateTime& due, const QDateTime& now, int minutesBefore);

// When a job was finished and how that is known. A submitted stamp (the date and time typed when the
// jobs were stamped) is the finish when it reads as one; an unstamped job is finished when it was
// first saved with its lines (or length), the nearest the program knows of handing it over.
enum class FinishedBy { None, Submitted, Saved };
struct Finish {
    QDateTime at;
    FinishedBy by = FinishedBy::None;
};
Finish finishOf(const QString& submittedStamp, const QDateTime& savedWithLines);
// "Submitted", "Saved", or empty.
QString finishedByText(FinishedBy by);

// One job's figures for the turnaround report.
struct JobTimes {
    QDateTime received;
    QDateTime due;
    Finish finish;
};
// Late: finished after its due time, or not finished and past it at `now`.
bool isLate(const JobTimes& job, const QDateTime& now);

// A group's figures: its jobs, how many are finished, the average and the longest received-to-
// finished time over those (in seconds), and of the jobs with a due time that are finished or past
// it, how many were on time.
struct Summary {
    int jobs = 0;
    int finished = 0;
    qint64 totalSeconds = 0;
    qint64 longestSeconds = 0;
    int judged = 0;
    int onTime = 0;
    void add(const JobTimes& job, const QDateTime& now);
    // None while nothing is finished or judged.
    std::optional<qint64> averageSeconds() const;
    std::optional<double> onTimeShare() const;
};

// A received, due or finished time as shown and typed: "1/4/2027 9:00 AM" (to the minute; turnarounds
// are hours), empty for none.
QString timeText(const QDateTime& t);

// A length of time as "h:mm" (hours may pass 24: "26:30").
QString hoursText(qint64 seconds);

} // namespace Turnaround
