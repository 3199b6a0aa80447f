#include "production/chartmodule/ChartModule.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>

namespace {

// At most this many labels under the bars.
constexpr int kLabelsBelow = 6;

class ChartsImpl : public production::Charts {
public:
    QWidget* create(QWidget* parent) override {
        auto* view = new QChartView(new QChart, parent);
        view->setRenderHint(QPainter::Antialiasing);
        view->chart()->legend()->hide();
        view->chart()->setMargins(QMargins(2, 2, 2, 2));
        view->chart()->setBackgroundRoundness(0);
        return view;
    }

    void show(QWidget* widget, const production::Bars& bars) override {
        auto* view = qobject_cast<QChartView*>(widget);
        if (!view)
            return;
        QChart* chart = view->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis);
        chart->setTitle(bars.title);

        // Two sets stacked: the ordinary bars and the one set apart, each 0 where the other stands.
        auto* plain = new QBarSet(bars.title);
        auto* apart = new QBarSet(bars.title);
        const QColor colour = chart->palette().color(QPalette::Highlight);
        plain->setColor(colour.lighter(130));
        plain->setBorderColor(colour.lighter(130));
        apart->setColor(colour.darker(140));
        apart->setBorderColor(colour.darker(140));
        // Bars across read from the top: the axis counts from the bottom, so the first goes last.
        const int n = bars.values.size();
        QStringList labels;
        double top = bars.target;
        for (int k = 0; k < n; ++k) {
            const int i = bars.across ? n - 1 - k : k;
            const double v = bars.values.at(i);
            *plain << (i == bars.highlighted ? 0.0 : v);
            *apart << (i == bars.highlighted ? v : 0.0);
            // The axis keeps one category a name: two clients of one name stay two bars.
            QString label = bars.labels.value(i);
            while (labels.contains(label))
                label += QChar(0x200B);
            labels << label;
            top = qMax(top, v);
        }
        QAbstractBarSeries* series = bars.across
                                         ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                                         : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
        series->append(plain);
        series->append(apart);
        series->setBarWidth(0.8);
        chart->addSeries(series);

        // Names across stand beside each bar; days and months below are too many for a label each:
        // every so many bars have theirs, so that none is cut.
        QAbstractAxis* categories = nullptr;
        if (bars.across) {
            auto* names = new QBarCategoryAxis;
            names->append(labels);
            categories = names;
        } else {
            auto* below = new QCategoryAxis;
            below->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            below->setRange(-0.5, qMax(n, 1) - 0.5);
            const int step = qMax(1, (n + kLabelsBelow - 1) / kLabelsBelow);
            for (int i = 0; i < n; i += step)
                below->append(labels.at(i), i);
            below->setGridLineVisible(false);
            categories = below;
        }
        auto* values = new QValueAxis;
        values->setLabelFormat(bars.valueFormat.isEmpty() ? QStringLiteral("%.0f") : bars.valueFormat);
        if (top > 0) {
            values->setRange(0, top * 1.1);
            values->applyNiceNumbers();
        } else {
            // Nothing to show: one step from 0, not six labels of a rounded 0.
            values->setRange(0, 1);
            values->setTickCount(2);
        }
        chart->addAxis(categories, bars.across ? Qt::AlignLeft : Qt::AlignBottom);
        chart->addAxis(values, bars.across ? Qt::AlignBottom : Qt::AlignLeft);
        series->attachAxis(categories);
        series->attachAxis(values);

        if (bars.target > 0 && !bars.values.isEmpty()) {
            // The target across the whole width: from before the first bar to after the last.
            auto* line = new QLineSeries;
            line->setName(bars.targetName);
            line->append(-0.5, bars.target);
            line->append(n - 0.5, bars.target);
            QPen pen(chart->palette().color(QPalette::WindowText));
            pen.setWidth(2);
            pen.setStyle(Qt::DashLine);
            line->setPen(pen);
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
        }
    }

    bool writeSvg(QWidget* widget, const QString& path) override {
        auto* view = qobject_cast<QChartView*>(widget);
        if (!view)
            return false;
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(view->size());
        svg.setViewBox(QRect(QPoint(0, 0), view->size()));
        svg.setTitle(view->chart()->title());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        view->render(&painter);
        return painter.end() && QFile::exists(path);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT production::Charts* qw_charts_module() {
    static ChartsImpl charts;
    return &charts;
}
