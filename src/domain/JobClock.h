#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

// The clock that times a job: a starting length (the job's stored one) plus the intervals it ran,
// each measured on platform::Clock::elapsedMs, which neither jumps with the wall clock nor misses a
// frozen or busy program. Nothing here counts ticks: the display asks for the total when it redraws.
//
// Time the user was away (no input for the idle limit, or the machine asleep) is not counted while it
// passes: the clock pauses itself where the absence began (the last input), and once the user is back
// the absence is kept or dropped (settleAway). Time the machine was asleep is never kept: nobody works
// on a sleeping machine. The desktop's idle time runs on the awake clock (it stands while the machine
// sleeps), so the return is measured on that clock too.
class JobClock {
public:
    // Idle until the clock is first used.
    enum class State { Idle, Stop, Run, Pause, Reset };

    struct Interval {
        QDateTime wallStart;
        qint64 startMs = 0;
        qint64 endMs = 0;
        qint64 ms() const { return endMs - startMs; }
    };

    // What a look at the desktop (watch) found.
    enum class Watch { Nothing, WentAway, CameBack };

    State state() const { return m_state; }
    bool running() const { return m_state == State::Run; }

    // Stands the clock at a length, as stored or corrected; a running clock runs on from it.
    void setLength(int seconds);
    // The clock as journaled: at the total, paused.
    void restorePaused(qint64 totalMs);
    // Whether the clock holds a length for the job: one was stored or set, or the clock was used.
    bool hasLength() const { return m_hasLength; }
    // The length the clock started from (the job's stored one), 0 without one.
    int startingSeconds() const { return int(m_baseMs / 1000); }

    // The buttons: Start runs, or pauses a running clock; Stop stops a running one; Reset stands it
    // at zero.
    void startOrPause();
    void stop();
    void reset();
    // Closing the job: the clock stands at zero, stopped.
    void clear();

    qint64 totalMs() const;
    int totalSeconds() const { return int(totalMs() / 1000); }
    // How long the clock has run since it was last started or came back from an absence.
    qint64 runMs() const;
    const QVector<Interval>& intervals() const { return m_intervals; }
    // When the running interval began on the wall clock; invalid while the clock stands.
    QDateTime runWallStart() const { return m_runFrom >= 0 ? m_runWallStart : QDateTime(); }

    // Looks for an absence, on every tick: a suspend since the last look, or no input for idleLimitMs
    // (0: not looked for); idleMs is the desktop's idle time, -1 when it does not tell. While the user
    // is away, it looks for the return.
    Watch watch(qint64 idleMs, qint64 idleLimitMs);
    bool away() const { return m_awayFrom >= 0; }
    // The user is back now, whatever the desktop says (a button was pressed).
    void comeBack();
    // How long the user was away (so far, while not back), the sleep included, and how much of that the
    // machine was asleep.
    qint64 awayMs() const;
    qint64 asleepMs() const { return away() ? m_asleepMs : 0; }
    // The answer to the absence: its awake time is added to the clock or dropped; the clock then runs
    // from the moment the user came back, or stands paused.
    void settleAway(bool keep, bool runOn);

    // A length in the stored forms: "m:s" or "h:m:s", with or without leading zeros ("45:2",
    // "00:45:02"). False for anything else ("..", empty, "45").
    static bool parseLength(const QString& text, int* seconds);
    // The stored form: "m:s", or "h:m:s" from the first hour, without leading zeros.
    static QString lengthText(int seconds);
    // The shown form: "h:mm:ss".
    static QString clockText(int seconds);
    // A stored length as it is shown (clockText: "1:5:3" is "1:05:03"); a text that is no length as it
    // is.
    static QString shownLength(const QString& stored);

private:
    void beginRun(qint64 atMs);
    void endRun(qint64 atMs);

    State m_state = State::Idle;
    bool m_hasLength = false;
    qint64 m_baseMs = 0;
    QVector<Interval> m_intervals;
    // The running interval's start, -1 while the clock stands.
    qint64 m_runFrom = -1;
    QDateTime m_runWallStart;
    // The last look at the clocks, to see a suspend between two looks.
    qint64 m_lookElapsed = -1;
    qint64 m_lookAwake = -1;
    // An absence: since when (-1: none) and when the user came back (-1: not yet); since when on the
    // awake clock, and how long the machine slept meanwhile.
    qint64 m_awayFrom = -1;
    qint64 m_backAt = -1;
    qint64 m_awayFromAwake = -1;
    qint64 m_asleepMs = 0;
};
