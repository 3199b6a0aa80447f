#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The job loaded in the workspace's job frame: its stored fields as read, corrected or timed, with the
// clock that times it. The frame shows it and works on it; nothing is read back from what is shown.
struct Job {
    // Idle until the clock is first used in the frame.
    enum class ClockState { Idle, Stop, Run, Pause, Reset };

    qlonglong id = 0;
    QDate date;
    QString reference;
    qlonglong typeId = 0;
    QString client;
    QString type;
    QString unit;
    long charLine = 0;
    std::optional<qint64> characters;
    std::optional<qint64> lines;
    std::optional<Currency> rate;
    // Invalid while the job has no start.
    QDateTime start;
    // The start as read from the database is shown to the minute; one set here is shown in full.
    bool startSetHere = false;
    // The length in its stored form ("m:s" or "h:m:s"); empty while the job has none.
    QString length;
    QString submitted = QStringLiteral(".");

    // The clock: seconds counted, its state, when it was first started in this frame, and whether Start
    // or Reset was pressed while this job was loaded (only then is its count the job's length).
    int clockSeconds = 0;
    ClockState clock = ClockState::Idle;
    QDateTime clockStarted;
    bool clockUsed = false;

    // Shown when a second job would be loaded while one is.
    static QString oneAtATimeMessage() { return QStringLiteral("Only one job may run at a time."); }

    bool byLine() const { return unit == QLatin1String("Line"); }
    bool byReport() const { return unit == QLatin1String("Report"); }

    // The job's amount from its figures: lines times the rate for a Line job, the rate for a Report;
    // none without a rate or, for a Line job, without lines.
    std::optional<Currency> total() const;
    // The clock's count as the stored length: "m:s", or "h:m:s" from the first hour.
    QString clockLength() const;
    // Whether the stored fields (not the clock) are those of the other value.
    bool sameFields(const Job& other) const;
};
