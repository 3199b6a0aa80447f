#pragma once

#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/Unit.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The job loaded in the workspace's job frame: its stored fields as read, corrected or timed, with the
// clock that times it. The frame shows it and works on it; nothing is read back from what is shown.
struct Job {
    qlonglong id = 0;
    // The row's version when it was read (RowVersion::read): a save or a delete goes through only
    // while the row still has it. Empty on the local files.
    QString version;
    QDate date;
    QString reference;
    qlonglong typeId = 0;
    QString client;
    QString type;
    Unit unit = Unit::None;
    long charLine = 0;
    // The type's billing increment in minutes, for Hourly jobs.
    int increment = 1;
    // How the type counts a document (DocumentCount::Rule), and the document the characters were
    // last counted from (its file name; empty when they were typed).
    int countRule = 0;
    QString countedFile;
    // The SHA-256 (hex) of the document as counted, beside countedFile.
    QString countedSha;
    // The invoice (not cancelled) that holds the job: then it is kept as billed. Empty when none does.
    QString invoiceNumber;
    // For a typist on the agency's server, a job the owner approved: "Approved by olga on 2/15/2026".
    QString approvedText;
    bool locked() const { return !invoiceNumber.isEmpty() || !approvedText.isEmpty(); }
    // The counted document had tracked changes, and was counted with all of them accepted.
    bool countedChangesAccepted = false;
    std::optional<qint64> characters;
    // The quantity billed at the rate: lines for a Line job, 1 for a Report, the typed quantity of a Misc
    // job. An Hourly job bills its billed minutes instead.
    std::optional<qint64> lines;
    std::optional<Currency> rate;
    // Invalid while the job has no start.
    QDateTime start;
    QString submitted = QStringLiteral(".");
    // When the job came in (for a job from before received times, its date at its start), when it is
    // due (invalid: no due time) and whether it is STAT.
    QDateTime received;
    QDateTime due;
    bool stat = false;

    // The length as stored: "m:s", "h:m:s" or their zero-padded forms; empty while the job has none.
    QString storedLength;
    // The time worked: the clock starts at the stored length and is the job's length from then on.
    JobClock clock;

    // Shown when a second job would be loaded while one is.
    static QString oneAtATimeMessage() { return QStringLiteral("Only one job may run at a time."); }

    bool byLine() const { return unit == Unit::Line; }
    bool byReport() const { return unit == Unit::Report; }
    bool byHour() const { return unit == Unit::Hourly; }
    bool byQuantity() const { return unit == Unit::Misc; }

    // What an Hourly job bills: its length (the clock's total) rounded up to the type's increment.
    long billedMinutes() const;

    // The job's amount from its figures: the quantity (lines, 1, the typed quantity) times the rate, or
    // for an Hourly job the billed minutes at the hourly rate; none without a rate or a quantity.
    std::optional<Currency> total() const;
    // The time worked in whole seconds, running or not.
    int totalSeconds() const { return clock.totalSeconds(); }
    // The length to store: the clock's total as "m:s", or "h:m:s" from the first hour; the stored text
    // unchanged while the clock has none (a job never timed whose stored length is no length).
    QString lengthText() const;
    // The clock stands at the stored length, when it is one.
    void startClockAtStoredLength();
    // The stored length in seconds, 0 without one: what a Reset would lose.
    int storedSeconds() const;
    // Whether the stored fields (not the clock) are those of the other value.
    bool sameFields(const Job& other) const;
};
