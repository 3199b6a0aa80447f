/*
 * Words an error as one sentence and shows it in a message box.
 */
#include "platform/ErrorReport.h"

#include "platform/MessageBox.h"

namespace platform {

QString ErrorText(long number, const QString& description, const QString& procedure, const QString& owner) {
    // The test is case-sensitive: "modMain" gives "of Module modMain", while "frmUpload" or
    // "ModMain" would be called a Form.
    const bool module = owner.startsWith(QLatin1String("mod")) || owner.startsWith(QLatin1String("md"));
    return QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description +
           QStringLiteral(") in procedure ") + procedure +
           (module ? QStringLiteral(" of Module ") : QStringLiteral(" of Form ")) + owner;
}

void ErrorReport(long number, const QString& description, const QString& procedure, const QString& owner) {
    MessageBox::show(ErrorText(number, description, procedure, owner));
}

} // namespace platform
