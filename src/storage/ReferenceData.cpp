/*
 * Runs the SELECTs that list clients and account/job types and the one that loads a single type,
 * on the shared connection modMain::sDBConn. Most lists hand their statement to readItems;
 * typesWithClients walks its own rows because it builds each name from two columns. A list is
 * emptied before its query runs, so after a failed open the caller holds an empty list and not the
 * previous one.
 */
#include "storage/ReferenceData.h"

#include "storage/modMain.h"

namespace ReferenceData {

namespace {
// Columns are read by position: the statement has to select the id first and the name second.
bool readItems(const QString& sql, const QVariantList& params, Items* out, DbError* err) {
    out->clear();
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, sql, params, err))
        return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toLongLong(), rs.Fields(1).toString()});
    return true;
}
} // namespace

bool clients(Items* out, DbError* err) {
    return readItems(QStringLiteral("select id,acctname from jobacct"), {}, out, err);
}

bool clientsByName(Items* out, DbError* err) {
    return readItems(QStringLiteral("select ID,acctname from jobacct order by acctname asc"), {}, out, err);
}

bool allTypes(Items* out, DbError* err) {
    return readItems(QStringLiteral("select id,accttype from accttype"), {}, out, err);
}

bool typesWithClients(Items* out, DbError* err) {
    out->clear();
    Recordset rs;
    // The join drops a type whose acctid matches no client, so this list can be shorter than that
    // of allTypes.
    if (!rs.Open(
            modMain::sDBConn,
            QStringLiteral("select accttype.id,jobacct.acctname,accttype.accttype from accttype,jobacct") +
                QStringLiteral(
                    " where jobacct.id=accttype.acctid order by jobacct.acctname,accttype.accttype"),
            {}, err))
        return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toLongLong(),
                     rs.Fields(1).toString() + QStringLiteral(" \u2013 ") + rs.Fields(2).toString()});
    return true;
}

bool typesOfClient(qlonglong clientId, Items* out, DbError* err) {
    return readItems(QStringLiteral("select ID,accttype from accttype where acctid=? order by accttype asc"),
                     {clientId}, out, err);
}

// found is written only once the query has opened, so look at the return value first.
bool type(qlonglong id, Type* out, bool* found, DbError* err) {
    Recordset rs;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select jobacct.acctname,accttype.accttype,accttype.acctunit") +
                     QStringLiteral(",accttype.acctrate,accttype.acctcharline,accttype.acctincrement,"
                                    "accttype.acctcountrule,accttype.acctturnaround,accttype.acctstat,"
                                    "jobacct.acctturnaround,jobacct.acctweekends ") +
                     QStringLiteral("from accttype,jobacct") +
                     QStringLiteral(" where jobacct.id=accttype.acctid and ") +
                     QStringLiteral("accttype.id=?"),
                 {id}, err))
        return false;
    *found = !rs.Eof();
    // A missing type is no failure: out keeps what it held.
    if (!*found)
        return true;
    out->id = id;
    // The field numbers below follow the order of the select list; a column added in its middle
    // shifts them.
    out->clientName = rs.Fields(0).toString();
    out->name = rs.Fields(1).toString();
    out->unit = Units::fromStored(rs.Fields(2).toString());
    // Only a value that arrives as Currency is a rate; null becomes no rate, which stays distinct
    // from a rate of 0.
    const QVariant rate = rs.Fields(3);
    out->rate = rate.userType() == qMetaTypeId<Currency>() ? std::optional<Currency>(rate.value<Currency>())
                                                           : std::nullopt;
    out->charLine = rs.Fields(4).toLongLong();
    out->increment = rs.Fields(5).toInt();
    out->countRule = rs.Fields(6).toInt();
    // toInt() would turn a null into 0 hours, so null is tested first and kept as "none".
    auto hours = [&rs](int i) {
        return rs.Fields(i).isNull() ? std::nullopt : std::optional<int>(rs.Fields(i).toInt());
    };
    out->turnaround = hours(7);
    out->stat = rs.Fields(8).toInt() != 0;
    out->clientTurnaround = hours(9);
    // Null counts as yes here, unlike stat above, where null reads as 0 and so as no.
    out->countWeekends = rs.Fields(10).isNull() || rs.Fields(10).toInt() != 0;
    return true;
}

} // namespace ReferenceData
