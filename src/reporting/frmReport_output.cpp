// FillReport: the report query's rows written into a workbook made from templates/Report.xls,
// which is then shown, printed or saved.
#include "reporting/frmReport.h"

#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/TextRules.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "reporting/TurnaroundReport.h"
#include "storage/Database.h"
#include "storage/modMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <future>

#ifdef QW_HAVE_OFFICE
#include "office/Office.h"
#include "office/Printing.h"
#include "office/Spreadsheet.h"
#endif

using platform::MessageBox;

namespace {

const QString kProcedure = QStringLiteral("FillReport");
const QString kForm = QStringLiteral("frmReport");
const QString kSheet = QStringLiteral("Report");

// What one report puts on the sheet.
struct Layout {
    bool detail = false;
    // What column A holds: the reference of each job in a detail report, the typist of each row of a
    // summary by typist; a summary by client or type leaves it empty.
    QString firstHeader;
    QString title;
    QString period1;
    QString period2;
    QStringList headers;
    // Detail reports end with a total row, the last of the rows.
    bool totalRow = false;
    int rowCount = 0;
#ifdef QW_HAVE_OFFICE
    office::ValueBlock rows; // made ready for the sheet
#endif
};

// The headers of the amount columns, and of the other columns whose cells are shown in a format of
// their own.
bool isAmountHeader(const QString& header) {
    return header == QLatin1String("Job Total") || header == QLatin1String("Total") ||
           header == QLatin1String("Total Jobs");
}
const QString kRateHeader = QStringLiteral("Rate");
const QString kHoursHeader = QStringLiteral("Billed Hours");
const QString kLengthHeader = QStringLiteral("Job Length");

// The number format of a column, written in English as the office reads it; empty for a column
// shown as it comes. Amounts have cents, rates all their decimals, billed hours two; the turnaround
// report's share of jobs on time is a percentage.
QString columnFormat(const QString& header) {
    if (isAmountHeader(header))
        return TextRules::spreadsheetMoneyFormat(2, 2);
    if (header == kRateHeader)
        return TextRules::spreadsheetMoneyFormat(2, 4);
    if (header == kHoursHeader)
        return QStringLiteral("0.00");
    if (header == QLatin1String("On time"))
        return QStringLiteral("0%");
    return QString();
}

// A detail report's last row: the number of jobs, and their amount under the amount column when the
// report has one. Summed exactly, before the values become the sheet's numbers.
QVector<QVariant> totalRow(const QVector<QVector<QVariant>>& rows, const QStringList& headers) {
    QVector<QVariant> total(headers.size() + 1);
    total[0] = QStringLiteral("Total: %1 %2").arg(rows.size()).arg(rows.size() == 1 ? "job" : "jobs");
    for (int k = 0; k < headers.size(); ++k) {
        if (headers.at(k) != QLatin1String("Job Total") && headers.at(k) != QLatin1String("Total"))
            continue;
        Currency sum;
        for (const QVector<QVariant>& row : rows) {
            const QVariant v = row.value(k + 1);
            if (v.userType() == qMetaTypeId<Currency>())
                sum += v.value<Currency>();
        }
        total[k + 1] = QVariant::fromValue(sum);
    }
    return total;
}

struct Failure {
    long number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
};

// The office writes numbers, texts and dates; money is a number to it.
QVariant sheetValue(const QVariant& v) {
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>().toDouble();
    return v;
}

// A whole number of copies from 1 to 99, as typed.
bool copiesFrom(const QString& text, int* copies) {
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,2}\\s*$"));
    if (!digits.match(text).hasMatch())
        return false;
    *copies = text.trimmed().toInt();
    return *copies >= 1;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A name beside the target that no file has yet: "name (2).xls", "name (3).xls", ...
QString freeName(const QString& target) {
    if (!QFileInfo::exists(target))
        return target;
    const QFileInfo fi(target);
    const QString stem = fi.dir().filePath(fi.completeBaseName());
    QString name;
    for (int n = 2; QFileInfo::exists(name = stem + QStringLiteral(" (%1).xls").arg(n)); ++n) {
    }
    return name;
}

// The last word of a saved report: where it is, and the folder opened on request.
void tellSaved(const QString& file) {
    if (MessageBox::show(QStringLiteral("Report saved as ") + native(file), MessageBox::OkOpenFolder) !=
        MessageBox::AnswerOpenFolder)
        return;
    const QString folder = QFileInfo(file).absolutePath();
    if (!platform::Shell::openFile(folder))
        MessageBox::show(QStringLiteral("No program on this desktop could open the folder ") +
                         native(folder) + QLatin1Char('.'));
}

#ifdef QW_HAVE_OFFICE

Failure failure(const office::Error& e) {
    return {e.number, e.description};
}

// A report written on the same month and day of an earlier year has the name today's report gets.
// That earlier file is kept under its name with its year added (and a number, should that name be
// taken too); a file of the name from this year is today's own and is replaced.
Failure spareEarlierYear(const QString& target, QString* keptAs) {
    keptAs->clear();
    const QFileInfo fi(target);
    if (!fi.exists())
        return {};
    const int year = fi.lastModified().date().year();
    if (year >= platform::Clock::today().year())
        return {};
    const QString stem = fi.dir().filePath(fi.completeBaseName() + QLatin1Char('_') + QString::number(year));
    QString kept = stem + QStringLiteral(".xls");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = stem + QStringLiteral(" (%1).xls").arg(n);
    if (!QFile::rename(target, kept))
        return {office::SaveFailed,
                QStringLiteral("The report of %1 could not be kept as %2, so %3 was not replaced.")
                    .arg(year)
                    .arg(native(kept), native(target))};
    *keptAs = kept;
    return {};
}

// Runs the steps in order and stops at the first that fails.
class Steps {
public:
    template <typename F> Steps& then(F step) {
        if (!m_error)
            m_error = step();
        return *this;
    }
    office::Error error() const { return m_error; }

private:
    office::Error m_error;
};

// Whether the file at the path is a report of this title (its sheet's first cell says so). Titles
// that differ only in characters a file name cannot hold ("A/B", "A_B") share a file name.
bool reportOfTitle(const QString& path, const QString& title) {
    office::Workbook wb;
    office::CellInfo cell;
    return !wb.open(path, office::Workbook::OpenMode::AsTemplate) && !wb.activateSheet(kSheet) &&
           !wb.cell(1, 1, &cell) && cell.text == title + QStringLiteral(" Report");
}

// Where today's report of this title goes: its own name, unless a report of another title saved
// this year holds it; then, as earlier years' copies are numbered, " (2)", " (3)"... after it.
// A file of an earlier year is no obstacle: spareEarlierYear keeps it under another name.
QString targetFor(const QString& target, const QString& title) {
    const QFileInfo fi(target);
    QString candidate = target;
    for (int n = 2;; ++n) {
        const QFileInfo at(candidate);
        if (!at.exists() || at.lastModified().date().year() < platform::Clock::today().year() ||
            reportOfTitle(candidate, title))
            return candidate;
        candidate = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(" (%1).xls").arg(n));
    }
}

