// Backup snapshots of the 200,000-job folder with some 3,000 documents, the ten-snapshot rotation in
// steady state: the first snapshot against cp -r and sync, a second one with a template changed
// against cp -al of the same tree, and one after a job was saved against cp -al and one online copy
// of the job database; and the longest the window stood still meanwhile.
#include "Bench.h"

#include "app/mdiMain.h"
#include "backup/BackupRoutines.h"
#include "backup/Snapshots.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/StallMeter.h"
#include "storage/DbBackup.h"
#include "storage/modMain.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

// Two of these are compared to tell whether a copy is complete; contents are not read.
struct Tally {
    qint64 files = 0;
    qint64 bytes = 0;
};

Tally tally(const QString& folder) {
    Tally t;
    // Hidden files count too, so a dot file lost or left behind in a copy shows up as a
    // difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++t.files;
        t.bytes += it.fileInfo().size();
    }
    return t;
}

void writeRandom(const QString& path, qint64 size, QRandomGenerator& rng) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (size > 0) {
        const qint64 n = std::min<qint64>(size, block.size());
        // Fills whole 32-bit words only. When n is not a multiple of 4, the last one to three
        // bytes keep what the block held, which does not matter here because just the sizes are
        // compared later.
        rng.fillRange(reinterpret_cast<quint32*>(block.data()), int(n / 4));
        f.write(block.constData(), n);
        size -= n;
    }
}

// About 300 MB in some three thousand files: many small saved reports and template documents, a few
// large ones, as a few years of work would leave them.
void fillAppFolder(const QString& app) {
    // The fixed seed gives the same sizes and contents on every run. Sizes and bytes are drawn
    // from the one generator, so adding or reordering files changes all that follow.
    QRandomGenerator rng(20240214);
    // Sizes run from 8 to 72 KB, about 40 MB in all; the templates below add about 120 MB and the
    // scans 140 MB. File 0 is "Client 0 Detail_0000.xls", the report benchBackup rewrites, so the
    // naming must stay in step with it.
    for (int i = 0; i < 1000; ++i)
        writeRandom(QStringLiteral("%1/reports/Client %2 Detail_%3.xls")
                        .arg(app)
                        .arg(i % 40)
                        .arg(i, 4, 10, QLatin1Char('0')),
                    8 * 1024 + rng.bounded(64 * 1024), rng);
    for (int i = 0; i < 2000; ++i)
        writeRandom(QStringLiteral("%1/templates/Folder %2/template %3.doc").arg(app).arg(i % 40).arg(i),
                    20 * 1024 + rng.bounded(80 * 1024), rng);
    for (int i = 0; i < 14; ++i)
        writeRandom(QStringLiteral("%1/templates/Scans/scan %2.pdf").arg(app).arg(i), 10 * 1024 * 1024, rng);
}

// Waits until sync has ended, so that writes still in the cache are not charged to whatever is
// timed next.
void flushWrites() {
    QProcess::execute(QStringLiteral("sync"), {});
}

const QStringList kFolders = {QStringLiteral("reports"), QStringLiteral("data"), QStringLiteral("templates")};

QStringList foldersOf(const QString& app) {
    QStringList out;
    for (const QString& f : kFolders)
        out << app + QLatin1Char('/') + f;
    return out;
}

} // namespace

