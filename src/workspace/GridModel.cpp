/*
 * Shows recordset rows in a grid without copying or moving them: the sorted and filtered view is
 * only m_order, a list of source row numbers. Binding, filtering and sorting all end in
 * rebuildOrder(), which first picks the rows by their shown text and then sorts them by keys made
 * from the stored values. A shown row number has to go through m_order before it is used on the
 * recordset. setData() drops the column descriptions, so setColumns() belongs after it. The
 * delegate at the end caches cell sizes by text.
 */
#include "workspace/GridModel.h"

#include "domain/Currency.h"
#include "domain/JobClock.h"
#include "domain/JobFigures.h"
#include "domain/TextRules.h"

#include <QRegularExpression>
#include <QWidget>
#include <algorithm>

namespace {

// What a value sorts as. Kinds in their order: nothing, a number, a moment, a text.
struct SortKey {
    // keyLess compares kinds by their position here, so changing the order of these names changes
    // the order of mixed columns.
    enum Kind { Nothing, Number, Moment, Text } kind = Nothing;
    double number = 0;
    QDateTime moment;
    QString text;
};

bool isPlaceholder(const QVariant& v) {
    if (v.isNull())
        return true;
    if (v.userType() != QMetaType::QString)
        return false;
    const QString s = v.toString().trimmed();
    return s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..");
}

// Typed values are settled first; text is then tried as a length, a number, a date with time and a
// plain date, and stays text when all of them fail.
SortKey sortKey(const QVariant& v) {
    SortKey k;
    if (isPlaceholder(v))
        return k;
    if (v.userType() == qMetaTypeId<Currency>()) {
        k.kind = SortKey::Number;
        k.number = v.value<Currency>().toDouble();
        return k;
    }
    switch (v.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        k.kind = SortKey::Number;
        k.number = v.toDouble();
        return k;
    case QMetaType::QDate:
        k.kind = SortKey::Moment;
        k.moment = QDateTime(v.toDate(), QTime(0, 0));
        return k;
    case QMetaType::QDateTime:
        k.kind = SortKey::Moment;
        k.moment = v.toDateTime();
        return k;
    // Seconds since midnight, the same unit as a length text below: the time 01:30:00 and the text
    // "1:30:00" both give 5400 and sort as equals.
    case QMetaType::QTime:
        k.kind = SortKey::Number;
        k.number = v.toTime().msecsSinceStartOfDay() / 1000.0;
        return k;
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    // Hours may have any number of digits, and minutes and seconds are not held below 60.
    // "100:00:00" gives 360000 and sorts after "99:59:59" with 359999, where a text comparison
    // would put it first; "0:90:00" equals "1:30:00".
    static const QRegularExpression length(QStringLiteral("^(\\d+):(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch m = length.match(s);
    if (m.hasMatch()) {
        k.kind = SortKey::Number;
        k.number = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
        return k;
    }
    bool number = false;
    const double d = s.toDouble(&number);
    if (number) {
        k.kind = SortKey::Number;
        k.number = d;
        return k;
    }
    QDateTime moment;
    QDate day;
    if (TextRules::parseDateTime(s, &moment) && moment.isValid()) {
        k.kind = SortKey::Moment;
        k.moment = moment;
        return k;
    }
    if (TextRules::parseDate(s, &day) && day.isValid()) {
        k.kind = SortKey::Moment;
        k.moment = QDateTime(day, QTime(0, 0));
        return k;
    }
    k.kind = SortKey::Text;
    k.text = s;
    return k;
}

bool keyLess(const SortKey& a, const SortKey& b) {
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
    case SortKey::Nothing:
        return false;
    case SortKey::Number:
        return a.number < b.number;
    case SortKey::Moment:
        return a.moment < b.moment;
    case SortKey::Text:
        break;
    }
    // Texts that differ only in case are told apart by the second comparison, so their order is
    // fixed: "ABC" comes before "abc".
    const int folded = QString::compare(a.text, b.text, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.text < b.text;
}

} // namespace

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void GridModel::setData(std::shared_ptr<const Recordset::Data> data) {
    beginResetModel();
    m_data = std::move(data);
    // With the columns gone, rebuildOrder matches a kept filter against the plain cell texts;
    // setColumns() runs it again once the blank texts and worked-out cells are known.
    m_columns.clear();
    rebuildOrder();
    endResetModel();
}

void GridModel::setColumns(const QVector<Column>& columns) {
    m_columns = columns;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // The blank texts may have changed what the filter matches.
    if (m_filterColumn >= 0 && !m_filterText.isEmpty()) {
        beginResetModel();
        rebuildOrder();
        endResetModel();
    } else {
        redraw();
    }
}

void GridModel::redraw() {
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::rebuildOrder() {
    m_order.clear();
    if (!m_data)
        return;
    const int rows = m_data->rows.size();
    m_order.reserve(rows);
    // A row is judged by its shown text, so a filter can hit a blank text or a formatted amount
    // that the stored value does not contain.
    for (int r = 0; r < rows; ++r)
        if (m_filterText.isEmpty() || m_filterColumn < 0 ||
            cellTextAt(r, m_filterColumn).contains(m_filterText, Qt::CaseInsensitive))
            m_order.append(r);
    // A sort column the bound data does not have leaves the rows in recordset order, while
    // m_sortColumn is kept for the next data.
    if (m_sortColumn < 0 || m_sortColumn >= m_data->names.size())
        return;
    // Each key is worked out once: parsing a text for every comparison would make a long list wait.
    QVector<SortKey> keys(rows);
    for (int r : qAsConst(m_order))
        keys[r] = sortKey(m_data->rows.at(r).value(m_sortColumn));
    const bool down = m_sortOrder == Qt::DescendingOrder;
    // Rows of equal value keep the order they came in, in both directions.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        // Descending swaps the two operands. Negating the result would make equal rows each less
        // than the other, which std::stable_sort does not allow.
        return down ? keyLess(keys.at(b), keys.at(a)) : keyLess(keys.at(a), keys.at(b));
    });
}

void GridModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, must follow their rows. Their source rows
    // are noted under the old order and looked up in the new one; the filter does not change here,
    // so each noted row is found again.
    const QModelIndexList before = persistentIndexList();
    QVector<int> sourceRows;
    for (const QModelIndex& i : before)
        sourceRows << sourceRow(i.row());
    m_sortColumn = column;
    m_sortOrder = order;
    rebuildOrder();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(m_order.indexOf(sourceRows.at(i)), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridModel::setFilter(int column, const QString& text) {
    if (column == m_filterColumn && text == m_filterText)
        return;
    // A reset, unlike sort(), because rows appear and vanish; persistent indexes do not survive
    // it.
    beginResetModel();
    m_filterColumn = column;
    m_filterText = text;
    rebuildOrder();
    endResetModel();
}

bool GridModel::lessThan(const QVariant& a, const QVariant& b) {
    return keyLess(sortKey(a), sortKey(b));
}

int GridModel::sourceRow(int row) const {
    return row >= 0 && row < m_order.size() ? m_order.at(row) : -1;
}

QVariant GridModel::value(int row, int column) const {
    const int r = sourceRow(row);
    return r < 0 ? QVariant() : m_data->rows.at(r).value(column);
}

QString GridModel::text(int row, int column) const {
    const int r = sourceRow(row);
    return r < 0 ? QString() : cellTextAt(r, column);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_data)
        return 0;
    return m_order.size();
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
    // Tested before the types, so any value of a length column that is neither null nor a Currency
    // goes to JobClock as text.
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
    // Money stored as text is parsed and formatted like a Currency; text that does not parse is
    // shown as it stands.
    if (currency) {
        Currency c;
        if (Currency::parse(v.toString(), &c))
            return moneyText(c, kind);
    }
    return v.toString();
}

QString GridModel::cellTextAt(int sourceRow, int column) const {
    const QVariant v = m_data->rows.at(sourceRow).value(column);
    // A worked-out cell wins over the blank text, and the blank text over the plain value. A
    // column without a description is shown as Text.
    const Column* col = column < m_columns.size() ? &m_columns.at(column) : nullptr;
    if (col && col->cell)
        return col->cell(m_data->rows.at(sourceRow), Qt::DisplayRole).toString();
    if (col && !col->blank.isNull() && isPlaceholder(v))
        return col->blank;
    return cellText(v, col ? col->kind : Text);
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!m_data || !index.isValid() || index.row() >= m_order.size())
        return QVariant();
    const Kind kind = index.column() < m_columns.size() ? m_columns.at(index.column()).kind : Text;
    // The tool tip shows a cell's whole text where the column is too narrow for it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cellTextAt(m_order.at(index.row()), index.column());
    // The display and tool-tip roles have returned by now, so the cell function is asked here for
    // colours and the like. EditRole skips it and gets the stored value below.
    if (index.column() < m_columns.size() && m_columns.at(index.column()).cell && role != Qt::EditRole) {
        const QVariant v = m_columns.at(index.column()).cell(m_data->rows.at(m_order.at(index.row())), role);
        if (v.isValid())
            return v;
    }
    if (role == Qt::TextAlignmentRole && (kind == Money || kind == Rate))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::EditRole)
        return m_data->rows.at(m_order.at(index.row())).value(index.column());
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
    // The text alone is the key, so equal texts share one size whatever their column. That holds
    // as long as a cell's size depends on nothing but its text, font and style.
    const auto it = m_sizes.constFind(text);
    if (it != m_sizes.constEnd())
        return *it;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(text, size);
    return size;
}
