#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

// The benchmark program: each area adds a function that measures its operations against the
// reference named for it and prints one line per figure.
namespace bench {

// A fresh application folder for one area's measurements (the databases made by the set-up code).
QString makeAppFolder(const QString& name);

// Milliseconds of wall time taken by fn.
double timeMs(const std::function<void()>& fn);
// Milliseconds from starting a program to its exit.
double runMs(const QString& program, const QStringList& args, const QByteArray& input = QByteArray(),
             QByteArray* output = nullptr,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Milliseconds from starting a program until it says `line` on standard output (the program is
// ended then if it has not ended itself); -1 when it never does. `output` gets what it said.
double msUntilLine(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   const QByteArray& line, QByteArray* output = nullptr);

// A private X server (Xvfb) for as long as the object lives; env() is the environment for a program
// to show its windows there through the xcb platform.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    bool ok() const { return !m_display.isEmpty(); }
    QProcessEnvironment env() const;

private:
    struct Process;
    Process* m_xvfb = nullptr;
    QString m_display;
};

// Prints "name: ours X ms, reference Y ms, ratio R (target at most T) ok|MISSED".
void ratio(const QString& name, double oursMs, double referenceMs, double target);
// Prints a plain figure, e.g. peak memory, against its target.
void figure(const QString& name, double value, const QString& unit, double target);
// Prints a figure that has no target of its own, for what it tells.
void note(const QString& name, double value, const QString& unit);
// How many figures missed their targets so far; the program's exit status is not 0 when any did.
int missed();

// The middle value of the runs (the median), 0 without runs.
double median(QVector<double> runs);
// The pages of a PDF file, 0 when it cannot be read.
int pdfPages(const QString& pdf);

// The job list's ten years: 200,000 jobs, about 55 a working day, for 20 clients with 3 types each
// (type t belongs to client 1 + (t - 1) / 3).
constexpr int kListJobs = 200000;
struct ListJob {
    QDate date;
    int client = 0;
    int type = 0;
    QByteArray reference;
    QByteArray start; // "yyyy-MM-dd hh:mm:ss"
    int characters = 0;
    int lines = 0;
};
ListJob listJob(int i);
constexpr const char* kListJobLength = "12:5";
constexpr const char* kListJobUploaded = "2/1/2024 9:00 AM";
// The statements adding the 20 clients and their 60 types, ids from 1 in order.
QStringList listClientsSql();
// The job database of the application folder filled with those clients and types and the 200,000 jobs,
// written straight through SQLCipher with the database's key (kListKey, the built-in password).
extern const QString kListKey;
void fillListJobs(const QString& dir);

// The job list's SELECT as the working window runs it, for one day (one "?") or a period ("?" and "?");
// the owner's on the agency's server adds each job's owner and orders by it first.
QString jobListSql(bool period, bool owner = false);
// `sql` with each "?" outside quotes replaced by the next of `params` as an SQL literal (dates
// ISO, text quoted with its quotes doubled), for a command-line tool that takes no parameters.
QString withLiterals(const QString& sql, const QVariantList& params);

// Median milliseconds of `sql` run `runs` times through the engine in this process: prepared, bound
// (dates as ISO text), every row stepped and every column read, on a connection of the application's
// whose key was derived before anything is timed; -1 when the file does not open. `rows` gets the
// rows of the last run.
double engineMs(const QString& dir, const QString& sql, const QVariantList& params, int* rows, int runs);

// ShowList "job" of one day, then List "This Month", `runs` times each, in the application's main
// window on the database the connection strings name. Prints what was listed.
struct JobListTimes {
    double firstMs = 0; // the first ShowList of the window, opening the database
    QVector<double> dayMs, monthMs;
    int dayCount = 0;
    int monthCount = 0;
    QStringList messages; // what the window told the user: nothing when all went well
};
JobListTimes timeJobList(const QDate& day, int runs);

// Peak resident memory of this process so far, in MB.
double peakRssMb();

} // namespace bench
