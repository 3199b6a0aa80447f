#include "domain/JobClock.h"

#include "platform/Clock.h"

#include <QRegularExpression>

using platform::Clock;

namespace {
// A suspend shorter than this is the jitter between the two clocks, not an absence.
constexpr qint64 kSuspendMs = 1000;
// Input less than this after an absence began is the same moment, as the desktop and we measure it.
constexpr qint64 kReturnMs = 1000;
} // namespace

void JobClock::setLength(int seconds) {
    const bool wasRunning = running();
    if (wasRunning)
        endRun(Clock::elapsedMs());
    m_intervals.clear();
    m_baseMs = qint64(qMax(0, seconds)) * 1000;
    m_hasLength = true;
    if (wasRunning)
        beginRun(Clock::elapsedMs());
}

void JobClock::restorePaused(qint64 totalMs) {
    *this = JobClock();
    m_baseMs = qMax<qint64>(0, totalMs);
    m_hasLength = true;
    m_state = State::Pause;
}

void JobClock::beginRun(qint64 atMs) {
    m_runFrom = atMs;
    m_runWallStart = Clock::now().addMSecs(atMs - Clock::elapsedMs());
    m_lookElapsed = Clock::elapsedMs();
    m_lookAwake = Clock::awakeMs();
    m_state = State::Run;
    m_hasLength = true;
}

void JobClock::endRun(qint64 atMs) {
    if (m_runFrom < 0)
        return;
    if (atMs > m_runFrom)
        m_intervals.append({m_runWallStart, m_runFrom, atMs});
    m_runFrom = -1;
}

void JobClock::startOrPause() {
    // An absence is answered first (settleAway), which starts the clock again.
    if (away())
        return;
    if (running()) {
        endRun(Clock::elapsedMs());
        m_state = State::Pause;
    } else {
        beginRun(Clock::elapsedMs());
    }
}

void JobClock::stop() {
    if (!running())
        return;
    endRun(Clock::elapsedMs());
    m_state = State::Stop;
}

void JobClock::reset() {
    m_runFrom = -1;
    m_intervals.clear();
    m_baseMs = 0;
    m_awayFrom = m_backAt = m_awayFromAwake = -1;
    m_asleepMs = 0;
    m_hasLength = true;
    m_state = State::Reset;
}

void JobClock::clear() {
    *this = JobClock();
    m_state = State::Stop;
}

qint64 JobClock::totalMs() const {
    qint64 ms = m_baseMs;
    for (const Interval& i : m_intervals)
        ms += i.ms();
    if (m_runFrom >= 0)
        ms += qMax<qint64>(0, Clock::elapsedMs() - m_runFrom);
    return ms;
}

qint64 JobClock::runMs() const {
    return m_runFrom >= 0 ? Clock::elapsedMs() - m_runFrom : 0;
}

JobClock::Watch JobClock::watch(qint64 idleMs, qint64 idleLimitMs) {
    const qint64 elapsed = Clock::elapsedMs();
    const qint64 awake = Clock::awakeMs();
    // The machine slept between the looks for this long. Where in between is not known: the sleep is
    // taken to begin at the last look, which bills at most a tick less than was worked.
    const qint64 slept = m_lookElapsed < 0 ? 0 : (elapsed - m_lookElapsed) - (awake - m_lookAwake);
    const bool suspended = slept >= kSuspendMs;
    const qint64 sinceWaking = suspended ? awake - m_lookAwake : 0;
    Watch seen = Watch::Nothing;
    if (running()) {
        qint64 from = -1;
        if (suspended) {
            // Away from the last input before the sleep, when the desktop tells of one; else from the
            // sleep. The idle time does not count the sleep.
            from = idleMs >= sinceWaking ? qMin(m_lookElapsed, elapsed - slept - idleMs) : m_lookElapsed;
        } else if (idleLimitMs > 0 && idleMs >= idleLimitMs) {
            from = elapsed - idleMs;
        }
        if (from >= 0) {
            from = qBound(m_runFrom, from, elapsed);
            endRun(from);
            m_state = State::Pause;
            m_awayFrom = from;
            m_backAt = -1;
            // The same moment on the awake clock, where the sleep that came after it did not pass.
            m_awayFromAwake = awake - (elapsed - from) + (suspended ? slept : 0);
            m_asleepMs = suspended ? slept : 0;
            seen = Watch::WentAway;
        }
    } else if (away() && m_backAt < 0 && suspended) {
        m_asleepMs += slept;
    }
    m_lookElapsed = elapsed;
    m_lookAwake = awake;
    if (away() && m_backAt < 0) {
        // The last input on the awake clock, as the desktop's idle time counts; without an idle time to go
        // by, the user is back as soon as the program runs again.
        if (idleMs < 0 ? elapsed > m_awayFrom : (awake - idleMs) - m_awayFromAwake >= kReturnMs) {
            m_backAt = idleMs < 0 ? elapsed : qMax(elapsed - idleMs, m_awayFrom);
            seen = Watch::CameBack;
        }
    }
    return seen;
}

void JobClock::comeBack() {
    if (away() && m_backAt < 0)
        m_backAt = Clock::elapsedMs();
}

qint64 JobClock::awayMs() const {
    if (!away())
        return 0;
    return (m_backAt >= 0 ? m_backAt : Clock::elapsedMs()) - m_awayFrom;
}

void JobClock::settleAway(bool keep, bool runOn) {
    if (!away())
        return;
    comeBack();
    const qint64 from = m_awayFrom;
    const qint64 back = m_backAt;
    // The time asleep is never kept: what is kept is the awake part, from the absence's start.
    const qint64 kept = back - from - m_asleepMs;
    m_awayFrom = m_backAt = m_awayFromAwake = -1;
    m_asleepMs = 0;
    if (keep && kept > 0)
        m_intervals.append({Clock::now().addMSecs(from - Clock::elapsedMs()), from, from + kept});
    if (runOn)
        beginRun(back);
}

bool JobClock::parseLength(const QString& text, int* seconds) {
    static const QRegularExpression re(QStringLiteral("^\\s*(?:(\\d{1,6}):)?(\\d{1,2}):(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).toInt();
    // Minutes past 59 only in the form without hours (75:30).
    if ((min > 59 && m.hasCaptured(1)) || sec > 59)
        return false;
    *seconds = m.captured(1).toInt() * 3600 + min * 60 + sec;
    return true;
}

QString JobClock::lengthText(int seconds) {
    const int hr = seconds / 3600;
    QString length = QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60);
    if (hr != 0)
        length = QString::number(hr) + QLatin1Char(':') + length;
    return length;
}

QString JobClock::clockText(int seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString JobClock::shownLength(const QString& stored) {
    int seconds = 0;
    return parseLength(stored, &seconds) ? clockText(seconds) : stored;
}
