#include "core/Job.h"

std::optional<Currency> Job::total() const {
    if (!rate)
        return std::nullopt;
    if (byReport())
        return *rate;
    if (byLine() && lines)
        return *rate * *lines;
    return std::nullopt;
}

QString Job::lengthText() const {
    return clock.hasLength() ? JobClock::lengthText(totalSeconds()) : storedLength;
}

void Job::startClockAtStoredLength() {
    int seconds = 0;
    if (JobClock::parseLength(storedLength, &seconds))
        clock.setLength(seconds);
}

int Job::storedSeconds() const {
    int seconds = 0;
    return JobClock::parseLength(storedLength, &seconds) ? seconds : 0;
}