void benchBackup() {
    platform::MessageBox::setTestMode(true);
    const QString app = bench::makeAppFolder(QStringLiteral("backup"));
    std::printf("making %d jobs over ten years and some 3,000 documents...\n", bench::kListJobs);
    std::fflush(stdout);
    QElapsedTimer sinceJobs;
    bench::fillListJobs(app);
    sinceJobs.start();
    fillAppFolder(app);
    // As on a working day, the job database was last written a while before the backup.
    if (sinceJobs.elapsed() < 3000)
        QThread::msleep(3000 - sinceJobs.elapsed());
    const Tally source = tally(app);
    std::printf("application folder: %lld files, %.1f MB (the job database %.1f MB)\n", source.files,
                source.bytes / 1048576.0, QFileInfo(app + QStringLiteral("/data/dB.mdb")).size() / 1048576.0);
    std::fflush(stdout);

    const QString outRoot = QDir::temp().filePath(QStringLiteral("quillwright-bench/backup-out"));
    // cp -al links to the files it copies, which changes their change time: it links a copy of the
    // folder (the same tree) so that the application's files are as the user's would be.
    const QString linkSource = QDir::temp().filePath(QStringLiteral("quillwright-bench/backup-link-source"));
    QDir(linkSource).removeRecursively();
    QDir().mkpath(linkSource);
    QProcess::execute(QStringLiteral("cp"),
                      QStringList{QStringLiteral("-a")} + foldersOf(app) + QStringList{linkSource});
    const QString ours = outRoot + QStringLiteral("/ours");
    const QString reference = outRoot + QStringLiteral("/reference");
    // The backups run from the application's window, as the user starts them.
    mdiMain window;
    window.show();
    QDateTime when = QDateTime::currentDateTime();
    platform::StallMeter stalls;
    double longestStall = 0;
    auto snapshotNow = [&](QVector<double>* times) {
        when = when.addSecs(10);
        platform::Clock::setNow(when);
        QString path = ours;
        bool ok = false;
        stalls.start();
        const double ms = bench::timeMs([&] { ok = modMain::BackUpFolders(path); });
        stalls.stop();
        longestStall = qMax(longestStall, stalls.longestMs());
        if (!ok)
            qFatal("BackUpFolders failed: %s", qPrintable(platform::MessageBox::lastText()));
        if (times)
            *times << ms;
        // The rotated snapshot's files go after the backup; not while the next figure is taken.
        Snapshots::waitForRemovals();
    };
    auto freshReference = [&] {
        QDir(reference).removeRecursively();
        QDir().mkpath(reference);
        flushWrites();
    };
    const QString templ = app + QStringLiteral("/templates/Folder 0/template 0.doc");
    auto changeTemplate = [&] { writeRandom(templ, 40 * 1024, *QRandomGenerator::global()); };

    // The first snapshot, into an empty backup folder, against cp -r followed by sync: the snapshot is
    // on the medium before it is named.
    QVector<double> firstMs, durableMs;
    for (int run = 0; run < 3; ++run) {
        QDir(ours).removeRecursively();
        QDir().mkpath(ours);
        auto copyReference = [&] {
            freshReference();
            durableMs << bench::runMs(QStringLiteral("cp"), QStringList{QStringLiteral("-r")} +
                                                                foldersOf(app) + QStringList{reference}) +
                             bench::runMs(QStringLiteral("sync"), {});
        };
        // Each copy starts with no writes of an earlier one pending; the order alternates.
        if (run % 2 == 1)
            copyReference();
        flushWrites();
        snapshotNow(&firstMs);
        if (run % 2 == 0)
            copyReference();
    }
    {
        const QString newest = QDir(ours).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).last();
        Tally copied = tally(ours + QLatin1Char('/') + newest);
        // The snapshot's own record of its databases is no file of the application's.
        const QFileInfo state(ours + QLatin1Char('/') + newest + QLatin1Char('/') +
                              Snapshots::kDatabaseState);
        if (state.exists()) {
            --copied.files;
            copied.bytes -= state.size();
        }
        const Tally copiedRef = tally(reference);
        if (copied.files != source.files || copied.bytes != source.bytes || copiedRef.files != source.files)
            qFatal("the copies differ from the source: %lld/%lld files", copied.files, copiedRef.files);
    }
    bench::ratio(QStringLiteral("first snapshot against cp -r and sync (median of 3)"),
                 bench::median(firstMs), bench::median(durableMs), 1.2);

    // Ten snapshots kept, as after ten working days: each new one rotates the oldest away.
    for (int i = 0; i < 9; ++i) {
        changeTemplate();
        snapshotNow(nullptr);
    }

    // One template changed, the job database not.
    QVector<double> secondMs, linkMs;
    for (int run = 0; run < 5; ++run) {
        changeTemplate();
        flushWrites();
        snapshotNow(&secondMs);
        freshReference();
        linkMs << bench::runMs(QStringLiteral("cp"), QStringList{QStringLiteral("-al")} +
                                                         foldersOf(linkSource) + QStringList{reference});
    }
    bench::ratio(
        QStringLiteral("second snapshot, one template changed and the database not, ten kept, against "
                       "cp -al (median of 5)"),
        bench::median(secondMs), bench::median(linkMs), 1.5);

    // One job saved since the last snapshot.
    QString dbFile, dbPassword;
    Connection::parseConnectionString(modMain::LocalDBConn(), &dbFile, &dbPassword);
    const QString dbCopy = outRoot + QStringLiteral("/online-copy.mdb");
    QVector<double> jobMs, jobRefMs;
    for (int run = 0; run < 5; ++run) {
        modMain::ActionQry(
            QStringLiteral("insert into jobs (jobdate,jobacctid,jobtypeid,jobreference,jobchar,"
                           "joblines,joblength) values (?,1,1,?,6500,100,'12:5')"),
            {QDate(2024, 2, 14), QStringLiteral("B%1").arg(run)});
        flushWrites();
        snapshotNow(&jobMs);
        freshReference();
        QFile::remove(dbCopy);
        flushWrites();
        DbError err;
        const double cpal =
            bench::runMs(QStringLiteral("cp"),
                         QStringList{QStringLiteral("-al")} + foldersOf(linkSource) + QStringList{reference});
        const double online = bench::timeMs([&] { DbBackup::copy(dbFile, dbCopy, dbPassword, &err); });
        jobRefMs << cpal + online;
    }
    bench::ratio(
        QStringLiteral("second snapshot after one job was saved, ten kept, against cp -al and one online "
                       "copy of the job database (median of 5)"),
        bench::median(jobMs), bench::median(jobRefMs), 1.5);
    bench::figure(QStringLiteral("longest stall of the event loop during the backups"), longestStall,
                  QStringLiteral("ms"), 50);
    platform::Clock::setNow(QDateTime());
    QDir(outRoot).removeRecursively();
    QDir(linkSource).removeRecursively();
    QDir(app).removeRecursively();
}