// A report of this year where the report goes (targetFor) is replaced only when the user agrees;
// one of an earlier year is kept under another name when the report is saved.
bool mayReplace(const QString& target) {
    const QFileInfo fi(target);
    if (!fi.exists())
        return true;
    const QDate saved = fi.lastModified().date();
    const QDate today = platform::Clock::today();
    if (saved.year() < today.year())
        return true;
    const QString when =
        saved == today ? QStringLiteral("today") : QStringLiteral("on ") + TextRules::dateText(saved);
    return MessageBox::show(QStringLiteral("A report of this name was saved ") + when +
                                QStringLiteral(":\r\n") + native(target) +
                                QStringLiteral("\r\nReplace it with this one?"),
                            MessageBox::YesNo, MessageBox::Exclamation, QString(),
                            MessageBox::AnswerNo) == MessageBox::AnswerYes;
}

// Saves the report at the target targetFor chose.
office::Error save(office::Workbook& wb, const QString& target, QString* savedAs) {
    *savedAs = target;
    QString kept;
    if (Failure f = spareEarlierYear(target, &kept))
        return {f.number, f.description};
    office::Error e = wb.saveCopyAs(target);
    if (e && !kept.isEmpty())
        QFile::rename(kept, target);
    return e;
}

// What can be known without the office is checked first, so a report that cannot be finished
// starts nothing and leaves nothing behind.
Failure precheck(const QString& sMode, const QString& target) {
    const bool printing = sMode == QLatin1String("Print") || sMode == QLatin1String("Both");
    const bool saving = sMode == QLatin1String("Save") || sMode == QLatin1String("Both");
    if (printing && office::defaultPrinter().isEmpty())
        return {office::NoPrinter, QStringLiteral("There is no default printer.")};
    if (saving) {
        const QFileInfo folder(QFileInfo(target).absolutePath());
        if (!folder.isDir())
            return {office::SaveFailed,
                    QStringLiteral("The reports folder %1 does not exist.").arg(native(folder.filePath()))};
        if (!folder.isWritable())
            return {
                office::SaveFailed,
                QStringLiteral("The reports folder %1 cannot be written to.").arg(native(folder.filePath()))};
    }
    return {};
}

