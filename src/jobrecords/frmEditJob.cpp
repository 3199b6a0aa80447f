#include "jobrecords/frmEditJob.h"

frmEditJob::frmEditJob(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditJob"));
    setWindowTitle(QStringLiteral("Edit Job"));
}
