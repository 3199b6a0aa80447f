/*
 * Decides field by field which side of a row edited in two places wins. Each value is reduced to a
 * text key and same() compares the keys; the three field questions rest on it alone. merged() does
 * not report a conflict: where both sides hold different new values it returns mine, so a caller
 * has to ask bothChanged() first.
 */
#include "domain/RowMerge.h"

#include "domain/Currency.h"

#include <QDateTime>

namespace RowMerge {

namespace {

// The leading letter keeps kinds apart: the text 5 becomes s5, the number 5 becomes n5. Booleans
// share the n with integers, so true equals a stored 1.
QString key(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.userType() == qMetaTypeId<Currency>())
        return QStringLiteral("n") + v.value<Currency>().toPlainString();
    switch (v.userType()) {
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
        return QStringLiteral("t") + dt.toString(Qt::ISODate);
    }
    case QMetaType::QDate:
        return QStringLiteral("d") + v.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        return QStringLiteral("n") + QString::number(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("n") + QString::number(v.toLongLong());
    default:
        return QStringLiteral("s") + v.toString();
    }
}

} // namespace

bool same(const QVariant& a, const QVariant& b) {
    const bool aNull = a.isNull() || !a.isValid(), bNull = b.isNull() || !b.isValid();
    return aNull == bNull && key(a) == key(b);
}

bool changedElsewhere(const Field& f) {
    return f.baseKnown ? !same(f.theirs, f.base) : !same(f.theirs, f.mine);
}

bool bothChanged(const Field& f) {
    if (same(f.mine, f.theirs))
        return false;
    return !f.baseKnown || (!same(f.mine, f.base) && !same(f.theirs, f.base));
}

QVariant merged(const Field& f) {
    return f.baseKnown && same(f.mine, f.base) ? f.theirs : f.mine;
}

} // namespace RowMerge
