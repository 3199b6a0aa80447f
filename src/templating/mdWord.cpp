/*
 * Finds templates in the database, keeps their documents inside the templates folder, puts a
 * called one on the clipboard and writes the printable template guide. A call goes from the
 * key-code box through GetTemplate(), which looks up the stored path, has TemplateFile() turn it
 * into a real file and passes that to the office layer. Stored paths are relative to the folder,
 * begin with a backslash and use backslashes throughout. Database failures are reported where they
 * occur, so callers only act on the result. Builds without QW_HAVE_OFFICE still do the database
 * work but report that no office program is there.
 */
#include "templating/mdWord.h"

#include "platform/BusyCursor.h"
#include "platform/FocusHighlight.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "storage/DbParams.h"
#include "storage/Settings.h"
#include "storage/modMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#ifdef QW_HAVE_OFFICE
#include "platform/office/Printing.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/TextDocument.h"
#endif

namespace mdWord {

namespace {

const QString kModule = QStringLiteral("mdWord");

QString templatesDir() {
    return modMain::AppPath() + QStringLiteral("/templates");
}

// Changes one role in a copy of the label's own palette, so its other colours stay.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

#ifdef QW_HAVE_OFFICE
void reportOffice(const office::Error& e, const QString& procedure) {
    DbError err;
    err.number = e.number;
    err.description = e.description;
    modMain::ErrorReport(err, procedure, kModule);
}
#endif

// Marked maybe_unused because its calls are compiled only into builds without QW_HAVE_OFFICE.
[[maybe_unused]] void reportNoOffice(const QString& procedure) {
    DbError err;
    err.number = 2001;
    err.description = QStringLiteral("This build of the application has no office program to work with");
    modMain::ErrorReport(err, procedure, kModule);
}

} // namespace

QString FoundMessage() {
    return QStringLiteral("Position your cursor in the document where you want to paste the template.  Press "
                          "'ctrl + v' to paste.");
}

QString NotFoundMessage() {
    return QStringLiteral("There is no Template in the system with that Key Code. Please try again");
}

// On success the recordset is left open for the caller to read, with the columns in the order of
// the select.
bool FillTemplateGrid(Recordset* rows) {
    DbError err;
    if (!rows->Open(modMain::sDBConn,
                    QStringLiteral(
                        "select id,tempname,tempref,tempdesc,temppath from template order by tempname asc"),
                    {}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("FillTemplateGrid"), kModule);
        return false;
    }
    return true;
}

// Writes to out only on success. A missing row is no database error, so one is made up for it
// below and both cases share one report.
bool LoadTemplate(long id, Template* out) {
    Recordset rs;
    DbError err;
    const bool read =
        rs.Open(modMain::sDBConn,
                QStringLiteral("select tempname,tempref,tempdesc,temppath from template where id=?"),
                {qlonglong(id)}, &err);
    if (read && rs.Eof()) {
        err.number = 12;
        err.description = QStringLiteral("There is no template with the id %1").arg(id);
    }
    // Eof() is asked only after a successful open; the order of the two conditions ensures that.
    if (!read || rs.Eof()) {
        modMain::ErrorReport(err, QStringLiteral("LoadTemplate"), kModule);
        return false;
    }
    *out = Template{rs.Fields(0).toString(), rs.Fields(1).toString(), rs.Fields(2).toString(),
                    rs.Fields(3).toString()};
    return true;
}

namespace {
// The place a stored path names, before links are followed: "\Radiology\chest.doc" is
// templates/Radiology/chest.doc.
QString storedPlace(const QString& sTempPath) {
    QString rel = sTempPath;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return templatesDir() + rel;
}

// The added slash makes the match end at a folder name: "/app/templates2/a.doc" is not under
// "/app/templates", and neither is the folder itself. An empty folder is refused first, as it
// would otherwise match any absolute path.
bool isUnder(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}
} // namespace

// Gives the real path of an existing document, or an empty string when the folder is missing, the
// path names no regular file, or the file lies outside the folder.
QString TemplateFile(const QString& sTempPath) {
    const QString base = QFileInfo(templatesDir()).canonicalFilePath();
    if (base.isEmpty())
        return QString();
    const QFileInfo fi(storedPlace(sTempPath));
    if (!fi.isFile())
        return QString();
    // Links and ".." are resolved before the check, so neither can lead out of the folder.
    const QString file = fi.canonicalFilePath();
    if (file.isEmpty() || !isUnder(file, base))
        return QString();
    return file;
}

// Judges the path by its text, so a document that does not exist yet can pass. With the folder
// /app/templates, "\..\x.doc" is cleaned to /app/x.doc and refused. The leading backslash is
// required because the path is glued straight onto the folder: "x.doc" would become
// /app/templatesx.doc.
bool StoredPathInside(const QString& sTempPath) {
    if (!sTempPath.startsWith(QLatin1Char('\\')))
        return false;
    const QString place = QDir::cleanPath(storedPlace(sTempPath));
    if (!isUnder(place, QDir::cleanPath(templatesDir())))
        return false;
    // A document that is there must not lie outside through a link.
    return !QFileInfo(place).isFile() || !TemplateFile(sTempPath).isEmpty();
}

// The reverse of storedPlace(): /app/templates/Radiology/chest.doc gives "\Radiology\chest.doc".
// An empty result means the file lies outside the folder.
QString StoredTemplatePath(const QString& sFullPath) {
    const QString full = QDir::cleanPath(QDir::fromNativeSeparators(sFullPath));
    QString folder = QDir::cleanPath(templatesDir());
    if (!isUnder(full, folder)) {
        // The dialog may name the folder by another path to it (a link).
        folder = QFileInfo(templatesDir()).canonicalFilePath();
        if (!isUnder(full, folder))
            return QString();
    }
    // folder has no slash at its end, so the cut leaves the slash before the rest, which becomes
    // the leading backslash StoredPathInside() asks for.
    QString rel = full.mid(folder.size());
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rel;
}

namespace {
// A key code is typed: a control character in it (a NUL pasted in) is refused in words, not reported
// as the database's error.
bool refuseControlCharacters(const QString& key) {
    if (!DbParams::hasControlCharacter(key))
        return false;
    platform::MessageBox::show(
        QStringLiteral("A Key Code cannot hold control characters such as a NUL. Please type it again."),
        platform::MessageBox::Ok, platform::MessageBox::Exclamation);
    return true;
}
} // namespace

// The return value tells whether the check could be made; inUse holds an answer only when it is
// true, and usedBy is set only when the code is taken. exceptId leaves out one row, so a template
// being edited does not clash with its own code.
bool KeyCodeInUse(const QString& key, long exceptId, bool* inUse, QString* usedBy) {
    if (refuseControlCharacters(key))
        return false;
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select tempname from template where tempref=? and id<>?"),
                 {key, qlonglong(exceptId)}, &err)) {
        modMain::ErrorReport(err, QStringLiteral("KeyCodeInUse"), kModule);
        return false;
    }
    *inUse = !rs.Eof();
    if (*inUse)
        *usedBy = rs.Fields(0).toString();
    return true;
}

