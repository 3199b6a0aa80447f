/*
 * Turns a client's finished jobs into numbered invoices and reads back invoices, payments and
 * billing details. Free jobs are read as Candidate rows, linesFor groups them into lines, and
 * create stores invoice, lines and billed jobs in one transaction before readOn loads the result.
 * A job counts as taken while an invoice that is not cancelled lists it, and the same test decides
 * what may be billed, changed or counted. Functions that query return false on failure, with the
 * reason in the DbError. The local file and the server differ in how a transaction begins and how
 * a job's invoice is looked up.
 */
#include "storage/Invoices.h"

#include "domain/Amounts.h"
#include "domain/DocumentCount.h"
#include "storage/DatabaseSettings.h"
#include "storage/ListedJobs.h"
#include "storage/modMain.h"

#include <QHash>
#include <QSet>

namespace Invoices {

namespace {

// The error number of refusals made by this code itself, as opposed to failures of the engine. It
// must not be 0, which DbError::isError reads as no error.
constexpr long kRefused = 1;
// Numbering again after another program took the number: a few tries are plenty.
constexpr int kNumberingTries = 20;

// A money column: Currency as the engines read it, or a plain number where an expression lost its type.
Currency money(const QVariant& v) {
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    // A sum over no rows is NULL in SQL, so an invoice without payments comes out as 0 paid.
    if (v.isNull())
        return Currency();
    Currency c;
    if (v.userType() == QMetaType::QString && Currency::parse(v.toString(), &c))
        return c;
    return Currency::fromDouble(v.toDouble());
}

// Empty text is stored as NULL. Reading it with toString gives an empty string again, so callers
// see no difference.
QVariant text(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Rolls back whatever was begun, unless it was committed.
struct Transaction {
    // A reference, so the connection must be declared before the transaction and outlive it: the
    // destructor may still send ROLLBACK through it.
    Connection& cn;
    bool open = false;
    bool begin(DbError* err) {
        // The assignment is meant: open records whether BEGIN worked, so a failed begin is not
        // followed by a ROLLBACK. IMMEDIATE takes SQLite's write lock at once, before the jobs and
        // the highest number are read, so no other writer can change them before the commit.
        // PostgreSQL has no such form and gets a plain BEGIN.
        return open = cn.Execute(cn.isServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"),
                                 {}, err);
    }
    bool commit(DbError* err) {
        open = false;
        return cn.Execute(QStringLiteral("COMMIT"), {}, err);
    }
    // May be called twice: the second call finds open cleared and does nothing. Its own error is
    // dropped, so that the failure that led here stays the one reported.
    void rollback() {
        if (open)
            cn.Execute(QStringLiteral("ROLLBACK"), {}, nullptr);
        open = false;
    }
    // Early returns and the next try in create rely on this to undo a half-written invoice.
    ~Transaction() { rollback(); }
};

// Gives the first column of the first row. No row gives a null value, just as a stored NULL does,
// so a caller that must tell them apart needs another query.
bool scalar(Connection& cn, const QString& sql, const QVariantList& params, QVariant* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(cn, sql, params, err))
        return false;
    *out = rs.Eof() ? QVariant() : rs.Fields(0);
    return true;
}

// The condition of freeJobCondition for one engine.
QString freeJobConditionOn(bool server) {
    // The result starts with " and", so it can only follow an existing where condition, and the
    // query must name the table jobs. On the server a function answers for the invoice, since
    // roles other than the owner cannot see invoices (mayInvoice).
    if (server)
        return QStringLiteral(" and qw_job_invoice(jobs.id) is null");
    // A job whose only invoice was cancelled still has its invjob row, but none with
    // invcancelled=0, so it is free to be billed again.
    return QStringLiteral(" and not exists (select 1 from invjob,invoice where invjob.jobid=jobs.id and "
                          "invoice.id=invjob.invid and invoice.invcancelled=0)");
}

// The column order is a contract with candidateOf, which reads by position: the rate is column 8,
// the amount column 9 and the counting rule column 13. The client's id must be the first
// parameter, and conditions added behind bring theirs after it.
QString candidateSql(bool server) {
    return QStringLiteral("select jobs.id,jobs.jobdate,jobs.jobreference,jobs.jobtypeid,accttype.accttype,"
                          "accttype.acctunit,jobs.joblines,jobs.jobminutes,") +
           Amounts::jobRateSql() + QLatin1Char(',') + Amounts::jobAmountSql() +
           QStringLiteral(",jobs.jobchar,jobs.jobcountfile,jobs.jobcountsha,accttype.acctcountrule") +
           ListedJobs::fromSql() + QStringLiteral(" and jobs.jobacctid=?") + freeJobConditionOn(server);
}

Candidate candidateOf(const Recordset& rs, int r) {
    Candidate c;
    c.jobId = rs.value(r, 0).toLongLong();
    c.date = rs.value(r, 1).toDate();
    c.reference = rs.value(r, 2).toString();
    c.typeId = rs.value(r, 3).toLongLong();
    c.type = rs.value(r, 4).toString();
    c.unit = Units::fromStored(rs.value(r, 5).toString());
    // Hourly jobs are measured in minutes (column 7), jobs of the other units in lines (column 6).
    // The meaning of quantity therefore depends on unit wherever it is used.
    c.quantity = c.unit == Unit::Hourly ? rs.value(r, 7).toLongLong() : rs.value(r, 6).toLongLong();
    c.rate = money(rs.value(r, 8));
    // Each job is brought to cents before anything is added up, so the subtotal of an invoice
    // equals the sum of the amounts kept in invjob. The rate above is not rounded, because
    // linesFor groups by its exact value.
    c.amount = Amounts::toCents(money(rs.value(r, 9)));
    c.characters = rs.value(r, 10).toLongLong();
    c.countFile = rs.value(r, 11).toString();
    c.countSha = rs.value(r, 12).toString();
    c.countRule = rs.value(r, 13).toInt();
    return c;
}

// Adds the caller's condition behind the test for free jobs. The order by date and id also fixes
// the order of the invoice lines, since linesFor keeps the order of first appearance.
bool readCandidates(Connection& cn, const QString& condition, const QVariantList& params,
                    QVector<Candidate>* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(cn,
                 candidateSql(cn.isServer()) + condition + QStringLiteral(" order by jobs.jobdate,jobs.id"),
                 params, err))
        return false;
    // Cleared only after the query worked, so a failure leaves the caller's earlier list alone.
    out->clear();
    for (int r = 0; r < rs.RecordCount(); ++r)
        out->append(candidateOf(rs, r));
    return true;
}

// Joins the parts as lines of one block, trimmed and without blank ones: "Name", "" and " Mail "
// give two lines, not three.
QString joined(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char('\n'));
}

