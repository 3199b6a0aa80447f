/*
 * Makes the test data, runs the timings and prints the verdicts that the benchmark areas share. An
 * area first has an application folder made, which also points modMain's connection strings at it,
 * then fills its job database, and only then times the window or the engine on it. Helper programs
 * are timed through QProcess, from start to exit or up to an expected line of output. The job rows
 * are computed from their index, so each run fills the same list. Results printed against a target
 * go through one counter of misses, kept for the whole process.
 */
#include "Bench.h"

#include "app/mdiMain.h"
#include "domain/Amounts.h"
#include "platform/MessageBox.h"
#include "storage/Database.h"
#include "storage/ListedJobs.h"
#include "storage/Schema.h"
#include "storage/modMain.h"
#include "workspace/frmJobs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sqlcipher/sqlite3.h>

namespace bench {

// Takes its own copy, so sorting leaves the caller's order alone. An even number of runs gives the
// upper of the two middle values: for 4 runs that is index 2, the third smallest.
double median(QVector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs.isEmpty() ? 0 : runs.at(runs.size() / 2);
}

// Counts page objects by searching the raw bytes for "/Type /Page". The lookahead keeps the page
// tree's "/Pages" nodes out of the count. Latin-1 maps each byte to one character, so binary
// streams cannot upset the decoding.
int pdfPages(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll())
        .count(QRegularExpression(QStringLiteral(R"(/Type\s*/Page(?!s))")));
}

// Deletes what an earlier run left under the same name and ends the program if the new folder
// cannot be prepared. The path set here is shared state: a second call moves modMain on to the
// newer folder.
QString makeAppFolder(const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("quillwright-bench/") + name);
    QDir(dir).removeRecursively();
    QStringList messages;
    QString error;
    if (!Schema::prepareAppFolder(dir, kListKey, QStringLiteral("xH203"), &messages, &error))
        qFatal("cannot prepare %s: %s", qPrintable(dir), qPrintable(error));
    modMain::setAppPath(dir);
    modMain::BuildConnectionStrings();
    return dir;
}

double timeMs(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    // Dividing nanoseconds as a double keeps the fraction: 1,250,000 ns gives 1.25 ms.
    return t.nsecsElapsed() / 1e6;
}

double runMs(const QString& program, const QStringList& args, const QByteArray& input, QByteArray* output,
             const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    // Tells the program that its input ends here; one that reads standard input to the end would
    // otherwise keep waiting.
    p.closeWriteChannel();
    p.waitForFinished(600000);
    // The clock is read before the output is collected, so copying that output does not count.
    const double ms = t.nsecsElapsed() / 1e6;
    if (output)
        *output = p.readAllStandardOutput();
    return ms;
}

namespace {
int gMissed = 0;

// Counts as well as names the result, so it must be called exactly once for each printed line.
const char* verdict(bool ok) {
    if (!ok)
        ++gMissed;
    return ok ? "ok" : "MISSED";
}
} // namespace

void ratio(const QString& name, double oursMs, double referenceMs, double target) {
    // A figure that could not be measured misses.
    const bool measured = oursMs >= 0 && referenceMs > 0;
    // An unmeasured pair shows ratio 0, which would pass any target; that is why the verdict below
    // tests measured too. The -1 of msUntilLine or engineMs thus ends as a miss.
    const double r = measured ? oursMs / referenceMs : 0;
    std::printf("%s: ours %.1f ms, reference %.1f ms, ratio %.2f (target at most %.2f) %s\n",
                qPrintable(name), oursMs, referenceMs, r, target, verdict(measured && r <= target));
    // A piped stdout is buffered, so the line is pushed out now: it shows before the next long
    // measurement and survives a qFatal.
    std::fflush(stdout);
}

// A negative value stands for a failed measurement and misses, although it lies below the target;
// 0 passes.
void figure(const QString& name, double value, const QString& unit, double target) {
    std::printf("%s: %.1f %s (target at most %.1f) %s\n", qPrintable(name), value, qPrintable(unit), target,
                verdict(value >= 0 && value <= target));
    std::fflush(stdout);
}

void note(const QString& name, double value, const QString& unit) {
    std::printf("%s: %.1f %s (no target)\n", qPrintable(name), value, qPrintable(unit));
    std::fflush(stdout);
}

int missed() {
    return gMissed;
}

double msUntilLine(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   const QByteArray& line, QByteArray* output) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray out;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    // The 30 seconds limit each wait for new output, not the whole run. The second condition picks
    // up bytes that had already arrived when the wait returned false.
    while (p.waitForReadyRead(30000) || p.bytesAvailable() > 0) {
        out += p.readAllStandardOutput();
        // Searches everything received so far, because one read may end in the middle of the line.
        if (out.contains(line)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
        if (p.state() != QProcess::Running)
            break;
    }
    // The time is already taken, so the program gets 5 seconds to end by itself before it is
    // killed. The second wait reaps it before p is destroyed.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
    out += p.readAllStandardOutput();
    if (output)
        *output = out;
    return ms;
}