// Failed means the user has already been shown the reason. NotFound is shown by nobody here, so
// the caller has to say it.
CallResult GetTemplate(const QString& key) {
    const QString procedure = QStringLiteral("GetTemplate");
    if (refuseControlCharacters(key))
        return CallResult::Failed;
    Recordset rs;
    DbError err;
    if (!rs.Open(modMain::sDBConn, QStringLiteral("select temppath from template where tempref=?"), {key},
                 &err)) {
        modMain::ErrorReport(err, procedure, kModule);
        return CallResult::Failed;
    }
    if (rs.Eof()) {
        rs.Close();
        return CallResult::NotFound;
    }
    // Only the first matching row is used. The path is copied out before the recordset closes,
    // ahead of the slower office work.
    rs.MoveFirst();
    const QString stored = rs.Fields(0).toString();
    rs.Close();

    const QString file = TemplateFile(stored);
    if (file.isEmpty()) {
        platform::MessageBox::show(
            QStringLiteral("The document of the template with the Key Code ") + key +
            QStringLiteral(" was not found in the templates folder (") + stored +
            QStringLiteral(").  Please choose its document again in Templates > Manage."));
        return CallResult::Failed;
    }
#ifdef QW_HAVE_OFFICE
    // The first call of a session starts LibreOffice.
    platform::BusyCursor busy;
    // The busy cursor is released right after the copy, so that an error report does not appear
    // under it.
    const office::Error e = office::copyDocumentToClipboard(file);
    busy.release();
    if (e) {
        reportOffice(e, procedure);
        return CallResult::Failed;
    }
    return CallResult::Found;
#else
    reportNoOffice(procedure);
    return CallResult::Failed;
#endif
}