// The report's workbook, made from Report.xls: first everything but the rows (which may still be
// being read), then the rows and what the mode asks for. The workbook is closed in every case.
class ReportWriter {
public:
    Failure begin(const Layout& l) {
        const int headerCount = int(l.headers.size());
        Steps s;
        s.then([&] { return office::start(); })
            .then([&] {
                return m_wb.open(frmReport::ReportWorkbook(), office::Workbook::OpenMode::AsTemplate);
            })
            .then([&] { return m_wb.activateSheet(kSheet); })
            .then([&] { return m_wb.setCellText(1, 1, l.title + QStringLiteral(" Report")); })
            .then([&] { return m_wb.setCellText(1, 2, l.period1); })
            .then([&] { return m_wb.setCellText(1, 3, l.period2); });
        if (!l.firstHeader.isEmpty())
            s.then([&] { return m_wb.setCellText(3, 1, l.firstHeader); });
        for (int k = 0; k < headerCount; ++k)
            s.then([&] { return m_wb.setCellText(3, k + 2, l.headers.at(k)); });
        s.then([&] { return m_wb.setColumnNumberFormat(1, QStringLiteral("@")); }).then([&] {
            return m_wb.setBold(1, 1, 3, 2 + headerCount);
        });
        // Money stays a number in the workbook, shown in the locale's currency format.
        const QString locale = TextRules::spreadsheetLocale();
        for (int k = 0; k < headerCount; ++k) {
            const QString format = columnFormat(l.headers.at(k));
            if (!format.isEmpty())
                s.then([&, k, format] { return m_wb.setColumnNumberFormat(k + 2, format, locale); });
        }
        return failure(s.error());
    }

    // savedAs: where the report was saved, also when "Open" found no program to show it in and kept it
    // in the reports folder instead.
    Failure finish(const Layout& l, const QString& sMode, int copies, const QString& target,
                   QString* savedAs) {
        Steps s;
        s.then([&] { return m_wb.activateSheet(kSheet); }).then([&] {
            return m_wb.setValues(4, l.firstHeader.isEmpty() ? 2 : 1, l.rows);
        });
        if (l.totalRow)
            s.then([&] {
                const int last = 4 + l.rowCount - 1;
                return m_wb.setBold(last, 1, last, 1 + int(l.headers.size()));
            });
        s.then([&] { return m_wb.fitColumns(); });
        if (sMode == QLatin1String("Open")) {
            s.then([&] {
                office::Error e = m_wb.show();
                if (e.number != office::ShowFailed)
                    return e;
                // The report is not lost: it is kept where the user can open it later.
                const QString kept = freeName(target);
                m_wb.setDisplayAlerts(false);
                if (office::Error saved = m_wb.saveCopyAs(kept))
                    return saved;
                *savedAs = kept;
                return office::Error();
            });
        } else if (sMode == QLatin1String("Print")) {
            s.then([&] { return m_wb.print(1); });
            m_wb.setDisplayAlerts(false);
        } else {
            s.then([&] { return m_wb.activateSheet(kSheet); });
            m_wb.setDisplayAlerts(false);
            s.then([&] {
                QString path;
                office::Error e = save(m_wb, target, &path);
                if (!e)
                    *savedAs = path;
                return e;
            });
            if (sMode == QLatin1String("Both"))
                s.then([&] { return m_wb.print(copies); });
        }
        // Also in "Open": the user has been handed a workbook of their own.
        m_wb.close();
        return failure(s.error());
    }

private:
    office::Workbook m_wb;
};

