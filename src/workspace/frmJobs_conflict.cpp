// Saving a job that was changed elsewhere since it was loaded: the other's changes shown field by field,
// and Keep both, which saves what was changed here over the row as it is now and keeps the rest.
#include "workspace/frmJobs.h"

#include "domain/Amounts.h"
#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/JobFigures.h"
#include "domain/RowMerge.h"
#include "domain/TextRules.h"
#include "platform/MessageBox.h"
#include "storage/Database.h"
#include "storage/RowVersion.h"
#include "storage/modMain.h"

#include <QDateTime>

using platform::MessageBox;

namespace {

const char* const kSavedColumns[] = {
    "jobdate",     "jobacctid", "jobtypeid",   "jobreference", "jobstart",     "jobchar",
    "joblines",    "joblength", "jobuploaded", "jobminutes",   "jobcountfile", "jobcountsha",
    "jobreceived", "jobdue",    "jobstat",     "jobfinished",  "jobrate"};

} // namespace

// The frame's captions of the columns a user changes; the client follows the type, the billed minutes
// the length, and the finishing time is kept once set.
const char* frmJobs::savedCaption(int column) {
    switch (column) {
    case frmJobs::SavedDate:
        return "Date";
    case frmJobs::SavedType:
        return "Account/Type";
    case frmJobs::SavedReference:
        return "Job Reference ID";
    case frmJobs::SavedStart:
        return "Time Started";
    case frmJobs::SavedCharacters:
        return "Characters";
    case frmJobs::SavedLines:
        return "Lines";
    case frmJobs::SavedLength:
        return "Job Length";
    case frmJobs::SavedSubmitted:
        return "Submitted";
    case frmJobs::SavedReceived:
        return "Received";
    case frmJobs::SavedDue:
        return "Due";
    case frmJobs::SavedStat:
        return "STAT";
    case frmJobs::SavedRate:
        return "Rate";
    default:
        return nullptr;
    }
}

bool frmJobs::readSavedRow(qlonglong id, QVariantList* row, QString* changedBy, DbError* err) {
    row->clear();
    // The rate as the frame reads it: a job saved before rates were kept bills its type's.
    QStringList columns;
    for (const char* c : kSavedColumns)
        columns << (QLatin1String(c) == QLatin1String("jobrate")
                        ? Amounts::jobRateSql()
                        : QStringLiteral("jobs.") + QLatin1String(c));
    const bool server = Connection::isServerConnectionString(modMain::sDBConn);
    // Who changed the row last is kept on the server only.
    if (changedBy && server)
        columns << QStringLiteral("jobs.jobchangedby");
    Recordset rs;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select %1 from jobs left join accttype on accttype.id=jobs.jobtypeid "
                                "where jobs.id=?")
                     .arg(columns.join(QLatin1Char(','))),
                 {id}, err))
        return false;
    if (rs.Eof())
        return true;
    for (int i = 0; i < SavedColumnCount; ++i)
        row->append(rs.Fields(i));
    if (changedBy)
        *changedBy = server ? rs.Fields(SavedColumnCount).toString() : QString();
    return true;
}

QString frmJobs::savedText(int column, const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("..");
    switch (column) {
    case SavedDate:
        return TextRules::dateText(v.toDate());
    case SavedType: {
        Recordset rs;
        DbError err;
        if (rs.Open(modMain::sDBConn, QStringLiteral("select accttype from accttype where id=?"),
                    {v.toLongLong()}, &err) &&
            !rs.Eof())
            return rs.Fields(0).toString();
        return v.toString();
    }
    case SavedStart:
    case SavedReceived:
    case SavedDue:
        return TextRules::dateTimeTextAmPm(v.toDateTime());
    case SavedLength: {
        const QString shown = JobClock::shownLength(v.toString());
        return shown.isEmpty() ? QStringLiteral("..") : shown;
    }
    case SavedStat:
        return v.toInt() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case SavedRate:
        return v.userType() == qMetaTypeId<Currency>() ? JobFigures::rateText(v.value<Currency>())
                                                       : v.toString();
    default:
        return v.toString();
    }
}

