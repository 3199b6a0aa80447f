#include "workspace/frmJobs.h"

#include "core/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using Twips::place;

// The template frame of the catalogue and the "Get Template" frame of the job frame.

void frmJobs::buildTemplateFrame() {}

void frmJobs::buildGetTemplateFrame()
{
    Label10 = new QLabel(QStringLiteral(".."), frGetTemp);
    Label10->setObjectName(QStringLiteral("Label10"));
    place(Label10, 120, 240, 4530, 435);
    txtTemplate = new QLineEdit(frGetTemp);
    txtTemplate->setObjectName(QStringLiteral("txtTemplate"));
    place(txtTemplate, 1560, 840, 1575, 285);
}
