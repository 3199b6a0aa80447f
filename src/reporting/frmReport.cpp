#include "reporting/frmReport.h"

frmReport::frmReport(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Report Manager"));
}