// The label for the tax number is added only when there is a number; otherwise the part is empty
// and joined drops it.
QString businessBlock(const Business& b) {
    return joined({b.name, b.address, b.phone, b.email,
                   b.taxNumber.isEmpty() ? QString() : QStringLiteral("Tax number: ") + b.taxNumber});
}

} // namespace

// False has two meanings: either the database could not be opened and err holds the reason, or the
// role is not the owner's and refusal holds the text to show. A local file has no roles, so
// whoever can open it may invoice.
bool mayInvoice(QString* refusal, DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    if (!cn.isServer() || DatabaseSettings::membership(cn) == QLatin1String("owner"))
        return true;
    *refusal =
        QStringLiteral("Invoices on the database server are the agency owner's. You are connected as %1, "
                       "so you can neither see nor make them.")
            .arg(cn.serverRole());
    return false;
}

namespace {

bool readBusinessOn(Connection& cn, Business* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(cn,
                 QStringLiteral("select bizname,bizaddress,bizphone,bizemail,biztaxnumber,bizpayment,bizlogo,"
                                "bizformat,bizfirst,bizterms,biztax1name,biztax1pct,biztax1on,biztax2name,"
                                "biztax2pct,biztax2on from business where id=1"),
                 {}, err))
        return false;
    *out = Business();
    // No row means that no business details were saved yet. That is not a failure: the defaults of
    // Business are returned, and create can work with them.
    if (rs.Eof())
        return true;
    out->name = rs.Fields(0).toString();
    out->address = rs.Fields(1).toString();
    out->phone = rs.Fields(2).toString();
    out->email = rs.Fields(3).toString();
    out->taxNumber = rs.Fields(4).toString();
    out->payment = rs.Fields(5).toString();
    out->logo = QByteArray::fromBase64(rs.Fields(6).toString().toLatin1());
    // An empty stored format keeps the default that Business starts with, so that numbering has a
    // format to work from.
    if (!rs.Fields(7).toString().isEmpty())
        out->numberFormat = rs.Fields(7).toString();
    // A NULL or 0 reads as 0 and is raised to 1, the lowest number an invoice may start with.
    out->firstNumber = qMax(1, rs.Fields(8).toInt());
    out->termsDays = rs.Fields(9).toInt();
    // The tax columns come in threes (name, percent, on) from column 10, so the second tax is read
    // from 13, 14 and 15. A column added to the select before them moves these positions.
    for (int t = 0; t < 2; ++t) {
        out->taxes[t].name = rs.Fields(10 + 3 * t).toString();
        out->taxes[t].percent = money(rs.Fields(11 + 3 * t));
        out->taxes[t].on = rs.Fields(12 + 3 * t).toInt() != 0;
    }
    return true;
}

} // namespace