// An empty box leaves the earlier message alone. After a call the box is emptied whatever came of
// it, ready for the next code.
void GetTemplateInto(QLineEdit* txtTemplate, QLabel* lblMessage) {
    if (txtTemplate->text().isEmpty())
        return;
    switch (GetTemplate(txtTemplate->text())) {
    case CallResult::Found:
        // Set each time, because an earlier unknown code may have left the label red.
        setTextColour(lblMessage, Qt::black);
        lblMessage->setText(FoundMessage());
        break;
    case CallResult::NotFound:
        PlayAlert();
        setTextColour(lblMessage, QColor(255, 0, 0));
        lblMessage->setText(NotFoundMessage());
        break;
    case CallResult::Failed:
        // The user has been told why; an earlier message must not claim the clipboard is ready.
        lblMessage->clear();
        break;
    }
    txtTemplate->clear();
}

void ClearTemplateCall(QLineEdit* txtTemplate, QLabel* lblMessage) {
    txtTemplate->clear();
    lblMessage->clear();
}

// The box is also the context of the connection, which therefore ends with it. The label is
// captured as a plain pointer and must live as long as the box can send the signal.
void WireTemplateBox(QLineEdit* txtTemplate, QLabel* lblMessage) {
    platform::FocusHighlight::install(txtTemplate);
    QObject::connect(txtTemplate, &QLineEdit::returnPressed, txtTemplate, [txtTemplate, lblMessage] {
        if (!txtTemplate->text().isEmpty())
            GetTemplateInto(txtTemplate, lblMessage);
    });
}

void PlayAlert() {
    platform::Sound::play(modMain::AppPath() + QStringLiteral("/alert.wav"));
}