#else

Failure precheck(const QString&, const QString&) {
    return {};
}

class ReportWriter {
public:
    Failure begin(const Layout&) {
        return {2001, QStringLiteral("This build of the application cannot reach LibreOffice.")};
    }
    Failure finish(const Layout& l, const QString&, int, const QString&, QString*) { return begin(l); }
};

#endif

} // namespace

QString frmReport::ReportWorkbook() {
    return modMain::AppPath() + QStringLiteral("/templates/Report.xls");
}

QString frmReport::FileTitle(const QString& sReportTitle, bool byClient, const QDate& first,
                             const QDate& last) {
    return FileTitle(sReportTitle, byClient ? QStringLiteral("Client") : QStringLiteral("Type"), first, last);
}

QString frmReport::FileTitle(const QString& sReportTitle, const QString& by, const QDate& first,
                             const QDate& last) {
    const QString iso = QStringLiteral("yyyy-MM-dd");
    QString period = QStringLiteral(" by ") + by + QLatin1Char(' ') + first.toString(iso);
    if (last.isValid() && last != first)
        period += QStringLiteral(" to ") + last.toString(iso);
    // A file name holds at most 255 bytes: the report's title gives way, whole characters at a time, so
    // that the kind, the period and what an earlier year's copy or a second report of the name adds
    // ("_2023 (12)") always fit.
    QString title = sReportTitle;
    const int room = 255 - int((period + QStringLiteral("_0000 (99).xls")).toUtf8().size());
    while (title.toUtf8().size() > room) {
        int cut = title.size() - 1;
        if (cut > 0 && title.at(cut).isLowSurrogate())
            --cut;
        title.truncate(cut);
    }
    return title + period;
}

QString frmReport::ReportFileName(const QString& sFileTitle) {
    QString fileTitle = sFileTitle;
    for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        fileTitle.replace(c, QLatin1Char('_'));
    return modMain::AppPath() + QStringLiteral("/reports/") + fileTitle + QStringLiteral(".xls");
}

