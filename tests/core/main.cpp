// The application core: the data layer, the text rules and the main window.
#include <QApplication>
#include <QTest>

QObject* newCoreTest();
QObject* newMainWindowTest();

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int failed = 0;
    for (QObject* t : {newCoreTest(), newMainWindowTest()}) {
        failed += QTest::qExec(t, argc, argv);
        delete t;
    }
    return failed;
}
