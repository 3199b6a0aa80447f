#include "templating/frmCallTemp.h"

#include "platform/PlainLabel.h"
#include "platform/Twips.h"
#include "templating/mdWord.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Twips::place;

namespace {
QPushButton* button(const QString& text, const char* name, QWidget* parent, int l, int t, int w) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the key-code box; no button of this dialog takes it over.
    b->setAutoDefault(false);
    b->setDefault(false);
    place(b, l, t, w, 375);
    return b;
}
} // namespace

frmCallTemp::frmCallTemp(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmCallTemp"));
    setWindowTitle(QStringLiteral("Call Template"));
    setFixedSize(Twips::toPx(4815), Twips::toPx(1335));

    txtTemplate = new QLineEdit(this);
    txtTemplate->setObjectName(QStringLiteral("txtTemplate"));
    txtTemplate->setAlignment(Qt::AlignCenter);
    place(txtTemplate, 120, 120, 1095, 285);
    cmdGetTemp = button(QStringLiteral("&Get Template"), "cmdGetTemp", this, 1320, 120, 1335);
    cmdReset = button(QStringLiteral("&Reset"), "cmdReset", this, 2760, 120, 855);
    cmdClose = button(QStringLiteral("&Close"), "cmdClose", this, 3720, 120, 975);
    Label1 = platform::plainLabel(QStringLiteral(".."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Label1, 240, 720, 4455, 495);

    setTabOrder(txtTemplate, cmdGetTemp);
    setTabOrder(cmdGetTemp, cmdReset);
    setTabOrder(cmdReset, cmdClose);
    txtTemplate->setFocus();

    mdWord::WireTemplateBox(txtTemplate, Label1);
    connect(cmdGetTemp, &QPushButton::clicked, this, &frmCallTemp::cmdGetTemp_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmCallTemp::cmdReset_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCallTemp::cmdClose_Click);
}

void frmCallTemp::cmdGetTemp_Click() {
    mdWord::GetTemplateInto(txtTemplate, Label1);
}
void frmCallTemp::cmdReset_Click() {
    mdWord::ClearTemplateCall(txtTemplate, Label1);
}
void frmCallTemp::cmdClose_Click() {
    accept();
}
