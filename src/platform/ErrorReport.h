#pragma once

#include <QString>

namespace platform {

// "Error N (description) in procedure P of Form F", or "of Module M" when the owner is a module
// (its name starts with "mod" or "md").
QString ErrorText(long number, const QString& description, const QString& procedure, const QString& owner);

// Shows the error report in a message box.
void ErrorReport(long number, const QString& description, const QString& procedure, const QString& owner);

} // namespace platform
