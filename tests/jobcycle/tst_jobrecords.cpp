// The job-record dialogs: add job, edit job, jobs submitted.
#include "support/TestApp.h"

#include <QtTest>

class tst_jobrecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestApp::initTestCase(); }
};

// Supplies main() with an application object, which the widgets need. The include after it brings
// in the generated meta-object code, required here because the class with Q_OBJECT is declared in
// a source file and not in a header.
QTEST_MAIN(tst_jobrecords)
#include "tst_jobrecords.moc"
