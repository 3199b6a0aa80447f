#pragma once

#include <QElapsedTimer>
#include <QString>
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
             QByteArray* output = nullptr);

// Prints "name: ours X ms, reference Y ms, ratio R (target at most T) ok|MISSED".
void ratio(const QString& name, double oursMs, double referenceMs, double target);
// Prints a plain figure, e.g. peak memory, against its target.
void figure(const QString& name, double value, const QString& unit, double target);

// The middle value of the runs (the median), 0 without runs.
double median(QVector<double> runs);
// The pages of a PDF file, 0 when it cannot be read.
int pdfPages(const QString& pdf);

// Peak resident memory of this process so far, in MB.
double peakRssMb();

} // namespace bench