bool readBusiness(Business* out, DbError* err) {
    Connection cn;
    return cn.Open(modMain::sDBConn, err) && readBusinessOn(cn, out, err);
}

// Writes the single row with id 1, by insert the first time and by update afterwards.
bool saveBusiness(const Business& b, DbError* err) {
    // Without the count in the format, the invoices of one year would all get the same number,
    // which the UNIQUE column invnumber refuses.
    if (!Invoicing::validNumberFormat(b.numberFormat)) {
        setDbError(err, kRefused,
                   QStringLiteral("The invoice number format needs {n} (or {n:3}) for the count."));
        return false;
    }
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    // The sixteen values serve both statements below, so their order must match both column lists.
    // The insert names id last and gives it a literal 1 for this reason.
    const QVariantList values{
        text(b.name), text(b.address), text(b.phone), text(b.email), text(b.taxNumber), text(b.payment),
        // Kept as Base64 text, which both engines bind as they bind any text.
        b.logo.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(b.logo.toBase64())), b.numberFormat,
        b.firstNumber, b.termsDays, text(b.taxes[0].name), QVariant::fromValue(b.taxes[0].percent),
        b.taxes[0].on ? 1 : 0, text(b.taxes[1].name), QVariant::fromValue(b.taxes[1].percent),
        b.taxes[1].on ? 1 : 0};
    QVariant present;
    if (!scalar(cn, QStringLiteral("select count(*) from business where id=1"), {}, &present, err))
        return false;
    if (present.toLongLong() == 0)
        return cn.Execute(
            QStringLiteral("insert into business (bizname,bizaddress,bizphone,bizemail,biztaxnumber,"
                           "bizpayment,bizlogo,bizformat,bizfirst,bizterms,biztax1name,biztax1pct,"
                           "biztax1on,biztax2name,biztax2pct,biztax2on,id) values "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
            values, err);
    return cn.Execute(
        QStringLiteral("update business set bizname=?,bizaddress=?,bizphone=?,bizemail=?,"
                       "biztaxnumber=?,bizpayment=?,bizlogo=?,bizformat=?,bizfirst=?,bizterms=?,"
                       "biztax1name=?,biztax1pct=?,biztax1on=?,biztax2name=?,biztax2pct=?,"
                       "biztax2on=? where id=1"),
        values, err);
}

namespace {

bool readClientBillingOn(Connection& cn, qlonglong clientId, ClientBilling* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(cn,
                 QStringLiteral("select acctname,acctaddress,acctemail,acctterms from jobacct where id=?"),
                 {clientId}, err))
        return false;
    *out = ClientBilling();
    // An unknown client gives empty details and success; the caller sees an empty name, not an
    // error.
    if (rs.Eof())
        return true;
    out->name = rs.Fields(0).toString();
    out->address = rs.Fields(1).toString();
    out->email = rs.Fields(2).toString();
    // -1 stands for no terms of the client's own, which makes create use those of the business. A
    // stored 0 is kept, as it is a real choice of zero days.
    out->termsDays = rs.Fields(3).isNull() ? -1 : rs.Fields(3).toInt();
    return true;
}

// Declared here because create calls it before its definition further down.
bool readOn(Connection& cn, qlonglong invoiceId, Invoice* out, DbError* err);

} // namespace

bool readClientBilling(qlonglong clientId, ClientBilling* out, DbError* err) {
    Connection cn;
    return cn.Open(modMain::sDBConn, err) && readClientBillingOn(cn, clientId, out, err);
}

