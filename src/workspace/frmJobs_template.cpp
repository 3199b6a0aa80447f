#include "workspace/frmJobs.h"

#include "platform/FileDialog.h"
#include "platform/FocusHighlight.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"
#include "storage/modMain.h"
#include "templating/mdWord.h"
#include "workspace/GridModel.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using platform::MessageBox;

// The template frame of the catalogue and the "Get Template" frame of the job frame.

namespace {

// Enforced by limitLength, since the description box is a QPlainTextEdit.
constexpr int kDescriptionLimit = 250;
// Used both for the path box and for the check in cmdPath_Click. The message there spells out 100,
// so the two must be changed together.
constexpr int kPathLimit = 100;

// The file types of the path dialog; it opens on all files, so that .doc and .txt documents show too.
const QString kAllFilesFilter = QStringLiteral("All Files (*)");

QString pathFilter() {
    // The list must begin with exactly kAllFilesFilter, because cmdPath_Click passes the same text
    // as the filter to preselect.
    return kAllFilesFilter +
           QStringLiteral(
               ";;Text Files(*.txt);;Word Files (*.doc);;Word Processor Files (*.docx *.odt *.rtf)");
}

// A multi-line box has no length limit of its own: what typing or pasting adds beyond the limit is
// cut from the insertion, as a line box's limit would refuse it.
void limitLength(QPlainTextEdit* box, int limit) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, limit] {
        // characterCount includes the final paragraph separator, hence the 1 taken off. With a
        // limit of 250, pasting 5 characters into 248 gives a count of 254 and an excess of 3.
        const int excess = box->document()->characterCount() - 1 - limit;
        // Cutting text emits textChanged again; the nested call finds no excess and ends here.
        if (excess <= 0)
            return;
        QTextCursor c = box->textCursor();
        const int end = c.position();
        // After typing or pasting, the cursor stands behind the insertion, so the characters just
        // before it are the new ones. At position 120 with an excess of 3, positions 117 to 120
        // are removed.
        if (end >= excess) {
            c.setPosition(end - excess);
            c.setPosition(end, QTextCursor::KeepAnchor);
        } else {
            // With fewer characters before the cursor than must go, as when text set by code
            // leaves the cursor at 0, the excess is taken from the end of the text.
            c.movePosition(QTextCursor::End);
            c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
        }
        c.removeSelectedText();
    });
}

// The focus colour of the line boxes (platform::FocusHighlight), for the multi-line description box.
class DescriptionFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast is unchecked, so this filter may be installed on a QPlainTextEdit only.
        auto* box = static_cast<QPlainTextEdit*>(watched);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const bool in = event->type() == QEvent::FocusIn;
            QPalette p = box->palette();
            p.setColor(QPalette::Base, in ? QColor(255, 255, 192) : QColor(Qt::white));
            box->setPalette(p);
            if (in)
                box->selectAll();
        }
        // The event is passed on, so the box still does its own focus handling.
        return false;
    }
};

