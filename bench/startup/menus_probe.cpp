// The second reference: a bare Qt main window with the application's five menus and an empty MDI
// area, ended at its first paint.
#include "FirstPaintExit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* title : {"&File", "&Data", "&Templates", "&Reports", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title));
    window.setCentralWidget(new QMdiArea(&window));
    new FirstPaintExit(&window);
    window.show();
    return app.exec();
}
