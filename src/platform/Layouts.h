#pragma once

#include <initializer_list>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The few building blocks every window's layout is made of, so that spacing and alignment agree
// across the application and sizes follow the desktop's font.
namespace Layouts {

// Controls side by side, left to right: kept together at the left, at the right edge (a row of
// buttons), or sharing the whole width.
enum class Align { Left, Right, Fill };
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, Align align = Align::Left);

// Controls one under another with a stretch below them.
QVBoxLayout* column(std::initializer_list<QWidget*> widgets);

// A label and its field on one row of a form grid: the label in column 0, the field from column 1
// across span columns, the label the field's buddy (what names it to a screen reader, where its access
// key leads). A null label leaves column 0 empty.
void labelled(QGridLayout* grid, int row, QWidget* label, QWidget* field, int span = 1);

// At least wide enough for chars digits or average letters of the widget's own font: a box for a
// date or a number is not narrower than what it holds.
void widthInChars(QWidget* w, int chars);

// A list of names (clients, types) as wide as chars average characters, whatever its longest name: a
// longer name is cut in the box and in the list, and shown whole in the box's tool tip.
void nameList(QComboBox* list, int chars);

// A dialog whose controls do not grow: its size is what its layout needs, at any font.
void fixedToContents(QWidget* dialog);

// The dialog shows body, laid out and sized to its contents as fixedToContents does; on a screen
// too small for it (a large font, a scaled desktop) body scrolls inside the screen instead.
void contentsOrScrolling(QWidget* dialog, QWidget* body);

} // namespace Layouts
