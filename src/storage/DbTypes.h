#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

// A session of the agency's server (PgBackend), as a connection holds it.
namespace PgBackend {
class Session;
struct ServerAddress;
struct SessionDeleter {
    void operator()(Session* session) const; // back to the pool of idle sessions, or closed
};
using SessionPtr = std::unique_ptr<Session, SessionDeleter>;
} // namespace PgBackend

// The values the data layer and its engines share: errors, typed numbers, the rules a change must keep
// and the rows a query reads. The functions are defined with the data layer (Database.cpp).

// A failure of the data layer: a number and a description, shown by the caller's error report.
struct DbError {
    long number = 0;
    QString description;

    bool isError() const { return number != 0; }
    void clear() {
        number = 0;
        description.clear();
    }
};

// Fills `err` when the caller asked for the reason.
inline void setDbError(DbError* err, long number, const QString& description) {
    if (err) {
        err->number = number;
        err->description = description;
    }
}

// Text that the user typed for a numeric column. It is tested to be a number when the statement is
// prepared; when it is not, the statement is not run and the failure is reported like any other.
// Whole-number columns round a fraction to the nearest whole number, half to even; money columns
// keep four decimals.
struct NumberText {
    enum Kind { Decimal, Whole, Money };
    QString text;
    Kind kind = Decimal;
};
Q_DECLARE_METATYPE(NumberText)

inline QVariant numberParam(const QString& text, NumberText::Kind kind = NumberText::Decimal) {
    return QVariant::fromValue(NumberText{text, kind});
}
inline QVariant wholeParam(const QString& text) {
    return numberParam(text, NumberText::Whole);
}
inline QVariant moneyParam(const QString& text) {
    return numberParam(text, NumberText::Money);
}

// Reads a plain decimal as typed ("12", "-3", "1.5", " 7 "). Whole numbers come back as qlonglong,
// others as double. False when the text is not a number.
bool parseNumberText(const QString& text, QVariant* out);

// A rule a change must keep: a condition on NEW (in SQL both engines read) that refuses the change,
// and the message naming the field, in words a person can act on.
struct DataRule {
    const char* table;
    const char* refused;
    const char* message;
};
const QVector<DataRule>& dataRules();

// The rows of a SELECT: the column names and the values, row by row.
struct RecordData {
    QStringList names;
    QVector<QVector<QVariant>> rows;
};
