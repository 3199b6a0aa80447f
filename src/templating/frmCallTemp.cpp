#include "templating/frmCallTemp.h"

frmCallTemp::frmCallTemp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCallTemp"));
    setWindowTitle(QStringLiteral("Call Template"));
}
