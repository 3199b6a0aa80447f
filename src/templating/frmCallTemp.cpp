/*
 * Builds the small dialog in which a template is called by its key code, and hands the work to
 * mdWord. Enter in the box and the Get Template button both end in mdWord::GetTemplateInto(),
 * which shows its outcome in Label1 and empties the box. The widgets are children of the dialog,
 * so they live as long as the connections that use them.
 */
#include "templating/frmCallTemp.h"

#include "platform/Layouts.h"
#include "platform/PlainLabel.h"
#include "templating/mdWord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the key-code box; no button of this dialog takes it over.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

frmCallTemp::frmCallTemp(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmCallTemp"));
    setWindowTitle(QStringLiteral("Call Template"));
    txtTemplate = new QLineEdit(this);
    txtTemplate->setAccessibleName(QStringLiteral("Key code"));
    txtTemplate->setObjectName(QStringLiteral("txtTemplate"));
    txtTemplate->setAlignment(Qt::AlignCenter);
    Layouts::widthInChars(txtTemplate, 8);
    cmdGetTemp = button(QStringLiteral("&Get Template"), "cmdGetTemp", this);
    cmdReset = button(QStringLiteral("&Reset"), "cmdReset", this);
    cmdClose = button(QStringLiteral("&Close"), "cmdClose", this);
    Label1 = platform::plainLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines of the template's description.
    Label1->setMinimumHeight(2 * Label1->fontMetrics().lineSpacing());

    // The key-code box and the buttons on one row, what was found below them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Layouts::row({txtTemplate, cmdGetTemp, cmdReset, cmdClose}, Layouts::Align::Fill));
    layout->addWidget(Label1, 1);
    // Taken after the row was added, so the hint covers the box and the buttons and the wrapped
    // message gets at least their width. It comes before fixedToContents() so that it counts in
    // the dialog's size.
    Label1->setMinimumWidth(layout->sizeHint().width());
    Layouts::fixedToContents(this);

    setTabOrder(txtTemplate, cmdGetTemp);
    setTabOrder(cmdGetTemp, cmdReset);
    setTabOrder(cmdReset, cmdClose);
    txtTemplate->setFocus();

    // Connects Enter in the box; the buttons are connected separately below.
    mdWord::WireTemplateBox(txtTemplate, Label1);
    connect(cmdGetTemp, &QPushButton::clicked, this, &frmCallTemp::cmdGetTemp_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmCallTemp::cmdReset_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCallTemp::cmdClose_Click);
}

void frmCallTemp::cmdGetTemp_Click() {
    // An empty box is ignored there, and the message stays as it was.
    mdWord::GetTemplateInto(txtTemplate, Label1);
}
void frmCallTemp::cmdReset_Click() {
    mdWord::ClearTemplateCall(txtTemplate, Label1);
}
void frmCallTemp::cmdClose_Click() {
    // Closes with the Accepted result whether or not a template was called, so exec() does not
    // tell the two apart.
    accept();
}