bool frmJobs::keepBoth(QVariantList* values, QVariantList* base, QString* version) {
    QVariantList theirs;
    QString changedBy;
    QString nowVersion;
    DbError err;
    // The version before the row: a change in between makes the next save ask again.
    if (!RowVersion::read(modMain::sDBConn, QStringLiteral("jobs"), m_job.id, &nowVersion, &err) ||
        !readSavedRow(m_job.id, &theirs, &changedBy, &err)) {
        modMain::ErrorReport(err, QStringLiteral("cmdSave_Click"), QStringLiteral("frmJobs"));
        return false;
    }
    if (theirs.isEmpty()) {
        // No row to go to: the job stays loaded, so that what was typed and timed can still be read off
        // it before it is closed.
        MessageBox::show(QStringLiteral("This job was deleted elsewhere since you opened it, so it "
                                        "cannot be saved."),
                         MessageBox::Ok, MessageBox::Exclamation);
        return false;
    }
    const bool baseKnown = base->size() == SavedColumnCount;
    const auto field = [&](int c) {
        return RowMerge::Field{baseKnown ? base->at(c) : QVariant(), values->at(c), theirs.at(c), baseKnown};
    };
    const QString by = changedBy.isEmpty() ? QString() : QStringLiteral(" by ") + changedBy;
    QStringList changes;
    for (int c = 0; c < SavedColumnCount; ++c) {
        const RowMerge::Field f = field(c);
        if (savedCaption(c) && RowMerge::changedElsewhere(f))
            changes << QStringLiteral("%1: %2 \u2192 %3%4")
                           .arg(QLatin1String(savedCaption(c)), savedText(c, baseKnown ? f.base : f.mine),
                                savedText(c, f.theirs), by);
    }
    if (!changes.isEmpty()) {
        const int choice = MessageBox::ask(
            QStringLiteral("This job was changed elsewhere since you opened it:\r\n") +
                changes.join(QStringLiteral("\r\n")) +
                QStringLiteral("\r\n\r\nKeep both saves what you changed here and keeps the other changes; "
                               "Reload shows the job as it is stored now, without what you did here; Cancel "
                               "keeps the job as it is here, unsaved."),
            {QStringLiteral("Keep both"), QStringLiteral("Reload"), QStringLiteral("Cancel")}, 0);
        if (choice == 2)
            return false;
        if (choice == 1) {
            reloadJob(theirs.at(SavedReference).toString(), long(theirs.at(SavedType).toLongLong()),
                      theirs.at(SavedDate).toDate());
            return false;
        }
    }
    QVariantList merged = *values;
    for (int c = 0; c < SavedColumnCount; ++c) {
        const RowMerge::Field f = field(c);
        if (!savedCaption(c))
            continue;
        if (RowMerge::bothChanged(f)) {
            const int kept = MessageBox::ask(
                QStringLiteral("%1 was changed both here and elsewhere%2. Which do you keep?\r\n\r\nYours: "
                               "%3\r\nTheirs: %4")
                    .arg(QLatin1String(savedCaption(c)), by, savedText(c, f.mine), savedText(c, f.theirs)),
                {QStringLiteral("Keep mine"), QStringLiteral("Keep theirs")}, 0);
            merged[c] = kept == 1 ? f.theirs : f.mine;
        } else {
            merged[c] = RowMerge::merged(f);
        }
    }
    // The billed minutes go with the length they were billed from, the counted document with the
    // count, the client with the type.
    if (!RowMerge::same(merged.at(SavedLength), values->at(SavedLength)))
        merged[SavedMinutes] = theirs.at(SavedMinutes);
    if (!RowMerge::same(merged.at(SavedCharacters), values->at(SavedCharacters))) {
        merged[SavedCountFile] = theirs.at(SavedCountFile);
        merged[SavedCountSha] = theirs.at(SavedCountSha);
    }
    if (!RowMerge::same(merged.at(SavedType), values->at(SavedType))) {
        merged[SavedClient] = theirs.at(SavedClient);
        if (!RowMerge::same(merged.at(SavedRate), theirs.at(SavedRate)) &&
            RowMerge::same(merged.at(SavedRate), values->at(SavedRate)))
            merged[SavedRate] = theirs.at(SavedRate);
    }
    *values = merged;
    *base = theirs;
    *version = nowVersion;
    m_job.version = nowVersion;
    return true;
}
