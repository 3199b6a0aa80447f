#pragma once

#include <QString>

// The help file, opened with the desktop's viewer.
namespace Help {

// The help document in the application folder.
QString HelpFile();

void ShowContents();

} // namespace Help
