#pragma once

#include <QString>

// What the about box tells of the program's licence and of the components it runs on.
namespace Components {

QString licence();
QString qtVersion();
// The office suite the office layer drives, as "LibreOffice 7.4.7.2"; empty when it is not found.
QString officeVersion();
// Licence and versions, one a line.
QString summary();

} // namespace Components
