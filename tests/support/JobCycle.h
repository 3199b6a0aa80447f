#pragma once

#include <QColor>
#include <QDate>
#include <QString>

class frmJobs;
class QWidget;

// What the job-cycle tests share: loading a job the way the user does, the clock, the focus.
namespace JobCycle {

// The day every test runs on.
const QDate kToday(2024, 2, 14);
// The report of a statement that a test's trigger refused (see refuse).
extern const QString kRefusedReport;

// Once per test executable, and before each test: a fresh application folder, today at 10:00.
void startCase();
void startTest();
// Makes the database refuse a statement: "update on jobs", "insert on jobs when ...".
bool refuse(const QString& when);

// Lists the day's jobs and clicks the job's row, as the user picks a job to work on.
frmJobs* loadJob(long jobId, const QDate& day);
// The clock as its three labels show it, "h:mm:ss".
QString clock(const frmJobs* jobs);
// A second passes and the workspace's tick redraws, as many times.
void tick(frmJobs* jobs, int times);
// Gives the widget the keyboard focus in its active window; false when it did not get it.
bool focus(QWidget* w);
QColor background(const QWidget* w);
const QColor kYellow(255, 255, 192);

} // namespace JobCycle
