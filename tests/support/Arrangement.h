#pragma once

#include <QList>
#include <QRect>
#include <QStringList>

class QTableView;
class QWidget;

// Checks that a window is arranged so that a person can use it: every visible control inside its
// frame and inside the window, no two neighbours on top of each other, every caption wide enough
// for its text in the control's own font, and the scroll bars of lists and grids inside the window.
namespace Arrangement {

// What is wrong with the window, one line a fault; empty when nothing is.
QStringList problems(QWidget* window);

// What is wrong with the window's size: it must fit inside area (a screen or the main window's
// client area), given in the window's parent's coordinates or the screen's.
QStringList fitsInside(QWidget* window, const QRect& area);

// The controls' places as the design gives them (any unit, one control a row): checks that those
// which share a row stand in the same left-to-right order and that each row stands below the one
// above it. Controls of one row have tops less than rowTolerance apart.
struct Place {
    QWidget* widget;
    int left;
    int top;
};
QStringList orderProblems(const QList<Place>& places, int rowTolerance);

// What is wrong with a grid's columns: each must be as wide as its caption and its widest text, up
// to at least twenty average characters (beyond that it may cut the text), and the last column
// takes what width is left.
QStringList gridColumnProblems(const QTableView* grid);

// The inputs and buttons a screen reader cannot name: every visible one needs an accessible name,
// its own or its buddy label's (without the access key's "&").
QStringList unnamedControls(QWidget* window);

// The window's text font at pointSize points for the windows made after it; 0 puts the desktop's
// font back.
void setFontSize(int pointSize);

} // namespace Arrangement

// Fails the test with every fault listed.
#define QVERIFY_ARRANGED(list)                                                                               \
    do {                                                                                                     \
        const QStringList arrangedFaults_ = (list);                                                          \
        QVERIFY2(arrangedFaults_.isEmpty(), qPrintable(arrangedFaults_.join(QLatin1Char('\n'))));            \
    } while (false)
