// The first reference: a bare Qt program that shows an empty main window, ended at its first paint.
#include "FirstPaintExit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    new FirstPaintExit(&window);
    window.show();
    return app.exec();
}
