#include "storage/ProductionFigures.h"

#include "domain/Amounts.h"
#include "domain/Periods.h"
#include "domain/Unit.h"
#include "storage/ListedJobs.h"
#include "storage/modMain.h"

namespace ProductionFigures {

// Written with the functions SQLite and PostgreSQL share (no instr, strpos or split_part): the
// seconds are the one or two digits after the last colon, the minutes those before it, and the
// hours what stands before a second colon. Anything else (no length, "..", text) is 0.
QString lengthSecondsSql() {
    const QString l = QStringLiteral("jobs.joblength");
    const QString n = QStringLiteral("length(%1)").arg(l);
    // The digits of the last part: one when the colon stands second from the end.
    auto lastDigits = [](const QString& text, const QString& len) {
        return QStringLiteral("(CASE WHEN substr(%1,%2-1,1)=':' THEN 1 ELSE 2 END)").arg(text, len);
    };
    const QString a = lastDigits(l, n);
    const QString sec = QStringLiteral("CAST(substr(%1,%2-%3+1,%3) AS INTEGER)").arg(l, n, a);
    const QString head = QStringLiteral("substr(%1,1,%2-%3-1)").arg(l, n, a);
    const QString hn = QStringLiteral("(%1-%2-1)").arg(n, a);
    const QString b = lastDigits(head, hn);
    const QString min = QStringLiteral("CAST(substr(%1,%2-%3+1,%3) AS INTEGER)").arg(head, hn, b);
    const QString hour = QStringLiteral("CAST(substr(%1,1,%2-%3-1) AS INTEGER)").arg(head, hn, b);
    QString rest = l;
    for (char digit = '0'; digit <= '9'; ++digit)
        rest = QStringLiteral("replace(%1,'%2','')").arg(rest).arg(QLatin1Char(digit));
    const QString colons = QStringLiteral("(%1-length(replace(%2,':','')))").arg(n, l);
    // Only digits and one or two colons, each part there: "1::", ":5" and "1:234" are no lengths.
    const QString valid = QStringLiteral("%1 IS NOT NULL AND replace(%2,':','')='' AND %3 IN (1,2) AND "
                                         "%4 NOT LIKE ':%' AND %4 NOT LIKE '%:' AND %4 NOT LIKE '%::%' AND "
                                         "substr(%4,%5-%6,1)=':'")
                              .arg(l, rest, colons, l, n, a);
    const QString validHours = QStringLiteral("substr(%1,%2-%3,1)=':'").arg(head, hn, b);
    return QStringLiteral("(CASE WHEN %1 THEN CASE WHEN %2=1 THEN CAST(%3 AS INTEGER)*60+%4 "
                          "WHEN %5 THEN %6*3600+%7*60+%4 ELSE 0 END ELSE 0 END)")
        .arg(valid, colons, head, sec, validHours, hour, min);
}

namespace {

// The filter's client, type and typist as conditions, their values appended to params.
// Each of these appends its values to params: call them one statement at a time, in the order of the
// SQL, never as operands of one expression (whose order C++ leaves open).
QString selection(const Filter& f, QVariantList* params) {
    QString sql;
    if (f.clientId.isValid()) {
        sql += QStringLiteral(" AND jobs.jobacctid=?");
        *params << f.clientId;
    }
    if (f.typeId.isValid()) {
        sql += QStringLiteral(" AND jobs.jobtypeid=?");
        *params << f.typeId;
    }
    if (!f.typist.isEmpty()) {
        sql += ListedJobs::ownerCondition();
        *params << f.typist;
    }
    return sql;
}

QString period(const QDate& first, const QDate& last, QVariantList* params) {
    *params << first << last;
    return QStringLiteral(" AND jobs.jobdate Between ? and ?");
}

QString lineUnit(QVariantList* params) {
    *params << Units::stored(Unit::Line);
    return QStringLiteral("accttype.acctunit=?");
}

// Sums come back as whole numbers on both backends (PostgreSQL's sum of bigint is numeric), under a
// name of their own: the local files take a column named after the rate for money.
QString total(const QString& expr) {
    return QStringLiteral("CAST(sum(%1) AS BIGINT) AS total").arg(expr);
}

Currency fromCents(const QVariant& v) {
    return Currency::fromUnits(v.toLongLong() * (Currency::Scale / 100));
}

bool read(const Query& q, Recordset* rs, DbError* err) {
    return rs->Open(modMain::sDBConn, q.sql, q.params, err);
}

} // namespace

Query daysQuery(const Filter& f) {
    Query q;
    q.sql = QStringLiteral("select jobs.jobdate,count(*),") +
            total(QStringLiteral("CASE WHEN ") + lineUnit(&q.params) +
                  QStringLiteral(" THEN coalesce(jobs.joblines,0) ELSE 0 END")) +
            QLatin1Char(',') + total(lengthSecondsSql()) + QLatin1Char(',') + total(Amounts::jobCentsSql()) +
            ListedJobs::fromSql();
    q.sql += period(f.first, f.last, &q.params);
    q.sql += selection(f, &q.params);
    q.sql += QStringLiteral(" group by jobs.jobdate order by jobs.jobdate");
    return q;
}

Query timedLinesQuery(const Filter& f) {
    Query q;
    const QString seconds = lengthSecondsSql();
    q.sql = QStringLiteral("select jobs.jobdate,") + total(QStringLiteral("coalesce(jobs.joblines,0)")) +
            QLatin1Char(',') + total(seconds) + ListedJobs::fromSql() + QStringLiteral(" AND ") +
            lineUnit(&q.params) + QStringLiteral(" AND ") + seconds + QStringLiteral(">0");
    q.sql += period(f.first, f.last, &q.params);
    q.sql += selection(f, &q.params);
    q.sql += QStringLiteral(" group by jobs.jobdate order by jobs.jobdate");
    return q;
}

Query monthsQuery(const Filter& f, const QDate& lastMonth) {
    Query q;
    const QDate first = Periods::MonthFirst(lastMonth).addMonths(-11);
    const QString cents = Amounts::jobCentsSql();
    q.sql = QStringLiteral("select ");
    // One pass over the twelve months' jobs, one sum a month.
    for (int m = 0; m < 12; ++m) {
        const QDate from = first.addMonths(m);
        if (m > 0)
            q.sql += QLatin1Char(',');
        q.sql +=
            total(QStringLiteral("CASE WHEN jobs.jobdate Between ? and ? THEN %1 ELSE 0 END").arg(cents));
        q.params << from << Periods::MonthLast(from);
    }
    q.sql += ListedJobs::fromSql();
    q.sql += period(first, Periods::MonthLast(lastMonth), &q.params);
    q.sql += selection(f, &q.params);
    return q;
}

Query clientsQuery(const Filter& f) {
    Query q;
    q.sql = QStringLiteral("select jobacct.id,jobacct.acctname,") + total(Amounts::jobCentsSql()) +
            ListedJobs::fromSql();
    q.sql += period(f.first, f.last, &q.params);
    q.sql += selection(f, &q.params);
    q.sql += QStringLiteral(" group by jobacct.id,jobacct.acctname order by 3 desc,jobacct.acctname");
    return q;
}

bool days(const Filter& f, QVector<Day>* out, DbError* err) {
    out->clear();
    Recordset rs;
    if (!read(daysQuery(f), &rs, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toDate(), rs.Fields(1).toLongLong(), rs.Fields(2).toLongLong(),
                     rs.Fields(3).toLongLong(), fromCents(rs.Fields(4))});
    return true;
}

bool timedLines(const Filter& f, QVector<TimedLines>* out, DbError* err) {
    out->clear();
    Recordset rs;
    if (!read(timedLinesQuery(f), &rs, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toDate(), rs.Fields(1).toLongLong(), rs.Fields(2).toLongLong()});
    return true;
}

bool months(const Filter& f, const QDate& lastMonth, QVector<Currency>* out, DbError* err) {
    out->clear();
    Recordset rs;
    if (!read(monthsQuery(f, lastMonth), &rs, err))
        return false;
    for (int m = 0; m < 12; ++m)
        out->append(rs.Eof() ? Currency() : fromCents(rs.Fields(m)));
    return true;
}

bool clients(const Filter& f, QVector<ClientAmount>* out, DbError* err) {
    out->clear();
    Recordset rs;
    if (!read(clientsQuery(f), &rs, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toLongLong(), rs.Fields(1).toString(), fromCents(rs.Fields(2))});
    return true;
}

} // namespace ProductionFigures