const QVector<GridModel::Column>& catalogueColumns() {
    // Every column has a caption, so setGridColumns hides none of these five. The id must stay
    // first, because GridClick reads it from column 0.
    static const QVector<GridModel::Column> cols = {
        {QStringLiteral("ID")},          {QStringLiteral("Name")}, {QStringLiteral("Key Code")},
        {QStringLiteral("Description")}, {QStringLiteral("Path")},
    };
    return cols;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

void frmJobs::ShowTemplates() {
    setTemplateFrameInView(true);
    // The lower-case "temp" is set directly, without GridInstr and its upper-casing, and is the
    // exact text GridClick compares with.
    sDGList = QStringLiteral("temp");
    FillTemplateGrid();
}

void frmJobs::FillTemplateGrid() {
    // A refill leaves no template picked; LoadTemplate enables the button again when a row is
    // clicked.
    cmdDeleteTemp->setEnabled(false);
    Recordset rs;
    if (!mdWord::FillTemplateGrid(&rs)) {
        // No rows of another list may stay clickable as if they were templates.
        adoTempRS = Recordset();
        m_model->setData(nullptr);
        return;
    }
    // The catalogue has a recordset of its own, and adoPrimaryRS keeps the last job, client or
    // type list while the grid shows templates.
    adoTempRS = rs;
    m_model->setData(adoTempRS.data());
    setGridColumns(catalogueColumns());
}

void frmJobs::LoadTemplate(long id) {
    mdWord::Template t;
    // GridClick has already set the mode to "Edit" when it calls this, so a failed load has to
    // take that back.
    if (!mdWord::LoadTemplate(id, &t)) {
        // The boxes keep what they held; that is a new template, not the one clicked, so Save
        // must not write it over any existing template.
        sTempMode.clear();
        return;
    }
    cmdDeleteTemp->setEnabled(true);
    // The id is taken over only after a successful load, so in mode "Edit" it belongs to the
    // template in the boxes.
    lTempID = id;
    const QString fields[4] = {t.name, t.key, t.description, t.path};
    for (int i = 0; i < 4; ++i)
        setTempText(i, fields[i]);
}

QString frmJobs::tempText(int index) const {
    // Box 2 is a QPlainTextEdit and the others are QLineEdits; what fails the first cast must
    // therefore be a line box.
    if (auto* pe = qobject_cast<QPlainTextEdit*>(txtTemp[index]))
        return pe->toPlainText();
    return static_cast<QLineEdit*>(txtTemp[index])->text();
}

void frmJobs::setTempText(int index, const QString& text) {
    if (auto* pe = qobject_cast<QPlainTextEdit*>(txtTemp[index]))
        pe->setPlainText(text);
    else
        static_cast<QLineEdit*>(txtTemp[index])->setText(text);
}

void frmJobs::buildTemplateFrame() {
    auto lineBox = [this](int index, int maxLength) {
        auto* e = new QLineEdit(frTemp);
        e->setMaxLength(maxLength);
        Layouts::widthInChars(e, qMin(maxLength, 24));
        txtTemp[index] = e;
    };
    auto* nameLabel = platform::plainLabel(QStringLiteral("&Name:"), frTemp);
    lineBox(0, 20);
    auto* keyLabel = platform::plainLabel(QStringLiteral("&Key Code:"), frTemp);
    lineBox(1, 10);
    nameLabel->setBuddy(txtTemp[0]);
    keyLabel->setBuddy(txtTemp[1]);
    auto* descLabel = platform::plainLabel(QStringLiteral("Description"), frTemp);
    auto* pathLabel = platform::plainLabel(QStringLiteral("Path"), frTemp);

    auto* desc = new QPlainTextEdit(frTemp);
    desc->setTabChangesFocus(true);
    limitLength(desc, kDescriptionLimit);
    txtTemp[2] = desc;
    // Three lines of the description in view.
    desc->setFixedHeight(3 * desc->fontMetrics().lineSpacing() + 2 * desc->frameWidth() + 8);

    lineBox(3, kPathLimit);
    static_cast<QLineEdit*>(txtTemp[3])->setReadOnly(true);

    // Their labels' letters are the menus' and the buttons': a screen reader still names them.
    static const char* const names[4] = {"Name", "Key Code", "Description", "Path"};
    for (int i = 0; i < 4; ++i) {
        txtTemp[i]->setObjectName(QStringLiteral("txtTemp(%1)").arg(i));
        txtTemp[i]->setAccessibleName(QString::fromLatin1(names[i]));
        if (auto* line = qobject_cast<QLineEdit*>(txtTemp[i]))
            platform::FocusHighlight::install(line);
    }
    desc->installEventFilter(new DescriptionFocus(desc));
    QPalette white = desc->palette();
    white.setColor(QPalette::Base, Qt::white);
    desc->setPalette(white);

    cmdPath = button(QStringLiteral("&path"), "cmdPath", frTemp);
    cmdTempSave = button(QStringLiteral("&Save"), "cmdTempSave", frTemp);
    cmdTempReset = button(QStringLiteral("R&eset"), "cmdTempReset", frTemp);
    cmdDeleteTemp = button(QStringLiteral("De&lete"), "cmdDeleteTemp", frTemp);
    // The guide of every template, on paper.
    cmdPrintGuide = button(QStringLiteral("Print the &guide"), "cmdPrintGuide", frTemp);
    // Name and key code with the buttons beside them; below, the description and the path.
    auto* grid = new QGridLayout(frTemp);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(keyLabel, 0, 1);
    grid->addWidget(txtTemp[0], 1, 0);
    grid->addWidget(txtTemp[1], 1, 1);
    grid->addLayout(
        Layouts::row({cmdTempSave, cmdTempReset, cmdDeleteTemp, cmdCancel}, Layouts::Align::Right), 0, 2, 2,
        2);
    grid->addWidget(descLabel, 2, 0, 1, 2);
    grid->addWidget(pathLabel, 2, 2, 1, 2);
    grid->addWidget(desc, 3, 0, 1, 2);
    grid->addWidget(txtTemp[3], 3, 2, Qt::AlignTop);
    grid->addWidget(cmdPath, 3, 3, Qt::AlignTop);
    // Under the path, away from the row of the template's own buttons.
    grid->addWidget(cmdPrintGuide, 4, 2, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    // Only a template loaded from the grid can be deleted.
    cmdDeleteTemp->setEnabled(false);
    connect(cmdPath, &QPushButton::clicked, this, &frmJobs::cmdPath_Click);
    connect(cmdTempSave, &QPushButton::clicked, this, &frmJobs::cmdTempSave_Click);
    connect(cmdTempReset, &QPushButton::clicked, this, &frmJobs::cmdTempReset_Click);
    connect(cmdDeleteTemp, &QPushButton::clicked, this, &frmJobs::cmdDeleteTemp_Click);
    connect(cmdPrintGuide, &QPushButton::clicked, this, [] { mdWord::PrintTemplateGuide(); });

    const QWidgetList order = {txtTemp[0],   txtTemp[1], txtTemp[2], cmdPath,       cmdTempSave,
                               cmdTempReset, cmdCancel,  txtTemp[3], cmdDeleteTemp, cmdPrintGuide};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void frmJobs::buildGetTemplateFrame() {
    Label10 = platform::plainLabel(frGetTemp);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setWordWrap(true);
    Label10->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label10->setMinimumHeight(2 * Label10->fontMetrics().lineSpacing());
    Label10->setMinimumWidth(Label10->fontMetrics().averageCharWidth() * 36);
    txtTemplate = new QLineEdit(frGetTemp);
    txtTemplate->setObjectName(QStringLiteral("txtTemplate"));
    Layouts::widthInChars(txtTemplate, 10);
    cmdGetTemp = button(QStringLiteral("&Get Template"), "cmdGetTemp", frGetTemp);
    cmdResetTemp = button(QStringLiteral("C&lear"), "cmdResetTemp", frGetTemp);
    // The template's description, the key-code box, the two buttons: centred one under another.
    auto* l = new QVBoxLayout(frGetTemp);
    l->addWidget(Label10, 1);
    l->addWidget(txtTemplate, 0, Qt::AlignHCenter);
    l->addLayout(Layouts::row({cmdGetTemp, cmdResetTemp}, Layouts::Align::Fill));
    mdWord::WireTemplateBox(txtTemplate, Label10);
    connect(cmdGetTemp, &QPushButton::clicked, this, &frmJobs::cmdGetTemp_Click);
    connect(cmdResetTemp, &QPushButton::clicked, this, &frmJobs::cmdResetTemp_Click);
}

void frmJobs::cmdTempSave_Click() {
    // The description is the one box that may stay empty.
    if (tempText(0).isEmpty() || tempText(1).isEmpty() || tempText(3).isEmpty()) {
        MessageBox::show(QStringLiteral("Name, Key Code and Path must contain valid entrys."));
        return;
    }
    // The path may come from a loaded catalogue row instead of the path button, so its place is
    // tested again before it is stored.
    if (!mdWord::StoredPathInside(tempText(3))) {
        MessageBox::show(QStringLiteral("The document of this template (") + tempText(3) +
                         QStringLiteral(") is not in the templates folder ") +
                         QDir::toNativeSeparators(modMain::AppPath() + QStringLiteral("/templates")) +
                         QStringLiteral(".  Please choose a document inside it with the path button."));
        return;
    }
    const bool edit = sTempMode == QLatin1String("Edit");
    // A call finds one template by its key code: a second one with the same code is asked about.
    bool inUse = false;
    QString usedBy;
    // The return value tells whether the lookup worked, inUse what it found. When it did not work,
    // nothing is saved and the boxes keep their text.
    if (!mdWord::KeyCodeInUse(tempText(1), edit ? lTempID : 0, &inUse, &usedBy))
        return;
    if (inUse &&
        MessageBox::show(QStringLiteral("The Key Code ") + tempText(1) +
                             QStringLiteral(" is already used by the template ") + usedBy +
                             QStringLiteral(".\r\nSave this template with the same Key Code anyway?"),
                         MessageBox::YesNo, MessageBox::Exclamation, QString(),
                         MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    // Both statements name the four columns in this order; the update appends the id as fifth
    // value for its where clause.
    QVariantList params = {tempText(0), tempText(1), tempText(2), tempText(3)};
    QString sql;
    if (edit) {
        sql = QStringLiteral("update template set tempname=?,tempref=?,tempdesc=?,temppath=? where id=?");
        params << qlonglong(lTempID);
    } else {
        sql = QStringLiteral("insert into template (tempname,tempref,tempdesc,temppath) values (?,?,?,?)");
    }
    modMain::ActionQry(sql, params);
    FillTemplateGrid();
    // Clearing comes last, because it resets the mode and the id that the statement above depends
    // on.
    cmdTempReset_Click();
}

void frmJobs::cmdDeleteTemp_Click() {
    if (MessageBox::show(QStringLiteral("Are you sure you want to delete this template?"), MessageBox::YesNo,
                         MessageBox::Exclamation, QString(), MessageBox::AnswerNo) != MessageBox::AnswerYes)
        return;
    // lTempID must still hold the loaded template here; cmdTempReset_Click sets it to 0 only
    // afterwards.
    modMain::ActionQry(QStringLiteral("delete from template where id=?"), {qlonglong(lTempID)});
    FillTemplateGrid();
    cmdTempReset_Click();
}

void frmJobs::cmdTempReset_Click() {
    for (int i = 0; i < 4; ++i)
        setTempText(i, QString());
    // The frame no longer holds the template loaded before: the next Save adds a new one.
    sTempMode.clear();
    lTempID = 0;
    cmdDeleteTemp->setEnabled(false);
}

void frmJobs::cmdPath_Click() {
    QString selected = kAllFilesFilter;
    const QString file = platform::FileDialog::getOpenFileName(
        this, QStringLiteral("Open"), modMain::AppPath() + QStringLiteral("/templates/"), pathFilter(),
        &selected);
    // An empty name means the dialog was cancelled, and the box keeps its path.
    if (file.isEmpty())
        return;
    // The stored form separates its parts with backslashes, and the box and the catalogue hold at
    // most 100 characters: a document that cannot be stored as it is would never be found again.
    if (file.contains(QLatin1Char('\\'))) {
        MessageBox::show(QStringLiteral("The folder or file name of ") + file +
                         QStringLiteral(" contains a backslash.  Please rename it and choose it again."));
        return;
    }
    const QString stored = mdWord::StoredTemplatePath(file);
    // An empty result is the sign that the document lies outside the templates folder.
    if (stored.isEmpty()) {
        MessageBox::show(QStringLiteral("The document ") + QDir::toNativeSeparators(file) +
                         QStringLiteral(" is not in the templates folder ") +
                         QDir::toNativeSeparators(modMain::AppPath() + QStringLiteral("/templates")) +
                         QStringLiteral(".  Please copy it into that folder, or a folder inside it, and "
                                        "choose it again."));
        return;
    }
    // A path of exactly 100 characters passes and one of 101 is refused. Without this test the
    // line box would cut the text silently to its maximum length.
    if (stored.size() > kPathLimit) {
        MessageBox::show(
            QStringLiteral("The folder and file name of the document (") + stored +
            QStringLiteral(") are longer than 100 characters.  Please shorten them and choose the "
                           "document again."));
        return;
    }
    // Only the box changes here; the catalogue gets the path with the next Save.
    setTempText(3, stored);
}

void frmJobs::cmdGetTemp_Click() {
    mdWord::GetTemplateInto(txtTemplate, Label10);
}
void frmJobs::cmdResetTemp_Click() {
    mdWord::ClearTemplateCall(txtTemplate, Label10);
}
