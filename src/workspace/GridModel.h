#pragma once

#include "storage/Database.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QVector>
#include <functional>
#include <memory>

// Read-only table model over a recordset snapshot: the rows the workspace grid is bound to. It shows
// them in the order of the column last sorted by (every column sorts by its values: numbers, money,
// dates and lengths as such, text without regard to case) and only those whose filter column holds
// the filter text; sourceRow() tells which row of the recordset a shown row is.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a column's values are shown: money in the locale's currency format and rates with all their
    // decimals (both right-aligned), lengths as h:mm:ss.
    enum Kind { Text, Money, Rate, Length };
    struct Column {
        QString caption;
        Kind kind = Text;
        // A cell worked out from its whole row: its text (DisplayRole, also the tool tip and what Find
        // and export see as its text) and its colours; an invalid value falls back on the plain cell.
        // The column still sorts by its stored value.
        std::function<QVariant(const QVector<QVariant>& row, int role)> cell = {};
        // What an empty cell, or one holding the stored placeholder ".", shows.
        QString blank = QString();
    };

    explicit GridModel(QObject* parent = nullptr);

    // Binds the model to the rows; an empty pointer unbinds it (the grid shows nothing). The sort and
    // the filter stay and apply to the new rows.
    void setData(std::shared_ptr<const Recordset::Data> data);
    void setColumns(const QVector<Column>& columns);
    const QVector<Column>& columns() const { return m_columns; }
    bool isBound() const { return m_data != nullptr; }
    // The cells are shown anew (what a cell shows may follow the clock).
    void redraw();

    // The recordset's row that shown row `row` is; -1 outside the rows.
    int sourceRow(int row) const;
    // The stored value of a shown row's column (EditRole).
    QVariant value(int row, int column) const;
    // How a shown cell reads (DisplayRole).
    QString text(int row, int column) const;

    // Shows only the rows whose column's text contains `text`, without regard to case; an empty text
    // shows every row.
    void setFilter(int column, const QString& text);
    QString filterText() const { return m_filterText; }
    // The column sorted by (-1: the order the rows came in) and its direction.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How a value is shown in a grid cell: dates as m/d/yyyy, date-times with the time, money plain
    // unless the column is a money or rate column.
    static QString cellText(const QVariant& v, Kind kind);
    // Orders two stored values as their kind does: nothing first, then numbers and money, then dates
    // and times, then text. A text that reads as a number, a date (m/d/yyyy) or a length (h:mm:ss)
    // sorts as one, so that columns stored as text sort by what they mean.
    static bool lessThan(const QVariant& a, const QVariant& b);

private:
    void rebuildOrder();
    QString cellTextAt(int sourceRow, int column) const;

    std::shared_ptr<const Recordset::Data> m_data;
    QVector<Column> m_columns;
    QVector<int> m_order;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_filterColumn = -1;
    QString m_filterText;
};

// Draws the grid's cells as the default delegate does, and remembers the size each text needs: the
// columns are measured anew on every List, and most of their texts (dates, clients, types, amounts)
// come again from row to row and from List to List.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable QHash<QString, QSize> m_sizes;
    mutable QFont m_font; // the sizes hold for this font and style only
    mutable const void* m_style = nullptr;
};
