// The backup copy against cp -r of the same three folders.
#include "Bench.h"

#include "backup/BackupRoutines.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

struct Tally {
    qint64 files = 0;
    qint64 bytes = 0;
};

Tally tally(const QString& folder) {
    Tally t;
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
        rng.fillRange(reinterpret_cast<quint32*>(block.data()), int(n / 4));
        f.write(block.constData(), n);
        size -= n;
    }
}

// About 300 MB in some three thousand files: many small saved reports and template documents, a few
// large ones, as a few years of work would leave them.
void fillAppFolder(const QString& app) {
    QRandomGenerator rng(20240214);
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

double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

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
    QVector<double> oursMs, referenceMs;
    for (int run = 0; run < 5; ++run) {
        for (const QString& d : {ours, reference}) {
            QDir(d).removeRecursively();
            QDir().mkpath(d);
        }
        // Each copy starts with no writes of an earlier one still pending; the order alternates.
        auto measureOurs = [&] {
            flushWrites();
            QString path = ours;
            bool ok = false;
            oursMs << bench::timeMs([&] { ok = modMain::BackUpFolders(path); });
            if (!ok)
                qFatal("BackUpFolders failed: %s", qPrintable(platform::MessageBox::lastText()));
        };
        auto measureReference = [&] {
            flushWrites();
            referenceMs << bench::runMs(QStringLiteral("cp"),
                                        {QStringLiteral("-r"), app + QStringLiteral("/reports"),
                                         app + QStringLiteral("/data"), app + QStringLiteral("/templates"),
                                         reference});
        };
        if (run % 2 == 0) {
            measureOurs();
            measureReference();
        } else {
            measureReference();
            measureOurs();
        }
    }
    const Tally copied = tally(ours);
    const Tally copiedRef = tally(reference);
    if (copied.files != source.files || copied.bytes != source.bytes || copiedRef.bytes != source.bytes)
        qFatal("the copies differ from the source: %lld/%lld files", copied.files, copiedRef.files);
    bench::ratio(QStringLiteral("BackUpFolders of 300 MB against cp -r (median of 5)"), median(oursMs),
                 median(referenceMs), 1.2);
    QDir(outRoot).removeRecursively();
    QDir(app).removeRecursively();
}