struct PrivateDisplay::Process {
    QProcess xvfb;
};

PrivateDisplay::PrivateDisplay()
    : m_xvfb(new Process) {
    // Xvfb picks a free display and says which on the descriptor given (its standard output).
    m_xvfb->xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb->xvfb.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QByteArray out;
    // The number is complete only once its newline has come: "99" and a newline make the display
    // ":99". If Xvfb does not start or stays silent for 10 seconds, m_display stays empty and ok()
    // is false.
    while (!out.contains('\n') && m_xvfb->xvfb.waitForReadyRead(10000))
        out += m_xvfb->xvfb.readAllStandardOutput();
    const QByteArray number = out.trimmed();
    if (!number.isEmpty())
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

PrivateDisplay::~PrivateDisplay() {
    // Asks first, so that Xvfb can remove its lock file and socket; the kill is for one that has
    // not gone after 5 seconds.
    m_xvfb->xvfb.terminate();
    if (!m_xvfb->xvfb.waitForFinished(5000))
        m_xvfb->xvfb.kill();
    m_xvfb->xvfb.waitForFinished();
    delete m_xvfb;
}

QProcessEnvironment PrivateDisplay::env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // With the platform forced to xcb and no Wayland display named, windows cannot land on the
    // user's own desktop session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

ListJob listJob(int i) {
    ListJob j;
    // Spreads the jobs evenly in date order over day offsets 0 to 3649. Indexes 0 to 54 fall on
    // the first day, and 55 gives 200750 / 200000 = 1, the second.
    j.date = QDate(2016, 12, 19).addDays(i * 3650LL / kListJobs);
    j.type = 1 + i % 60;
    // Types 1 to 3 belong to client 1, type 4 to client 2 and type 60 to client 20. This must
    // agree with the insertion order in listClientsSql().
    j.client = 1 + (j.type - 1) / 3;
    j.reference = QByteArray("R") + QByteArray::number(100000 + i);
    j.start = j.date.toString(Qt::ISODate).toUtf8() + " 09:15:00";
    j.characters = 6500 + i % 900;
    j.lines = 100 + i % 14;
    return j;
}

QStringList listClientsSql() {
    QStringList sql;
    // The loop counter doubles as the client's id in accttype, so the statements must run in this
    // order on empty tables, where ids start at 1.
    for (int c = 1; c <= 20; ++c) {
        sql << QStringLiteral("insert into jobacct (acctname) values ('Client %1')").arg(c);
        for (int t = 0; t < 3; ++t)
            sql << QStringLiteral("insert into accttype (acctid,accttype,acctrate,acctcharline,acctunit) "
                                  "values (%1,'Type %2',%3,65,'Line')")
                       .arg(c)
                       .arg(t)
                       .arg(0.1 + 0.01 * t);
    }
    return sql;
}

// The window's own statement is private to it; this follows it column for column.
QString jobListSql(bool period, bool owner) {
    // The caller binds one date, or the first and last day of a period, both included. The owner
    // column comes last, so the other columns keep their positions with or without it.
    return QStringLiteral("select jobs.id,jobs.jobdate,jobacct.acctname,accttype.accttype,"
                          "jobs.jobreference,jobs.jobstart,jobs.joblength,jobs.jobuploaded,jobs.joblines,") +
           Amounts::jobAmountSql() + QStringLiteral(",jobs.jobacctid,jobs.jobtypeid") +
           (owner ? QStringLiteral(",jobs.jobowner") : QString()) + ListedJobs::fromSql() +
           (period ? QStringLiteral(" AND jobdate Between ? and ?") : QStringLiteral(" AND jobdate=?")) +
           (owner ? QStringLiteral(" order by jobs.jobowner asc,jobs.jobdate asc,jobs.id asc")
                  : QStringLiteral(" order by jobs.jobdate asc,jobs.id asc"));
}

namespace {
// Whole numbers go in bare and everything else is quoted: O'Brien becomes 'O''Brien'. A null value
// becomes NULL without quotes.
QString literal(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    default:
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}
} // namespace

QString withLiterals(const QString& sql, const QVariantList& params) {
    QString out;
    QChar quote;
    int next = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again: the same text
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            // Takes the parameters in order and drops the question mark itself. If params runs
            // out, value() returns an invalid QVariant, which literal() writes as NULL.
            out += literal(params.value(next++));
            continue;
        }
        out += c;
    }
    return out;
}

