#pragma once

#include "storage/ProductionFigures.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace production {
class Charts;
}

// The production view: over a period and for a client, a type and (the owner on the agency's
// server) a typist, the lines of each day against the daily target, the lines per hour of timed line
// work, the last twelve months' amounts and the period's amounts by client, each as a chart with its
// figures in a table beside it, and a summary line above them. A window of its own, not modal; the
// charts are drawn by a module loaded when the first view opens.
class frmProduction : public QDialog {
    Q_OBJECT
public:
    explicit frmProduction(QWidget* parent = nullptr);
    ~frmProduction() override;

    // The four charts, in the order they stand.
    enum Chart { LinesPerDay, LinesPerHour, EarningsByMonth, EarningsByClient, ChartCount };

    // Reads the figures for the filters as they stand and draws them. Called on every change of a
    // filter; a From date later than the To date is said in the summary line, and nothing is read.
    void refresh();
    // Reads the client, type and typist lists again (a client or type was added, renamed or
    // deleted), keeping the choices that still exist, and redraws.
    void refillFilters();

    // The summary line of a period's days: "12 jobs · 1,950 lines · 9:45 h · 200 LPH · $234.00 · 130%
    // of target". Lines per hour are those of the timed line work, the share of the target that of
    // the average day with jobs.
    static QString summaryText(const QVector<ProductionFigures::Day>& days,
                               const QVector<ProductionFigures::TimedLines>& timed, int dailyTarget);
    // Today's figures for the main window's status bar: "Today: 1,950 lines · $234.00 · 130% of
    // target"; empty when they cannot be read.
    static QString todayText();
    // Lines per hour of timed line work, 0 without time.
    static double linesPerHour(qlonglong lines, qlonglong seconds);

    // Writes the chart as a PNG or an SVG picture by the file's ending (".svg", else PNG); false with
    // the reason when it could not.
    bool saveChart(Chart chart, const QString& path, QString* error);
    // Puts the chart on the clipboard as a picture.
    void copyChart(Chart chart);
    // Asks where to save the chart (PNG or SVG) and saves it there.
    void cmdSave_Click(Chart chart);
    // The whole view on one page to the default printer, through the office's printing layer.
    void cmdPrint_Click();

    // The filter as the controls give it; false when the From date is later than the To date.
    bool currentFilter(ProductionFigures::Filter* filter) const;

    // --- controls, named as their objectName ---
    QGroupBox* frPeriod = nullptr;
    QRadioButton* optRange[5] = {};
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QDateEdit* dtpOther = nullptr;
    QComboBox* cmbClient = nullptr;
    QComboBox* cmbAcct = nullptr;
    // The owner's typist filter on the agency's server, null elsewhere.
    QLabel* lblTypist = nullptr;
    QComboBox* cmbTypist = nullptr;
    QLabel* lblSummary = nullptr;
    QGroupBox* frChart[ChartCount] = {};
    // The chart views (null where the charts could not be loaded) and their tables.
    QWidget* chtChart[ChartCount] = {};
    QTableWidget* tblChart[ChartCount] = {};
    QPushButton* cmdSave[ChartCount] = {};
    QPushButton* cmdCopy[ChartCount] = {};
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void buildControls();
    void showTable(Chart chart, const QStringList& labels, const QStringList& texts,
                   const QVariantList& values);
    void showChart(Chart chart, const QString& title, const QStringList& labels,
                   const QVector<double>& values, int highlighted, double target, bool across,
                   const QString& format);

    production::Charts* m_charts = nullptr;
    bool m_owner = false;
};
