#include "workspace/GridModel.h"

#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/JobFigures.h"
#include "domain/TextRules.h"

#include <QWidget>

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void GridModel::setData(std::shared_ptr<const Recordset::Data> data) {
    beginResetModel();
    m_data = std::move(data);
    m_columns.clear();
    endResetModel();
}

void GridModel::setColumns(const QVector<Column>& columns) {
    m_columns = columns;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    redraw();
}

void GridModel::redraw() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_data)
        return 0;
    return m_data->rows.size();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_data)
        return 0;
    return m_data->names.size();
}

namespace {

QString moneyText(const Currency& c, GridModel::Kind kind) {
    switch (kind) {
    case GridModel::Money:
        return TextRules::currencyText(c);
    case GridModel::Rate:
        return JobFigures::rateText(c);
    default:
        return c.toPlainString();
    }
}

} // namespace

QString GridModel::cellText(const QVariant& v, Kind kind) {
    if (v.isNull())
        return QString();
    const bool currency = kind == Money || kind == Rate;
    if (v.userType() == qMetaTypeId<Currency>())
        return moneyText(v.value<Currency>(), kind);
    if (kind == Length)
        return JobClock::shownLength(v.toString());
    switch (v.userType()) {
    case QMetaType::QDate:
        return TextRules::dateText(v.toDate());
    case QMetaType::QDateTime:
        return TextRules::dateTimeTextAmPm(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (currency) {
        Currency c;
        if (Currency::parse(v.toString(), &c))
            return moneyText(c, kind);
    }
    return v.toString();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!m_data || !index.isValid() || index.row() >= m_data->rows.size())
        return QVariant();
    const Kind kind = index.column() < m_columns.size() ? m_columns.at(index.column()).kind : Text;
    if (index.column() < m_columns.size() && m_columns.at(index.column()).cell && role != Qt::EditRole) {
        const QVariant v =
            m_columns.at(index.column())
                .cell(m_data->rows.at(index.row()), role == Qt::ToolTipRole ? Qt::DisplayRole : role);
        if (v.isValid() || role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return v;
    }
    // The tool tip shows a cell's whole text where the column is too narrow for it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellText(m_data->rows.at(index.row()).value(index.column()), kind);
    if (role == Qt::TextAlignmentRole && (kind == Money || kind == Rate))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::EditRole)
        return m_data->rows.at(index.row()).value(index.column());
    return QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < m_columns.size())
        return m_columns.at(section).caption;
    return m_data ? m_data->names.value(section) : QVariant();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const void* style = option.widget ? static_cast<const void*>(option.widget->style()) : nullptr;
    // A new font or style, or more texts than a grid shows in a long while: measured afresh.
    if (option.font != m_font || style != m_style || m_sizes.size() > 20000) {
        m_sizes.clear();
        m_font = option.font;
        m_style = style;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto it = m_sizes.constFind(text);
    if (it != m_sizes.constEnd())
        return *it;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(text, size);
    return size;
}
