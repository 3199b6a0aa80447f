#pragma once

#include <QString>

class QWidget;

// A window's size and place, kept between runs, for each size of screen apart. A place that would put the
// window (partly) off the screen it is on now, or outside its parent's area for a child window, is not taken
// back: the window then keeps the size and place it was given.
namespace platform::WindowPlacement {

// Where the places are kept: by default the user's settings of this application; tests name a file.
void setSettingsFile(const QString& iniFile);

void save(const QWidget* w, const QString& key);
// True when a stored place was taken back.
bool restore(QWidget* w, const QString& key);

} // namespace platform::WindowPlacement
