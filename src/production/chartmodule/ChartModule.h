#pragma once

// The charts of the production view are drawn by a module loaded when the view first opens, so that
// Qt Charts and Qt SVG (and what they pull in) cost nothing at start-up. The view hands each chart
// its figures; the module only draws. The interface is virtual calls through one object, so the
// module needs no symbol of the program.

#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

namespace production {

// A bar chart: one bar a label, optionally one bar set apart and a line across at a target.
struct Bars {
    QString title;
    QStringList labels;
    QVector<double> values;
    int highlighted = -1; // the bar drawn in the highlight colour, -1 none
    double target = 0;    // a line across the bars at this value, 0 none
    QString targetName;   // the line's name in the legend
    bool across = false;  // bars across the chart, the first at the top
    QString valueFormat;  // the value axis' labels, as printf writes them ("%.0f", "$%.2f")
};

class Charts {
public:
    virtual ~Charts() = default;
    // A chart view, empty until its figures are shown.
    virtual QWidget* create(QWidget* parent) = 0;
    virtual void show(QWidget* chart, const Bars& bars) = 0;
    // The chart as a scalable picture; false when the file could not be written.
    virtual bool writeSvg(QWidget* chart, const QString& path) = 0;
};

} // namespace production

// The module's entry point.
extern "C" production::Charts* qw_charts_module();
