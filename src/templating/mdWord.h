#pragma once

#include "storage/Database.h"

#include <QString>

class QLabel;
class QLineEdit;

// The template module: the catalogue in the workspace, calling a template by its key code, and the
// template guide.
namespace mdWord {

// The catalogue's rows by name: id, name, key code, description, path. A failure is reported (naming
// FillTemplateGrid) and gives false.
bool FillTemplateGrid(Recordset* rows);

struct Template {
    QString name;
    QString key;
    QString description;
    QString path;
};
// One template of the catalogue. A failure, or no template with that id, is reported (naming
// LoadTemplate) and gives false.
bool LoadTemplate(long id, Template* out);

// Where a template's document lies, from its stored path "\Folder\file.doc": the file inside the
// templates folder, or empty when the stored path leads outside that folder (through "..", an
// absolute path or a link) or to no file.
QString TemplateFile(const QString& sTempPath);
// The stored form of a chosen document: its path inside the templates folder with a backslash
// before each part ("\Folder\file.doc", "\file.doc", "\A\B\file.doc"); empty when the document is
// not inside the templates folder.
QString StoredTemplatePath(const QString& sFullPath);
// Whether a stored path names a place inside the templates folder (the document itself may be
// missing): no "..", drive or link leads out of it.
bool StoredPathInside(const QString& sTempPath);
// Whether a template other than exceptId has the key code (compared as the database compares it);
// usedBy gets its name. False, after the error report, when the catalogue could not be read.
bool KeyCodeInUse(const QString& key, long exceptId, bool* inUse, QString* usedBy);

enum class CallResult {
    Found,    // the document's whole content is on the clipboard
    NotFound, // no template has that key code
    Failed    // it has, but its document could not be copied; the user has been told why
};
// Looks the key code up in the catalogue and puts its document's whole content, formatted, on the
// clipboard, where it stays for pasting after the call has returned.
CallResult GetTemplate(const QString& key);

// The Get Template button of the job frame and of the call-template dialog: calls the key code in
// the box and shows the outcome in the label.
void GetTemplateInto(QLineEdit* txtTemplate, QLabel* lblMessage);
// Their clear button: empties the box and the label, which keeps whatever colour it had.
void ClearTemplateCall(QLineEdit* txtTemplate, QLabel* lblMessage);
// The key code box of either place: Enter calls the template, the box lights up while it has the focus.
void WireTemplateBox(QLineEdit* txtTemplate, QLabel* lblMessage);

// Plays the alert sound and returns at once.
void PlayAlert();

// Writes the template guide from template.xlt to templates/template.xls and shows it; prints it as
// well when the preferences say so (Settings::printTemplateGuide).
void TemplateGuide();
// Writes the guide and prints it without showing it: the template frame's "Print the guide".
void PrintTemplateGuide();
// What printing says, and all it says, where the desktop has no printer.
QString NoPrinterMessage();

// The two messages of a template call.
QString FoundMessage();
QString NotFoundMessage();

} // namespace mdWord