void frmReport::FillReport(const QString& sReportType, const QString& sReportTitle, const QString& sMode,
                           const QString& sQry, const QVariantList& params, const QString& sHeader,
                           const QString& sPeriod1, const QString& sPeriod2, const QString& sFileTitle) {
    const QString target = ReportFileName(sFileTitle);
    auto report = [](const Failure& f) {
#ifdef QW_HAVE_OFFICE
        // Nothing to fix in the report: the desktop has no printer, and that is all there is to say.
        if (f.number == office::NoPrinter) {
            MessageBox::show(QStringLiteral("No printer is set up on this desktop."));
            return;
        }
#endif
        DbError e;
        e.number = f.number;
        e.description = f.description;
        modMain::ErrorReport(e, kProcedure, kForm);
    };
    auto noResults = [] {
        MessageBox::show(QStringLiteral("The search criteria you enter returned no results."));
    };

    // A first look for one row is cheap, and a report without rows never starts the office.
    DbError err;
    bool read = false;
    {
        platform::BusyCursor busy;
        Recordset probe;
        read =
            probe.Open(modMain::sDBConn,
                       QStringLiteral("SELECT 1 FROM (") + sQry + QStringLiteral(") LIMIT 1"), params, &err);
        read = read && probe.RecordCount() > 0;
    }
    if (!read) {
        if (err.isError())
            modMain::ErrorReport(err, kProcedure, kForm);
        else
            noResults();
        return;
    }

    int copies = 1;
    if (sMode == QLatin1String("Both") && !copiesFrom(txtPrint->text(), &copies)) {
        MessageBox::show(QStringLiteral("Print Copies must be a whole number from 1 to 99."));
        txtPrint->setFocus();
        return;
    }
    if (Failure f = precheck(sMode, target)) {
        report(f);
        return;
    }
    const bool saving = sMode == QLatin1String("Save") || sMode == QLatin1String("Both");
    // Where a saved report goes is settled once: its own name, or a name of its own when a report of
    // another title holds that name.
    const QString saveTarget = saving ? targetFor(target, sReportTitle) : target;
    if (saving && !mayReplace(saveTarget))
        return;

    Layout l;
    l.detail = sReportType == QLatin1String("Detail");
    if (l.detail)
        l.firstHeader = QStringLiteral("Reference ID");
    else if (sReportType == QLatin1String("Typist Summary"))
        l.firstHeader = QStringLiteral("Typist");
    const bool turnaround = sReportType.startsWith(QLatin1String("Turnaround"));
    const bool byType = sReportType.endsWith(QLatin1String("Type"));
    if (turnaround)
        l.firstHeader = byType ? QStringLiteral("Account/Type") : QStringLiteral("Client");
    // Late is judged against the moment the report is asked for.
    const QDateTime now = platform::Clock::now();
    l.title = sReportTitle;
    l.period1 = sPeriod1;
    l.period2 = sPeriod2;
    if (!sHeader.isEmpty())
        l.headers = sHeader.split(QLatin1Char(','));

    // Reading every row and starting the office are the slow parts of a report: the rows are read and
    // made ready for the sheet on a thread of their own (a connection of its own; this thread reaches
    // no database meanwhile) while the office starts and the workbook gets everything but the rows.
    QVector<QVector<QVariant>> rows;
    int rowCount = 0;
#ifdef QW_HAVE_OFFICE
    office::ValueBlock values;
#endif
    ReportWriter writer;
    Failure begun;
    {
        platform::BusyCursor busy;
        std::future<bool> reading = std::async(std::launch::async, [&] {
            Recordset rs;
            if (!rs.Open(modMain::sDBConn, sQry, params, &err))
                return false;
            rows = rs.data()->rows;
            rs.Close();
            if (l.detail && !rows.isEmpty())
                rows.append(totalRow(rows, l.headers));
            // Lengths as the clock shows them, whatever form they were stored in.
            const int length = int(l.headers.indexOf(kLengthHeader));
            if (length >= 0)
                for (QVector<QVariant>& row : rows)
                    if (row.value(length + 1).userType() == QMetaType::QString)
                        row[length + 1] = JobClock::shownLength(row.at(length + 1).toString());
            if (turnaround && !rows.isEmpty())
                rows = TurnaroundReport::rows(rows, byType, now);
            for (QVector<QVariant>& row : rows)
                for (QVariant& v : row)
                    v = sheetValue(v);
            rowCount = int(rows.size());
#ifdef QW_HAVE_OFFICE
            // The rows as the sheet takes them; the rows themselves are of no further use, and a
            // large report would hold them twice over while the office takes them in.
            if (!rows.isEmpty())
                values = office::ValueBlock(rows);
            rows = {};
#endif
            return true;
        });
        begun = writer.begin(l);
        read = reading.get();
    }
    if (!read) {
        modMain::ErrorReport(err, kProcedure, kForm);
        return;
    }
    if (begun) {
        report(begun);
        return;
    }
    if (rowCount == 0) {
        noResults();
        return;
    }
    l.totalRow = l.detail;
    l.rowCount = rowCount;
#ifdef QW_HAVE_OFFICE
    l.rows = std::move(values);
#endif

    Failure f;
    QString savedAs;
    {
        platform::BusyCursor busy;
        f = writer.finish(l, sMode, copies, saveTarget, &savedAs);
    }
    if (f) {
        report(f);
        return;
    }
    if (sMode == QLatin1String("Open") && !savedAs.isEmpty())
        MessageBox::show(QStringLiteral("No program on this desktop could open the report.\r\nIt has been "
                                        "saved as ") +
                         native(savedAs) + QLatin1Char('.'));
    else if (saving && !savedAs.isEmpty())
        tellSaved(savedAs);
}