// Lists the client's free jobs, both dates included. An invalid date leaves that end of the period
// open.
bool candidates(qlonglong clientId, const QDate& from, const QDate& to, QVector<Candidate>* out,
                DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    QString condition;
    // The parameters are bound by position, so each one is appended together with its condition:
    // client, then from, then to.
    QVariantList params{clientId};
    if (from.isValid()) {
        condition += QStringLiteral(" and jobs.jobdate>=?");
        params << from;
    }
    if (to.isValid()) {
        condition += QStringLiteral(" and jobs.jobdate<=?");
        params << to;
    }
    return readCandidates(cn, condition, params, out, err);
}

// Makes one line for each pair of job type and rate, in the order in which they first appear. Two
// jobs of one type at the same rate, with 100 and 50 lines for 12.00 and 6.00, give one line of
// 150 for 18.00; a third job of that type at another rate gets a line of its own.
QVector<Line> linesFor(const QVector<Candidate>& jobs) {
    QVector<Line> lines;
    // Maps a key to an index into lines and not to a pointer, since append may move the elements.
    QHash<QString, int> at;
    for (const Candidate& c : jobs) {
        const QString key = QString::number(c.typeId) + QLatin1Char('/') + QString::number(c.rate.units);
        auto it = at.find(key);
        if (it == at.end()) {
            // The size before the append is the index that the new line is about to get.
            it = at.insert(key, lines.size());
            Line l;
            l.type = c.type;
            l.unit = c.unit;
            l.rate = c.rate;
            lines.append(l);
        }
        Line& l = lines[*it];
        l.quantity += c.quantity;
        // The amounts of the jobs are added, not worked out again as quantity times rate, so
        // rounding cannot make the line differ from its jobs.
        l.amount += c.amount;
    }
    return lines;
}

bool create(qlonglong clientId, const QList<qlonglong>& jobIds, const QDate& today, Invoice* out,
            DbError* err) {
    return create(modMain::sDBConn, clientId, jobIds, today, out, err);
}

