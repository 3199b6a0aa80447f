#pragma once

#include <QString>

class QWidget;
class HelpWindow;

// The help file, shown in the help window.
namespace Help {

// The help document in the application folder.
QString HelpFile();

// Opens the help window at a section of the help file (an id in it; empty for the top), or brings the
// open one to the front there. The window belongs to parent when one is given.
HelpWindow* ShowContents(QWidget* parent = nullptr, const QString& section = {});

// The help window that is open, if any.
HelpWindow* Window();

} // namespace Help
