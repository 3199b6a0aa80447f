/*
 * Plays the user's part on the jobs window for the job-cycle tests. startCase sets up the program
 * once and startTest each test; loadJob then hands back the window whose clock labels, ticks and
 * focus the other helpers read or drive.
 */
#include "support/JobCycle.h"

#include "platform/Clock.h"
#include "support/TestApp.h"
#include "workspace/GridModel.h"
#include "workspace/frmJobs.h"

#include <QLabel>
#include <QTableView>
#include <QTest>

namespace JobCycle {

const QString kRefusedReport =
    QStringLiteral("Error 19 (refused by the test) in procedure ActionQry of Module modMain");

void startCase() {
    TestApp::initTestCase();
    TestApp::mainWindow();
}

void startTest() {
    TestApp::freshAppFolder();
    TestApp::setToday(kToday, QTime(10, 0));
}

// The trigger's name is fixed, so a second call on the same database fails and gives false while
// the first trigger stands.
bool refuse(const QString& when) {
    return TestApp::exec(QStringLiteral("create trigger refuse_it before ") + when +
                         QStringLiteral(" begin select raise(abort, 'refused by the test'); end"));
}

frmJobs* loadJob(long jobId, const QDate& day) {
    frmJobs* jobs = TestApp::jobsWindow();
    jobs->ShowList(QStringLiteral("job"), day);
    GridModel* model = jobs->gridModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->data(model->index(r, 0), Qt::EditRole).toLongLong() == jobId) {
            jobs->dgList->setCurrentIndex(model->index(r, 0));
            jobs->GridClick();
            return jobs;
        }
    }
    // The window comes back even when the job is not listed, so a caller gets no null to test for.
    qWarning("job %ld is not listed on %s", jobId, qPrintable(day.toString()));
    return jobs;
}

QString clock(const frmJobs* jobs) {
    return jobs->lblHr->text() + QLatin1Char(':') + jobs->lblMin->text() + QLatin1Char(':') +
           jobs->lblSec->text();
}

void tick(frmJobs* jobs, int times) {
    for (int i = 0; i < times; ++i) {
        platform::Clock::advance(1000);
        jobs->Timer1_Timer();
    }
}

// Qt gives keyboard focus within the active window, so activation is awaited before focus is asked
// for.
bool focus(QWidget* w) {
    QWidget* win = w->window();
    win->show();
    win->activateWindow();
    if (!QTest::qWaitForWindowActive(win))
        return false;
    w->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([w] { return w->hasFocus(); }, 2000);
}

QColor background(const QWidget* w) {
    return w->palette().color(QPalette::Base);
}

} // namespace JobCycle