// Either the whole invoice is stored and returned in out, or the transaction is rolled back by
// Transaction when a step before the commit fails. Each try reads the jobs again and takes a new
// number; only a number already taken leads to another try.
bool create(const QString& connectionString, qlonglong clientId, const QList<qlonglong>& jobIds,
            const QDate& today, Invoice* out, DbError* err) {
    // An empty list would pass the comparison of sizes below, as 0 equals 0, and make an invoice
    // without lines.
    if (jobIds.isEmpty()) {
        setDbError(err, kRefused, QStringLiteral("Tick at least one job to invoice."));
        return false;
    }
    // Declared outside the loop, so that the connection outlives the transaction of each try. The
    // business and client details are read once and serve all tries.
    Connection cn;
    Business biz;
    ClientBilling client;
    if (!cn.Open(connectionString, err) || !readBusinessOn(cn, &biz, err) ||
        !readClientBillingOn(cn, clientId, &client, err))
        return false;
    for (int attempt = 0; attempt < kNumberingTries; ++attempt) {
        Transaction tx{cn};
        if (!tx.begin(err))
            return false;
        // One invoice is made at a time, so that two owners cannot bill one job twice; on the local
        // file BEGIN IMMEDIATE does the same. The number's constraint stays the last guard.
        if (cn.isServer() && !cn.Execute(QStringLiteral("LOCK TABLE invoice IN EXCLUSIVE MODE"), {}, err))
            return false;
        // The jobs as they are now, inside the transaction: one another invoice took since is refused.
        QVector<Candidate> free, jobs;
        // Reads the client's free jobs of all dates and then picks the ticked ones, so a job of
        // another client or one already billed is simply not found.
        if (!readCandidates(cn, QString(), {clientId}, &free, err))
            return false;
        const QSet<qlonglong> wanted(jobIds.cbegin(), jobIds.cend());
        for (const Candidate& c : free)
            if (wanted.contains(c.jobId))
                jobs.append(c);
        // With 5 jobs ticked and 3 found the message says 2. The ids must be distinct: one given
        // twice is found once and counts as missing.
        if (jobs.size() != jobIds.size()) {
            setDbError(err, kRefused,
                       QStringLiteral("%1 of the ticked jobs are on another invoice now or no longer exist. "
                                      "Nothing was invoiced; list the jobs again.")
                           .arg(jobIds.size() - jobs.size()));
            return false;
        }
        const int year = today.year();
        QVariant v;
        if (!scalar(cn, QStringLiteral("select max(invseq) from invoice where invyear=?"), {year}, &v, err))
            return false;
        // The count runs per year, and 0 marks a year without invoices. Cancelled invoices keep
        // their rows and so their numbers: after 7 comes 8, even if 7 was cancelled.
        int seq = v.isNull() ? 0 : v.toInt() + 1;
        if (seq == 0) {
            // The first number set in the business details starts the very first year invoiced.
            if (!scalar(cn, QStringLiteral("select count(*) from invoice"), {}, &v, err))
                return false;
            // With a first number of 41, the very first invoice gets 41 and the next one that year
            // 42, while the first of the following year gets 1.
            seq = v.toLongLong() == 0 ? biz.firstNumber : 1;
        }
        Invoice inv;
        inv.number = Invoicing::formatNumber(biz.numberFormat, year, seq);
        inv.clientId = clientId;
        // The names, addresses and payment details are copied as text, so a later change to the
        // client or the business leaves the invoice as it was issued.
        inv.client = client.name;
        inv.clientBlock = joined({client.name, client.address, client.email});
        inv.businessBlock = businessBlock(biz);
        inv.payment = biz.payment;
        inv.date = today;
        // The test is for 0 or more, so a client with 0 days keeps them; with -1 and business
        // terms of 30 the invoice gets 30.
        inv.termsDays = client.termsDays >= 0 ? client.termsDays : biz.termsDays;
        inv.due = Invoicing::dueDate(today, inv.termsDays);
        inv.lines = linesFor(jobs);
        for (const Line& l : inv.lines)
            inv.subtotal += l.amount;
        inv.total = inv.subtotal;
        // Both taxes are taken on the subtotal, not one on top of the other: 200.00 with 10 and 5
        // percent gives 20.00 and 10.00, a total of 230.00.
        for (int t = 0; t < 2; ++t) {
            if (!biz.taxes[t].on)
                continue;
            inv.taxes[t] = biz.taxes[t];
            inv.taxAmounts[t] = Invoicing::taxOn(inv.subtotal, biz.taxes[t].percent);
            inv.total += inv.taxAmounts[t];
        }
        // A tax that is off is stored as NULL in its three columns; readOn tells by the name
        // whether a tax applied.
        auto taxName = [&inv](int t) { return inv.taxes[t].on ? QVariant(inv.taxes[t].name) : QVariant(); };
        auto taxMoney = [&inv](int t, Currency c) {
            return inv.taxes[t].on ? QVariant::fromValue(c) : QVariant();
        };
        // Kept apart from err, because a number that was taken is no failure for the caller until
        // the tries run out.
        DbError insertErr;
        if (!cn.Execute(
                QStringLiteral("insert into invoice (invnumber,invyear,invseq,invacctid,invclient,"
                               "invclientblock,invbusiness,invpayment,invdate,invdue,invterms,invsubtotal,"
                               "invtax1name,invtax1pct,invtax1,invtax2name,invtax2pct,invtax2,invtotal,"
                               "invcancelled) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                {inv.number, year, seq, clientId, inv.client, inv.clientBlock, inv.businessBlock,
                 text(inv.payment), inv.date, inv.due, inv.termsDays, QVariant::fromValue(inv.subtotal),
                 taxName(0), taxMoney(0, inv.taxes[0].percent), taxMoney(0, inv.taxAmounts[0]), taxName(1),
                 taxMoney(1, inv.taxes[1].percent), taxMoney(1, inv.taxAmounts[1]),
                 QVariant::fromValue(inv.total)},
                &insertErr)) {
            // Another program took the number in the meantime: number again. Any other failure ends it.
            QVariant taken;
            // The rollback must come before the query: PostgreSQL refuses further statements in a
            // transaction in which one has failed.
            tx.rollback();
            // Looks for either of the two things that the table keeps unique, the number and the
            // pair of year and count. The error of this query is dropped, so that the insert's own
            // error is the one reported below.
            if (scalar(cn,
                       QStringLiteral(
                           "select count(*) from invoice where invnumber=? or (invyear=? and invseq=?)"),
                       {inv.number, year, seq}, &taken, nullptr) &&
                taken.toLongLong() > 0)
                continue;
            setDbError(err, insertErr.number, insertErr.description);
            return false;
        }
        // The number is unique, so it finds the new row's id in the same way on both engines.
        if (!scalar(cn, QStringLiteral("select id from invoice where invnumber=?"), {inv.number}, &v, err))
            return false;
        inv.id = v.toLongLong();
        // Line numbers start at 1 and record the order, which readOn uses to list the lines again.
        for (int i = 0; i < inv.lines.size(); ++i) {
            const Line& l = inv.lines.at(i);
            if (!cn.Execute(
                    QStringLiteral("insert into invline (invid,lineno,linetype,lineunit,lineqty,linerate,"
                                   "lineamount) values (?,?,?,?,?,?,?)"),
                    {inv.id, i + 1, l.type, Units::stored(l.unit), l.quantity, QVariant::fromValue(l.rate),
                     QVariant::fromValue(l.amount)},
                    err))
                return false;
        }
        for (const Candidate& c : jobs) {
            // A job without a rate of its own is billed at its type's: it keeps that rate from now on,
            // so that a later change of the type's rate changes no billed amount in any list or report.
            if (!cn.Execute(QStringLiteral("update jobs set jobrate=? where id=? and jobrate is null"),
                            {QVariant::fromValue(c.rate), c.jobId}, err))
                return false;
            // Must follow the update of the rate: once this row exists, the trigger
            // qw_invoiced_job_update refuses changes to the job. The row copies reference, date,
            // amount and count data as billed. An hourly job gets no line count, because its
            // quantity is in minutes.
            if (!cn.Execute(
                    QStringLiteral("insert into invjob (invid,jobid,jobamount,jobreference,jobdate,jobunit,"
                                   "jobcountfile,jobcountrule,jobchar,joblines,jobcountsha) values "
                                   "(?,?,?,?,?,?,?,?,?,?,?)"),
                    {inv.id, c.jobId, QVariant::fromValue(c.amount), c.reference, c.date,
                     Units::stored(c.unit), text(c.countFile), c.countRule, c.characters,
                     c.unit == Unit::Hourly ? QVariant() : QVariant(c.quantity), text(c.countSha)},
                    err))
                return false;
        }
        if (!tx.commit(err))
            return false;
        // Returns what the database holds now, so the caller gets the same values as from a later
        // read.
        return readOn(cn, inv.id, out, err);
    }
    // Reached only when each of the tries found its number taken; any other failure has returned
    // before.
    setDbError(err, kRefused, QStringLiteral("No free invoice number was found; try again."));
    return false;
}

