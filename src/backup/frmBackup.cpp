#include "backup/frmBackup.h"

frmBackup::frmBackup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
}
