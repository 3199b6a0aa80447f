#pragma once

#include "storage/Database.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QVector>
#include <functional>
#include <memory>

// Read-only table model over a recordset snapshot: the rows the workspace grid is bound to.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a column's values are shown: money in the locale's currency format and rates with all their
    // decimals (both right-aligned), lengths as h:mm:ss.
    enum Kind { Text, Money, Rate, Length };
    struct Column {
        QString caption;
        Kind kind = Text;
        // A cell worked out from its whole row: its text (DisplayRole, also the tool tip) and its
        // colours; an invalid value falls back on the plain cell.
        std::function<QVariant(const QVector<QVariant>& row, int role)> cell;
    };

    explicit GridModel(QObject* parent = nullptr);

    // Binds the model to the rows; an empty pointer unbinds it (the grid shows nothing).
    void setData(std::shared_ptr<const Recordset::Data> data);
    void setColumns(const QVector<Column>& columns);
    const QVector<Column>& columns() const { return m_columns; }
    bool isBound() const { return m_data != nullptr; }
    // The cells are shown anew (what a cell shows may follow the clock).
    void redraw();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How a value is shown in a grid cell: dates as m/d/yyyy, date-times with the time, money plain
    // unless the column is a money or rate column.
    static QString cellText(const QVariant& v, Kind kind);

private:
    std::shared_ptr<const Recordset::Data> m_data;
    QVector<Column> m_columns;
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