bool read(qlonglong invoiceId, Invoice* out, DbError* err) {
    Connection cn;
    return cn.Open(modMain::sDBConn, err) && readOn(cn, invoiceId, out, err);
}

namespace {

// Runs three queries one after the other on the same Recordset: the invoice with its sum of
// payments, its lines, then its jobs. All goes into a local Invoice that is copied to out at the
// end, so a failure halfway leaves out unchanged.
bool readOn(Connection& cn, qlonglong invoiceId, Invoice* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(cn,
                 QStringLiteral(
                     "select invnumber,invacctid,invclient,invclientblock,invbusiness,invpayment,invdate,"
                     "invdue,invterms,invsubtotal,invtax1name,invtax1pct,invtax1,invtax2name,invtax2pct,"
                     "invtax2,invtotal,invcancelled,(select sum(payamount) from payment where "
                     "payment.invid=invoice.id) from invoice where id=?"),
                 {invoiceId}, err))
        return false;
    // Unlike missing business or client details, a missing invoice is an error.
    if (rs.Eof()) {
        setDbError(err, kRefused, QStringLiteral("The invoice is not in the database."));
        return false;
    }
    Invoice inv;
    inv.id = invoiceId;
    inv.number = rs.Fields(0).toString();
    inv.clientId = rs.Fields(1).toLongLong();
    inv.client = rs.Fields(2).toString();
    inv.clientBlock = rs.Fields(3).toString();
    inv.businessBlock = rs.Fields(4).toString();
    inv.payment = rs.Fields(5).toString();
    inv.date = rs.Fields(6).toDate();
    inv.due = rs.Fields(7).toDate();
    inv.termsDays = rs.Fields(8).toInt();
    inv.subtotal = money(rs.Fields(9));
    // Threes again, from column 10: name, percent, amount. There is no column for on or off, so a
    // name that is not NULL means that the tax was applied.
    for (int t = 0; t < 2; ++t) {
        inv.taxes[t].on = !rs.Fields(10 + 3 * t).isNull();
        inv.taxes[t].name = rs.Fields(10 + 3 * t).toString();
        inv.taxes[t].percent = money(rs.Fields(11 + 3 * t));
        inv.taxAmounts[t] = money(rs.Fields(12 + 3 * t));
    }
    inv.total = money(rs.Fields(16));
    inv.cancelled = rs.Fields(17).toInt() != 0;
    // The sum is an expression and may come back as a plain number, so it is brought to cents;
    // without payments it is NULL and gives 0.
    inv.paid = Amounts::toCents(money(rs.Fields(18)));
    if (!rs.Open(
            cn,
            QStringLiteral("select linetype,lineunit,lineqty,linerate,lineamount from invline where invid=? "
                           "order by lineno"),
            {invoiceId}, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        Line l;
        l.type = rs.Fields(0).toString();
        l.unit = Units::fromStored(rs.Fields(1).toString());
        l.quantity = rs.Fields(2).toLongLong();
        l.rate = money(rs.Fields(3));
        l.amount = money(rs.Fields(4));
        inv.lines.append(l);
    }
    // Reads the copies in invjob and not the jobs table, so the invoice shows the jobs as they
    // were billed.
    if (!rs.Open(
            cn,
            QStringLiteral("select jobid,jobreference,jobdate,jobunit,jobamount,jobcountfile,jobcountsha,"
                           "jobcountrule,jobchar,joblines from invjob where invid=? order by jobdate,jobid"),
            {invoiceId}, err))
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        BilledJob j;
        j.jobId = rs.Fields(0).toLongLong();
        j.reference = rs.Fields(1).toString();
        j.date = rs.Fields(2).toDate();
        j.unit = Units::fromStored(rs.Fields(3).toString());
        j.amount = money(rs.Fields(4));
        j.countFile = rs.Fields(5).toString();
        j.countSha = rs.Fields(6).toString();
        j.countRule = rs.Fields(7).toInt();
        j.characters = rs.Fields(8).toLongLong();
        // NULL for an hourly job, which reads as 0.
        j.lines = rs.Fields(9).toLongLong();
        inv.jobs.append(j);
    }
    *out = inv;
    return true;
}

} // namespace

