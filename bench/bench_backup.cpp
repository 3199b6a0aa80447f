// Backup snapshots against cp -r of the same three folders: the first one, and one after a single
// file has changed.
#include "Bench.h"

#include "backup/BackupRoutines.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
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

// Unlike bench::median this has no answer for an empty list; the callers pass five times each.
double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Waits until sync has ended, so that writes still in the cache are not charged to whatever is
// timed next.
void flushWrites() {
    QProcess::execute(QStringLiteral("sync"), {});
}

} // namespace

void benchBackup() {
    platform::MessageBox::setTestMode(true);
    const QString app = bench::makeAppFolder(QStringLiteral("backup"));
    fillAppFolder(app);
    const Tally source = tally(app);
    std::printf("application folder: %lld files, %.1f MB\n", source.files, source.bytes / 1048576.0);

    const QString outRoot = QDir::temp().filePath(QStringLiteral("quillwright-bench/backup-out"));
    const QString ours = outRoot + QStringLiteral("/ours");
    const QString reference = outRoot + QStringLiteral("/cp");
    auto snapshotNow = [&](QVector<double>* times) {
        QString path = ours;
        bool ok = false;
        const double ms = bench::timeMs([&] { ok = modMain::BackUpFolders(path); });
        if (!ok)
            qFatal("BackUpFolders failed: %s", qPrintable(platform::MessageBox::lastText()));
        if (times)
            *times << ms;
    };
    auto copyReference = [&](QVector<double>* times) {
        // Deleting the old copy and flushing that deletion happen before the clock starts. The
        // folder is made again because cp needs an existing target when it is given several
        // sources.
        QDir(reference).removeRecursively();
        QDir().mkpath(reference);
        flushWrites();
        *times << bench::runMs(QStringLiteral("cp"), {QStringLiteral("-r"), app + QStringLiteral("/reports"),
                                                      app + QStringLiteral("/data"),
                                                      app + QStringLiteral("/templates"), reference});
    };
    // The snapshot is flushed to the medium before it is named; cp leaves its writes in the cache.
    // The same copy followed by sync shows what that durability costs on this machine.
    auto copyReferenceDurably = [&](QVector<double>* times) {
        QDir(reference).removeRecursively();
        QDir().mkpath(reference);
        flushWrites();
        // The copy and the sync are timed separately and added, so the clearing above stays out of
        // this figure as well.
        const double cp =
            bench::runMs(QStringLiteral("cp"),
                         {QStringLiteral("-r"), app + QStringLiteral("/reports"),
                          app + QStringLiteral("/data"), app + QStringLiteral("/templates"), reference});
        *times << cp + bench::runMs(QStringLiteral("sync"), {});
    };
    QVector<double> firstMs, secondMs, referenceMs, durableMs;
    for (int run = 0; run < 5; ++run) {
        // With the folder emptied, the next snapshot is a first one again and finds nothing of an
        // earlier run to build on.
        QDir(ours).removeRecursively();
        QDir().mkpath(ours);
        // Each copy starts with no writes of an earlier one still pending; the order alternates.
        if (run % 2 == 0) {
            flushWrites();
            snapshotNow(&firstMs);
            copyReference(&referenceMs);
            copyReferenceDurably(&durableMs);
        } else {
            copyReferenceDurably(&durableMs);
            copyReference(&referenceMs);
            flushWrites();
            snapshotNow(&firstMs);
        }
        // One saved report changed since the first snapshot; a second later, so the names differ.
        writeRandom(app + QStringLiteral("/reports/Client 0 Detail_0000.xls"), 40 * 1024,
                    *QRandomGenerator::global());
        // Moves the clock ahead of the real time for the second snapshot only, by 1 second in run
        // 0 and by 41 in run 4.
        platform::Clock::setNow(QDateTime::currentDateTime().addSecs(run * 10 + 1));
        flushWrites();
        snapshotNow(&secondMs);
        platform::Clock::setNow(QDateTime());
    }
    // The folder was emptied when the last run began, so it holds that run's two snapshots, and
    // the last by name is taken as the second.
    const QString newest = QDir(ours).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).last();
    const Tally copied = tally(ours + QLatin1Char('/') + newest);
    const Tally copiedRef = tally(reference);
    // Counted again because the rewritten report may differ in size from the generated one, which
    // makes the first tally out of date.
    const Tally now = tally(app);
    // The reference was copied before the last rewrite, so only its number of files is compared.
    // The check also needs the application folder to hold no files outside reports, data and
    // templates, the three that cp is given.
    if (copied.files != now.files || copied.bytes != now.bytes || copiedRef.files != now.files)
        qFatal("the copies differ from the source: %lld/%lld files", copied.files, copiedRef.files);
    bench::ratio(QStringLiteral("first snapshot of 300 MB against cp -r (median of 5)"), median(firstMs),
                 median(referenceMs), 1.2);
    bench::ratio(QStringLiteral("first snapshot of 300 MB against cp -r and sync (median of 5)"),
                 median(firstMs), median(durableMs), 1.2);
    bench::ratio(QStringLiteral("second snapshot, one file changed, against cp -r (median of 5)"),
                 median(secondMs), median(referenceMs), 0.1);
    // A qFatal above skips this and leaves both folders; the next run clears them before using
    // them.
    QDir(outRoot).removeRecursively();
    QDir(app).removeRecursively();
}
