#include "jobrecords/frmAddJob.h"

frmAddJob::frmAddJob(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddJob"));
    setWindowTitle(QStringLiteral("Add Job"));
}
