#include "jobrecords/frmUpload.h"

frmUpload::frmUpload(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpload"));
    setWindowTitle(QStringLiteral("Jobs Submitted"));
}