namespace {

// Show never prints, Print never opens a viewer, and ShowAndPrint prints after showing.
enum class GuideUse { Show, Print, ShowAndPrint };

// Reads the templates into memory, fills a workbook made from template.xlt, saves it as
// template.xls, then opens that file to show or print it. The first step that fails ends the work
// with a report, except that a missing viewer does not stop the printing.
void writeGuide(GuideUse use) {
    const QString procedure = QStringLiteral("TemplateGuide");
    const bool printing = use != GuideUse::Show;
#ifdef QW_HAVE_OFFICE
    // Without a printer nothing is written for printing, and nothing but that is said.
    if (use == GuideUse::Print && office::defaultPrinter().isEmpty()) {
        platform::MessageBox::show(NoPrinterMessage());
        return;
    }
#endif
    Connection cn;
    DbError err;
    Recordset rs;
    if (!cn.Open(modMain::sDBConn, &err) ||
        !rs.Open(cn, QStringLiteral("select count(*) from template"), {}, &err)) {
        modMain::ErrorReport(err, procedure, kModule);
        return;
    }
    // With no templates the second query is skipped and the table stays empty; the guide is still
    // made, without rows.
    const qlonglong n = rs.Eof() ? 0 : rs.Fields(0).toLongLong();
    QVector<QVector<QVariant>> table;
    if (n != 0) {
        if (!rs.Open(cn,
                     QStringLiteral("select tempname,tempref,tempdesc from template order by tempname asc"),
                     {}, &err)) {
            modMain::ErrorReport(err, procedure, kModule);
            return;
        }
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            table.append({rs.Fields(0), rs.Fields(1), rs.Fields(2)});
    }
    // The rows are in memory now, so the connection is not held during the office work.
    rs.Close();
    cn.Close();

#ifdef QW_HAVE_OFFICE
    const QString guideTemplate = templatesDir() + QStringLiteral("/template.xlt");
    const QString guide = templatesDir() + QStringLiteral("/template.xls");
    platform::BusyCursor busy;
    // Returns nothing, so "return fail(e)" reports and leaves writeGuide() in one statement. The
    // cursor is released before a message opens, and a missing printer gets its plain sentence
    // instead of an error report.
    auto fail = [&](const office::Error& e) {
        busy.release();
        if (e.number == office::NoPrinter)
            platform::MessageBox::show(NoPrinterMessage());
        else
            reportOffice(e, procedure);
    };
    {
        // A new workbook made from the template file, so the file itself can never be changed.
        office::Workbook wb;
        if (office::Error e = wb.open(guideTemplate, office::Workbook::OpenMode::AsTemplate))
            return fail(e);
        // Also with no rows to write: a template file without its sheet is reported, not printed.
        if (office::Error e = wb.activateSheet(QStringLiteral("Sheet1")))
            return fail(e);
        if (!table.isEmpty()) {
            // Five templates make a block of five rows with three cells each: name, key code and
            // description. An empty table is not handed over.
            if (office::Error e = wb.setValues(3, 1, table))
                return fail(e);
        }
        // The guide has the same name every time, so alerts are off before it is saved over the
        // last one.
        wb.setDisplayAlerts(false);
        if (office::Error e = wb.saveCopyAs(guide))
            return fail(e);
        // The filled workbook is closed before the saved copy is opened; from here on only that
        // copy is shown and printed.
        wb.close();
    }
    // The guide is handed to the user's own program, so ours can let go of it afterwards.
    office::Workbook shown;
    if (office::Error e = shown.open(guide))
        return fail(e);
    if (use != GuideUse::Print) {
        if (office::Error e = shown.show()) {
            // Only ShowFailed lets the work go on; another error ends it before printing.
            if (e.number != office::ShowFailed)
                return fail(e);
            // Without a program to show it the guide is still there, and may still be printed.
            busy.release();
            platform::MessageBox::show(
                QStringLiteral(
                    "No program on this desktop could open the template guide.\r\nIt has been saved as ") +
                QDir::toNativeSeparators(guide) + QLatin1Char('.'));
        }
    }
    if (!printing)
        return;
    // The check at the top covers Print alone. For ShowAndPrint a missing printer is told only
    // here, after the guide has been shown.
    if (office::defaultPrinter().isEmpty()) {
        busy.release();
        platform::MessageBox::show(NoPrinterMessage());
        return;
    }
    if (office::Error e = shown.print(1))
        return fail(e);
#else
    Q_UNUSED(printing);
    reportNoOffice(procedure);
#endif
}

} // namespace

QString NoPrinterMessage() {
    return QStringLiteral("No printer is set up on this desktop.");
}

// The setting is read at each call, so a change takes effect with the next guide.
void TemplateGuide() {
    writeGuide(Settings::printTemplateGuide() ? GuideUse::ShowAndPrint : GuideUse::Show);
}

// Prints whatever the Guide/Print setting says, and does not show the guide.
void PrintTemplateGuide() {
    writeGuide(GuideUse::Print);
}

} // namespace mdWord