// A client or year of 0 means no filter. Cancelled invoices are listed too, marked by their flag.
bool list(qlonglong clientId, int year, QVector<Listed>* out, DbError* err) {
    // The condition 1=1 is always true and lets each filter be added with " and", whichever of
    // them are used.
    QString sql =
        QStringLiteral("select id,invnumber,invclient,invacctid,invdate,invdue,invtotal,invcancelled,"
                       "(select sum(payamount) from payment where payment.invid=invoice.id) "
                       "from invoice where 1=1");
    QVariantList params;
    if (clientId) {
        sql += QStringLiteral(" and invacctid=?");
        params << clientId;
    }
    if (year) {
        sql += QStringLiteral(" and invyear=?");
        params << year;
    }
    sql += QStringLiteral(" order by invdate desc,invyear desc,invseq desc");
    Recordset rs;
    if (!rs.Open(modMain::sDBConn, sql, params, err))
        return false;
    out->clear();
    for (; !rs.Eof(); rs.MoveNext()) {
        Listed l;
        l.id = rs.Fields(0).toLongLong();
        l.number = rs.Fields(1).toString();
        l.client = rs.Fields(2).toString();
        l.clientId = rs.Fields(3).toLongLong();
        l.date = rs.Fields(4).toDate();
        l.due = rs.Fields(5).toDate();
        l.total = money(rs.Fields(6));
        l.cancelled = rs.Fields(7).toInt() != 0;
        l.paid = Amounts::toCents(money(rs.Fields(8)));
        out->append(l);
    }
    return true;
}

// Payments of the same day come in the order in which they were entered, by id.
bool payments(qlonglong invoiceId, QVector<Payment>* out, DbError* err) {
    Recordset rs;
    if (!rs.Open(
            modMain::sDBConn,
            QStringLiteral("select paydate,payamount,paynote from payment where invid=? order by paydate,id"),
            {invoiceId}, err))
        return false;
    out->clear();
    for (; !rs.Eof(); rs.MoveNext())
        out->append({rs.Fields(0).toDate(), money(rs.Fields(1)), rs.Fields(2).toString()});
    return true;
}