JobListTimes timeJobList(const QDate& day, int runs) {
    JobListTimes t;
    platform::MessageBox::setTestMode(true);
    platform::MessageBox::clear();
    {
        // The window lives in this inner block, so it is destroyed before the messages are
        // gathered, and those shown while it closes are included.
        mdiMain window;
        window.show();
        // As at the start of a run: no key derived yet (filling the jobs derived one).
        Connection::forgetDerivedKeys();
        t.firstMs = timeMs([&] { window.jobsWindow()->ShowList(QStringLiteral("job"), day); });
        frmJobs* w = window.existingJobsWindow();
        // Read before the loop, which leaves the month's list in the same recordset.
        t.dayCount = w->adoPrimaryRS.RecordCount();
        for (int i = 0; i < runs; ++i) {
            t.dayMs << timeMs([&] { w->ShowList(QStringLiteral("job"), day); });
            // Choosing the range happens outside the timed call, so monthMs holds the listing
            // alone.
            w->optRange[2]->setChecked(true);
            t.monthMs << timeMs([&] { w->cmdList_Click(); });
        }
        t.monthCount = w->adoPrimaryRS.RecordCount();
        std::printf("listed: %d jobs on one day; this month: %s jobs, %s\n", t.dayCount,
                    qPrintable(w->txtCount->text()), qPrintable(w->txtTotal->text()));
        std::fflush(stdout);
    }
    for (const platform::MessageBox::Shown& s : platform::MessageBox::shown())
        t.messages << s.text;
    platform::MessageBox::setTestMode(false);
    return t;
}

double peakRssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// makeAppFolder() creates the databases with this key, and fillListJobs() and engineMs() open the
// job database with it, so all three must use the same one.
const QString kListKey = QStringLiteral("kqRW3071TeP");

void fillListJobs(const QString& dir) {
    // Opened as the application opens it, which knows how the file's key is derived; the rows then go
    // in straight through the engine.
    Connection cn;
    DbError err;
    if (!cn.Open(Connection::makeConnectionString(dir + QStringLiteral("/data/dB.mdb"), kListKey), &err))
        qFatal("cannot open the job database: %s", qPrintable(err.description));
    sqlite3* db = cn.handle();
    // One transaction around all the rows; otherwise each of the 200,000 inserts would be a commit
    // of its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString& sql : listClientsSql())
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobstart,jobchar,joblines,"
                       "joblength,jobuploaded) values (?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    for (int i = 0; i < kListJobs; ++i) {
        const ListJob j = listJob(i);
        const QByteArray date = j.date.toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, as date and j end with each pass. The two
        // constants bound below last as long as the program and need no copy.
        sqlite3_bind_text(st, 1, date.constData(), date.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, j.client);
        sqlite3_bind_int(st, 3, j.type);
        sqlite3_bind_text(st, 4, j.reference.constData(), j.reference.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, j.start.constData(), j.start.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, j.characters);
        sqlite3_bind_int(st, 7, j.lines);
        sqlite3_bind_text(st, 8, kListJobLength, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, kListJobUploaded, -1, SQLITE_STATIC);
        sqlite3_step(st);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    // The statement has to be finalized before the connection it belongs to is closed.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    cn.Close();
}

// Median milliseconds of a SELECT through the engine in this process: prepared, bound, every row stepped and
// every column read, on a connection whose key has been derived already.
double engineMs(const QString& dir, const QString& sql, const QVariantList& params, int* rows, int runCount) {
    // Opened as the application opens it, which knows how the file's key is derived; the key is
    // derived here, before anything is timed.
    Connection cn;
    DbError err;
    if (!cn.Open(Connection::makeConnectionString(dir + QStringLiteral("/data/dB.mdb"), bench::kListKey),
                 &err))
        return -1;
    sqlite3* db = cn.handle();
    const QByteArray text = sql.toUtf8();
    QVector<double> runs;
    // Collects something from the columns read, so that the reading has a result that is used
    // after the loop.
    qint64 sink = 0;
    for (int i = 0; i < runCount; ++i) {
        runs << bench::timeMs([&] {
            sqlite3_stmt* st = nullptr;
            // Preparing is inside the timed part, so each run pays for parsing and planning the
            // SELECT as well as for its rows.
            sqlite3_prepare_v2(db, text.constData(), text.size(), &st, nullptr);
            for (int p = 0; p < params.size(); ++p) {
                const QVariant& value = params.at(p);
                // Dates are bound in the same ISO form that fillListJobs() stores, so comparing
                // them as text follows the calendar.
                const QByteArray v = value.userType() == QMetaType::QDate
                                         ? value.toDate().toString(Qt::ISODate).toUtf8()
                                         : value.toString().toUtf8();
                sqlite3_bind_text(st, p + 1, v.constData(), v.size(), SQLITE_TRANSIENT);
            }
            *rows = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++*rows;
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                    // Reads each value by its stored type, so SQLite does not have to convert it
                    // and add that cost to the time.
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sink += sqlite3_column_int64(st, c);
                        break;
                    case SQLITE_FLOAT:
                        sink += qint64(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) != nullptr);
                    }
                }
            }
            sqlite3_finalize(st);
        });
    }
    cn.Close();
    // Testing sink makes its value matter to the program's output, which keeps the compiler from
    // dropping the sums.
    if (sink == 42)
        std::printf(" ");
    return bench::median(runs);
}

} // namespace bench
