#pragma once

#include "storage/DbTypes.h"

#include <QString>
#include <QVariant>

// What both engines do to a parameter before binding it.
namespace DbParams {

// Typed text holds no control characters but the tab and line breaks (a description may have
// several lines); a NUL would cut it short in the engines' own functions.
bool hasControlCharacter(const QString& text);

// Turns typed text for a numeric column (NumberText) into the number it stands for; any other value
// is left as it is. False, with the error to report, when the text is no such number.
bool resolveNumberText(QVariant* v, DbError* err);

} // namespace DbParams
