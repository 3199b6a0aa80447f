#include "Bench.h"

#include "core/Schema.h"
#include "core/modMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace bench {

double median(QVector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs.isEmpty() ? 0 : runs.at(runs.size() / 2);
}

int pdfPages(const QString& pdf) {
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll())
        .count(QRegularExpression(QStringLiteral(R"(/Type\s*/Page(?!s))")));
}

QString makeAppFolder(const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("quillwright-bench/") + name);
    QDir(dir).removeRecursively();
    QStringList messages;
    QString error;
    if (!Schema::prepareAppFolder(dir, QStringLiteral("kqRW3071TeP"), QStringLiteral("xH203"), &messages,
                                  &error))
        qFatal("cannot prepare %s: %s", qPrintable(dir), qPrintable(error));
    modMain::setAppPath(dir);
    modMain::BuildConnectionStrings();
    return dir;
}

double timeMs(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

double runMs(const QString& program, const QStringList& args, const QByteArray& input, QByteArray* output) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const double ms = t.nsecsElapsed() / 1e6;
    if (output)
        *output = p.readAllStandardOutput();
    return ms;
}

void ratio(const QString& name, double oursMs, double referenceMs, double target) {
    const double r = referenceMs > 0 ? oursMs / referenceMs : 0;
    std::printf("%s: ours %.1f ms, reference %.1f ms, ratio %.2f (target at most %.2f) %s\n",
                qPrintable(name), oursMs, referenceMs, r, target, r <= target ? "ok" : "MISSED");
    std::fflush(stdout);
}

void figure(const QString& name, double value, const QString& unit, double target) {
    std::printf("%s: %.1f %s (target at most %.1f) %s\n", qPrintable(name), value, qPrintable(unit), target,
                value <= target ? "ok" : "MISSED");
    std::fflush(stdout);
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

} // namespace bench
