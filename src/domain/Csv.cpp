/*
 * Turns stored values into CSV text or spreadsheet cells. valueText and cellValue treat empty
 * values alike through placeholder, and valueText relies on cellValue to recognise typed stamps;
 * document passes each text through field, so its callers hand over unquoted text.
 */
#include "domain/Csv.h"

#include "domain/Currency.h"
#include "domain/TextRules.h"

#include <QDateTime>

namespace Csv {

namespace {
// Only texts can be placeholders: a number 0 or a False is a value and is written.
bool placeholder(const QVariant& v) {
    if (v.isNull())
        return true;
    if (v.userType() != QMetaType::QString)
        return false;
    const QString s = v.toString().trimmed();
    return s.isEmpty() || s == QLatin1String(".");
}
} // namespace

QString field(const QString& text) {
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                        (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quoted)
        return text;
    // Quotes are doubled before the outer pair is added: say "hi" becomes "say ""hi""".
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray document(const QVector<QStringList>& records) {
    QString out;
    for (const QStringList& r : records) {
        QStringList fields;
        fields.reserve(r.size());
        for (const QString& f : r)
            fields << field(f);
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QVariant cellValue(const QVariant& value, bool stamp) {
    if (placeholder(value))
        return QVariant();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().toDouble();
    // A text that does not read as a date and time falls through and is returned as it was typed.
    if (stamp && value.userType() == QMetaType::QString) {
        QDateTime at;
        if (TextRules::parseDateTime(value.toString().trimmed(), &at) && at.isValid())
            return at;
    }
    return value;
}

QString valueText(const QVariant& value, bool stamp) {
    if (placeholder(value))
        return QString();
    // Money is written before cellValue is asked, because that would turn the exact amount into a
    // double.
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().toPlainString();
    const QVariant v = cellValue(value, stamp);
    switch (v.userType()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // The T is quoted to stand for itself in the format. Fractions of a second and the time
        // zone are not written.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same number, always with a dot.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    return v.toString();
}

} // namespace Csv