// Checks the payment and the invoice first to give a clear message. In the local file the trigger
// qw_invoiced_payment repeats the test of the invoice at the insert itself, in case it was
// cancelled in between.
bool addPayment(qlonglong invoiceId, const Payment& p, DbError* err) {
    if (!p.date.isValid() || p.amount.units <= 0) {
        setDbError(err, kRefused, QStringLiteral("A payment needs a date and an amount above 0."));
        return false;
    }
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    QVariant v;
    if (!scalar(cn, QStringLiteral("select invcancelled from invoice where id=?"), {invoiceId}, &v, err))
        return false;
    // The value is also null when there is no invoice with this id, so that case is refused here
    // as well.
    if (v.isNull() || v.toInt() != 0) {
        setDbError(err, kRefused, QStringLiteral("A cancelled invoice takes no payment."));
        return false;
    }
    return cn.Execute(
        QStringLiteral("insert into payment (invid,paydate,payamount,paynote) values (?,?,?,?)"),
        {invoiceId, p.date, QVariant::fromValue(Amounts::toCents(p.amount)), text(p.note)}, err);
}

// Sets only the flag; the invoice, its lines, jobs and payments stay stored. Its number remains
// used, while its jobs count as free again and can go on a new invoice.
bool cancel(qlonglong invoiceId, DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    return cn.Execute(QStringLiteral("update invoice set invcancelled=1 where id=?"), {invoiceId}, err);
}

// Gives an empty number when the job is on no invoice or only on cancelled ones, which is a
// success and not an error.
bool invoiceOfJob(qlonglong jobId, QString* number, DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    QVariant v;
    const QString sql =
        cn.isServer()
            ? QStringLiteral("select qw_job_invoice(?)")
            : QStringLiteral("select invoice.invnumber from invjob,invoice where invjob.jobid=? and "
                             "invoice.id=invjob.invid and invoice.invcancelled=0 order by invoice.id");
    if (!scalar(cn, sql, {jobId}, &v, err))
        return false;
    *number = v.toString();
    return true;
}

namespace {

// The condition is placed in the SQL as it stands: it must name columns through the table jobs and
// hold exactly one placeholder, for id. The local query counts pairs of job and invoice, not jobs,
// which is enough because only more than 0 matters.
bool anyInvoiced(const QString& condition, qlonglong id, bool* invoiced, DbError* err) {
    Connection cn;
    if (!cn.Open(modMain::sDBConn, err))
        return false;
    QVariant v;
    // On the server the jobs a role sees are asked one by one through the definer's function.
    const QString sql =
        cn.isServer()
            ? QStringLiteral("select count(*) from jobs where ") + condition +
                  QStringLiteral(" and qw_job_invoice(jobs.id) is not null")
            : QStringLiteral("select count(*) from jobs,invjob,invoice where ") + condition +
                  QStringLiteral(
                      " and invjob.jobid=jobs.id and invoice.id=invjob.invid and invoice.invcancelled=0");
    if (!scalar(cn, sql, {id}, &v, err))
        return false;
    *invoiced = v.toLongLong() > 0;
    return true;
}

} // namespace

bool clientInvoiced(qlonglong clientId, bool* invoiced, DbError* err) {
    return anyInvoiced(QStringLiteral("jobs.jobacctid=?"), clientId, invoiced, err);
}

bool typeInvoiced(qlonglong typeId, bool* invoiced, DbError* err) {
    return anyInvoiced(QStringLiteral("jobs.jobtypeid=?"), typeId, invoiced, err);
}

// For other queries over jobs. The engine is told from the connection string, so no connection is
// opened, and the text must match the database the query then runs on.
QString freeJobCondition() {
    return freeJobConditionOn(Connection::isServerConnectionString(modMain::sDBConn));
}

// A count returns one row even when nothing matches, so the field is read without a test for Eof.
bool countFreeJobsOfType(qlonglong typeId, qlonglong* count, DbError* err) {
    Recordset rs;
    if (!rs.Open(modMain::sDBConn,
                 QStringLiteral("select count(*) from jobs where jobs.jobtypeid=?") + freeJobCondition(),
                 {typeId}, err))
        return false;
    *count = rs.Fields(0).toLongLong();
    return true;
}

QString onInvoiceText(const QString& number) {
    return QStringLiteral("On invoice %1").arg(number);
}

} // namespace Invoices
