// The reference: a bare Qt program that shows an empty main window, started and ended the same way.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    // exit() rather than quit(): quit() asks the windows to close, which is not start-up.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
