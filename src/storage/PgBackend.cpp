/*
 * Carries the program's SQL to a PostgreSQL server through libpq and hands back results and errors
 * in the terms the local engine uses. open() gives a session from a pool of idle ones or a new
 * connection, and SessionDeleter puts it back when its holder lets go. execute() and query()
 * rewrite a statement with translate(), send it through run(), and get either a result or the
 * error number and text that resultError() chose. The pool is shared by all threads under one
 * mutex. The ids of inserted rows are kept per thread instead, so an insert and the "select
 * max(id)" that asks for its id must run on the same thread.
 */
#include "storage/PgBackend.h"
#include "storage/LibPq.h"

#include "domain/Currency.h"
#include "storage/DbParams.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMultiHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <vector>

using LibPq::pq;

namespace PgBackend {

namespace {

// The numbers the local engine uses for the same kinds of failure, so that callers need one list.
constexpr long kGeneric = 1;
constexpr long kPermission = 3;
constexpr long kBusy = 5;
constexpr long kTypeMismatch = 13;
constexpr long kCantOpen = 14;
constexpr long kConstraint = 19;

// Idle sessions kept per address: a window opens a connection for each statement.
constexpr int kIdlePerAddress = 4;

// A statement the server has not answered in this time is given up, with the session: a server
// that stopped answering (paused, its network gone) must not hold the program. The server's own
// limit on a statement comes first, so that a slow statement ends with the server's word.
constexpr int kAnswerLimitMs = 30000;
// dateValue() and dateTimeValue() read fixed positions, so they depend on the ISO date style set
// here. The 20 second limit must stay below kAnswerLimitMs: a statement the server cancels leaves
// the session usable, while one that passes our own limit costs the session.
constexpr const char* kStatementTimeout = "-c DateStyle=ISO,YMD -c statement_timeout=20000";
// Atomic because setAnswerLimitMs() may change it while another thread waits; awaitAnswer() reads
// it anew on each round.
std::atomic<int> gAnswerLimitMs{kAnswerLimitMs};

const QString& noAnswer() {
    static const QString text = QStringLiteral("The database server does not answer.");
    return text;
}

// The tables whose rows have an identity column "id"; an INSERT into one returns the new id, which
// "select max(id) from <table>" right after it gives back even while others insert too.
const QSet<QString>& idTables() {
    // translate() adds RETURNING id only for these tables, and query() answers from the remembered
    // id only for them. A table listed here must have a column "id". Names are in lower case, as
    // both callers lower theirs before looking.
    static const QSet<QString> t{QStringLiteral("jobacct"), QStringLiteral("accttype"),
                                 QStringLiteral("jobs"), QStringLiteral("template")};
    return t;
}

QString firstLine(const char* text) {
    return QString::fromUtf8(text).trimmed().section(QLatin1Char('\n'), 0, 0);
}

// The order of the fields matters: execute() and query() cut out the first four (host, port,
// database, user) to name a server in tLastId. Password, SSL mode and certificate file are part of
// the key too, so an address that differs in one of them does not get a session opened with the
// others.
QString poolKey(const ServerAddress& a) {
    return a.host + QLatin1Char('\x1f') + QString::number(a.port) + QLatin1Char('\x1f') + a.database +
           QLatin1Char('\x1f') + a.user + QLatin1Char('\x1f') + a.effectiveSslMode() + QLatin1Char('\x1f') +
           a.password + QLatin1Char('\x1f') + a.effectiveCaFile();
}

} // namespace

// Owns one libpq connection and closes it when deleted. It cannot be copied, since two owners
// would close the same connection twice. `conn` becomes null when run() gives up a statement that
// had no answer in time; libpq reports a null connection as a bad one, so later uses fail as a
// lost connection.
class Session {
public:
    Session(PGconn* c, QString k)
        : conn(c)
        , key(std::move(k)) {}
    ~Session() {
        if (conn)
            pq().PQfinish(conn);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    PGconn* conn;
    QString key;
};

namespace {

// Guards gIdle only. A session taken out of the pool belongs to its holder, and its statements run
// without this lock.
QMutex gPoolMutex;
// The pool owns the sessions in it. One key may hold several, up to kIdlePerAddress.
QMultiHash<QString, Session*> gIdle;

// The id of the last row this thread inserted into a table, per server.
thread_local QHash<QString, qlonglong> tLastId;

// Works with a null `res` as well, as when the statement could not even be sent: there is no code
// then, and the message comes from the connection. A code with no branch below keeps kGeneric and
// the server's own message.
DbError resultError(PGconn* conn, const PGresult* res) {
    DbError e;
    const char* state = res ? pq().PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    const char* primary = res ? pq().PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? QString::fromUtf8(primary) : firstLine(pq().PQerrorMessage(conn));
    e.number = kGeneric;
    e.description = message;
    // The server cancelled the statement, as it does at its statement limit. The user reads the
    // same words as when our own limit passes. This is tested before the connection's state, so
    // the cancellation is what gets reported.
    if (code == QLatin1String("57014")) {
        e.number = kCantOpen;
        e.description = noAnswer();
    } else if (pq().PQstatus(conn) != CONNECTION_OK || code.startsWith(QLatin1String("08"))) {
        // Any error on a connection that is no longer good ends here, whatever its code, so the
        // tests below it see only errors on a live session.
        e.number = kCantOpen;
        e.description = QStringLiteral("The connection to the database server was lost; try again.");
    } else if (code == QLatin1String("23514") || code.startsWith(QLatin1String("23"))) {
        e.number = kConstraint;
    } else if (code == QLatin1String("42501")) {
        e.number = kPermission;
        e.description =
            QStringLiteral("Your role on the database server may not do this (%1). The agency's owner can.")
                .arg(message);
    } else if (code == QLatin1String("40001") || code == QLatin1String("40P01") ||
               code == QLatin1String("55P03")) {
        e.number = kBusy;
        e.description =
            QStringLiteral("The database is in use by another program; try again when it has finished.");
    } else if (code == QLatin1String("53100")) {
        e.description = QStringLiteral("The server's disk is full, so the database could not be written.");
    } else if (code == QLatin1String("22P02") || code == QLatin1String("22007") ||
               code == QLatin1String("22008")) {
        e.number = kTypeMismatch;
        e.description = QStringLiteral("Type mismatch");
    }
    return e;
}

QString currencyText(const Currency& c) {
    return c.toPlainString();
}

// A parameter as text for the server, and the type it has when the statement alone does not say.
struct Param {
    QByteArray text;
    bool null = false;
    Oid type = 0;
};

// Turns one value into the text form the server reads. False means the value cannot be sent, and
// run() then sends nothing at all. A null carries no type, so its type stays 0 and the server is
// left to infer it.
bool toParam(QVariant v, Param* p, DbError* err) {
    if (!DbParams::resolveNumberText(&v, err))
        return false;
    if (v.userType() == qMetaTypeId<Currency>()) {
        p->text = currencyText(v.value<Currency>()).toLatin1();
        p->type = 1700; // numeric
        return true;
    }
    if (v.isNull()) {
        p->null = true;
        return true;
    }
    switch (v.userType()) {
    case QMetaType::Bool:
        // "1" and "0" are read by the server both as numbers and as truth values, so the same text
        // fits an integer column and a boolean one.
        p->text = v.toBool() ? "1" : "0";
        p->type = 20;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        p->text = QByteArray::number(v.toLongLong());
        p->type = 20; // int8
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough for a double to come back as exactly the same
        // double; 0.1 goes out as 0.10000000000000001.
        p->text = QByteArray::number(v.toDouble(), 'g', 17);
        p->type = 701; // float8
        break;
    case QMetaType::QDate:
        p->text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        p->type = 1082;
        break;
    case QMetaType::QDateTime:
        // Whole seconds only: a fraction of a second in the value is not sent.
        p->text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        p->type = 1114;
        break;
    default: {
        const QString text = v.toString();
        // libpq takes a text parameter as a zero-terminated string and ignores its length, so a
        // NUL inside would silently cut the value short. Such a text is refused instead.
        if (DbParams::hasControlCharacter(text)) {
            setDbError(err, 5, QStringLiteral("A text cannot hold control characters such as a NUL."));
            return false;
        }
        p->text = text.toUtf8();
        p->type = 25; // text
        break;
    }
    }
    return true;
}

// Runs one statement. The server infers each parameter's type from where it stands, as the local
// engine takes any value anywhere; only where nothing tells it (a bare "? IS NULL") the value's own
// type is given.
// An idle session has nothing to read: anything there is the server ending it (a restart, a session
// ended by the administrator). The session is given up at once: libpq would mark it broken only once
// it had read the end of the stream, which may come after the server's last message.
bool stillConnected(PGconn* conn) {
    if (pq().PQstatus(conn) != CONNECTION_OK)
        return false;
    // A wait of 0 makes poll return at once. Only the answer 0, nothing to read and no hang-up,
    // counts as connected; pending data, a closed socket and a failed poll all give the session
    // up.
    pollfd p{pq().PQsocket(conn), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

// Waits until the session's answer can be read without blocking, or the deadline passes.
bool awaitAnswer(PGconn* conn, const QElapsedTimer& since) {
    while (pq().PQisBusy(conn)) {
        // What is left is worked out again on each round, so signals and partial data do not
        // extend the wait. With a limit of 30000 and 12000 already gone, poll waits at most 18000
        // ms. `since` starts in execWithin() and covers all results of the statement together.
        const qint64 left = gAnswerLimitMs.load() - since.elapsed();
        if (left <= 0)
            return false;
        pollfd p{pq().PQsocket(conn), POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            return false;
        // A lost connection: the result says so.
        if (r < 0 || !pq().PQconsumeInput(conn))
            return true;
    }
    return true;
}

// PQexecParams with a deadline: the statement's last result (its error where there is one), or null
// with `timedOut` when the server did not answer in time.
PGresult* execWithin(PGconn* conn, const QByteArray& text, int n, const Oid* types, const char* const* values,
                     const int* lengths, bool* timedOut) {
    *timedOut = false;
    // Null types leave each parameter's type to the server. The final 0 asks for results as text,
    // which is the form value() parses. A null return with `timedOut` false means the statement
    // was not sent, and the reason is on the connection.
    if (!conn || !pq().PQsendQueryParams(conn, text.constData(), n, types, values, lengths, nullptr, 0))
        return nullptr;
    QElapsedTimer since;
    since.start();
    PGresult* kept = nullptr;
    for (;;) {
        // After a timeout the statement is still under way on this connection, so the caller must
        // close it and not send another; run() does so.
        if (!awaitAnswer(conn, since)) {
            pq().PQclear(kept);
            *timedOut = true;
            return nullptr;
        }
        // libpq takes no new statement until PQgetResult has returned null, so the loop reads to
        // the end even when it has its answer already.
        PGresult* r = pq().PQgetResult(conn);
        if (!r)
            return kept;
        const ExecStatusType st = pq().PQresultStatus(r);
        if (kept && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)) {
            pq().PQclear(r); // an error seen first stays the answer
            continue;
        }
        pq().PQclear(kept);
        kept = r;
    }
}

// Tries at most twice: first without types, then, only if the server says it cannot tell a
// parameter's type, with the types toParam() noted. "? IS NULL" with the number 5 fails the first
// time and goes again with 5 declared as int8. The caller must clear the result returned; null
// means failure.
PGresult* run(Session& s, const QString& sql, const QVariantList& params, DbError* err) {
    std::vector<Param> ps(params.size());
    for (int i = 0; i < params.size(); ++i)
        if (!toParam(params.at(i), &ps[i], err))
            return nullptr;
    // These arrays hold pointers into `ps`, which therefore must not be changed or resized until
    // the statement has been sent for the last time.
    std::vector<const char*> values(ps.size());
    std::vector<int> lengths(ps.size());
    std::vector<Oid> types(ps.size());
    for (size_t i = 0; i < ps.size(); ++i) {
        // A null pointer is how libpq is told of an SQL NULL; an empty text has a pointer and
        // stays an empty text.
        values[i] = ps[i].null ? nullptr : ps[i].text.constData();
        lengths[i] = ps[i].text.size();
        types[i] = ps[i].type;
    }
    const QByteArray text = sql.toUtf8();
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool timedOut = false;
        PGresult* res = execWithin(s.conn, text, int(ps.size()), attempt ? types.data() : nullptr,
                                   values.data(), lengths.data(), &timedOut);
        if (timedOut) {
            // Whatever the server does with the statement now, this session is over.
            pq().PQfinish(s.conn);
            // With the pointer cleared, the session's destructor does not close the connection a
            // second time, and SessionDeleter sees a bad connection and does not pool it.
            s.conn = nullptr;
            setDbError(err, kCantOpen, noAnswer());
            return nullptr;
        }
        // A null result counts as a fatal error for libpq and has no code, so a statement that
        // could not be sent takes the error path below without a second attempt.
        const ExecStatusType st = pq().PQresultStatus(res);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            return res;
        const char* state = pq().PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const bool indeterminate = state && qstrcmp(state, "42P18") == 0;
        if (!indeterminate || attempt) {
            if (err)
                *err = resultError(s.conn, res);
            pq().PQclear(res);
            return nullptr;
        }
        pq().PQclear(res);
    }
    return nullptr;
}

// Reads `n` decimal digits starting at `from`; -1 when one of them is not a digit. The caller must
// have checked that the text is long enough.
int digits(const char* s, int from, int n) {
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "2024-03-09" is read as 2024, 3 and 9. A value not of this shape, such as "infinity", comes back
// as text and is not lost. The length is tested first so that the fixed positions lie inside the
// text.
QVariant dateValue(const char* s, int len) {
    if (len >= 10 && s[4] == '-' && s[7] == '-') {
        const QDate d(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
        if (d.isValid())
            return d;
    }
    return QString::fromUtf8(s, len);
}

// The same for a timestamp without a zone: "2024-03-09 14:05:07.25" gives 14:05:07, as what
// follows the nineteenth character is not read.
QVariant dateTimeValue(const char* s, int len) {
    if (len >= 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
        const QDate d(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
        const QTime t(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
        if (d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    return QString::fromUtf8(s, len);
}

// NUMERIC is money (the rates, and amounts computed from them) when it has no more than four
// decimals; anything finer is a plain number.
QVariant numericValue(const char* s, int len) {
    // Decimals are counted as written, trailing zeros included: "12.5" has one and becomes
    // Currency, "1.50000" has five and becomes a double. A number that Currency cannot parse
    // becomes a double as well.
    const QString text = QString::fromLatin1(s, len);
    const int dot = text.indexOf(QLatin1Char('.'));
    Currency c;
    if ((dot < 0 || text.size() - dot - 1 <= 4) && Currency::parse(text, &c))
        return QVariant::fromValue(c);
    return text.toDouble();
}

// One field as a QVariant, chosen by the column's type on the server. SQL NULL gives an invalid
// QVariant, so callers can tell it from an empty text or a zero.
QVariant value(const PGresult* res, int row, int col) {
    if (pq().PQgetisnull(res, row, col))
        return QVariant();
    const char* s = pq().PQgetvalue(res, row, col);
    const int len = pq().PQgetlength(res, row, col);
    switch (pq().PQftype(res, col)) {
    case 16: // bool
        return QVariant(s[0] == 't');
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return QVariant(QByteArray(s, len).toLongLong());
    case 700:
    case 701:
        return QVariant(QByteArray(s, len).toDouble());
    case 1700:
        return numericValue(s, len);
    case 1082:
        return dateValue(s, len);
    case 1114:
        return dateTimeValue(s, len);
    case 17: {
        size_t n = 0;
        // libpq allocates the decoded bytes. They are copied into `b` before being released, and
        // must be released with PQfreemem.
        unsigned char* raw = pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
        const QByteArray b(reinterpret_cast<const char*>(raw), int(n));
        pq().PQfreemem(raw);
        return b;
    }
    default:
        return QString::fromUtf8(s, len);
    }
}

// Digits count too, so translate() steps over names, keywords and numbers alike as whole words.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The next word (or single character) at or after `from`, skipping white space.
QString nextToken(const QString& sql, int from) {
    // Gives an empty text at the end of the statement, which endsAliasPosition() has among its
    // words. Words come back in lower case, to compare with keywords.
    int i = from;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    if (i >= sql.size())
        return QString();
    if (!isWordChar(sql.at(i)))
        return sql.at(i);
    int j = i;
    while (j < sql.size() && isWordChar(sql.at(j)))
        ++j;
    return sql.mid(i, j - i).toLower();
}

// True for what may follow a subquery that was given no name: the end of the text, punctuation or
// the next clause. Anything else, such as "as" or a plain name, is taken for the statement's own
// alias.
bool endsAliasPosition(const QString& token) {
    static const QSet<QString> words{QString(),
                                     QStringLiteral(")"),
                                     QStringLiteral(","),
                                     QStringLiteral(";"),
                                     QStringLiteral("limit"),
                                     QStringLiteral("where"),
                                     QStringLiteral("order"),
                                     QStringLiteral("group"),
                                     QStringLiteral("having"),
                                     QStringLiteral("union"),
                                     QStringLiteral("except"),
                                     QStringLiteral("intersect"),
                                     QStringLiteral("offset"),
                                     QStringLiteral("join"),
                                     QStringLiteral("inner"),
                                     QStringLiteral("left"),
                                     QStringLiteral("right"),
                                     QStringLiteral("cross"),
                                     QStringLiteral("natural"),
                                     QStringLiteral("full")};
    return words.contains(token);
}

} // namespace

// An empty host means libpq's default, and a leading "/" or "@" means a Unix socket; the others
// are this machine's loopback names.
bool ServerAddress::isLocal() const {
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')) ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// A local server may use whatever mode is set, "prefer" when none is. For another machine only
// "require" and the two verify modes are kept: "disable" or an empty setting becomes
// "verify-full", so the connection fails if the certificate does not match.
QString ServerAddress::effectiveSslMode() const {
    const QString mode = sslMode.trimmed().toLower();
    if (mode == QLatin1String("verify-full") || mode == QLatin1String("verify-ca"))
        return mode;
    if (isLocal())
        return mode.isEmpty() ? QStringLiteral("prefer") : mode;
    return mode == QLatin1String("require") ? mode : QStringLiteral("verify-full");
}

// Empty when the mode does not verify certificates, and open() then sets no sslrootcert. Otherwise
// the file named in the settings comes first, then the system's list; without one libpq would look
// for a file in the user's home directory.
QString ServerAddress::effectiveCaFile() const {
    if (!effectiveSslMode().startsWith(QLatin1String("verify")))
        return QString();
    if (!caFile.trimmed().isEmpty())
        return caFile.trimmed();
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

// Rewrites a statement of the local engine for PostgreSQL in one pass: "?" becomes $1, $2 and so
// on, and a subquery in FROM or JOIN without a name gets one. "select * from (select a from t
// where b=?) where c=?" becomes "select * from (select a from t where b=$1) AS qw_sub1 where
// c=$2". Then an INSERT into one of idTables() is made to return its id.
QString translate(const QString& sql, bool* returnsId, QString* insertTable) {
    QString out;
    out.reserve(sql.size() + 16);
    int placeholder = 0;
    int aliases = 0;
    QVector<bool> parens; // for each open parenthesis: a subquery in FROM or JOIN
    QString lastWord;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text and quoted names are copied as they are, so a "?" or a parenthesis
            // inside is left alone. A doubled quote does not end the quote: 'it''s' is passed over
            // as one piece. Without a closing quote the rest of the statement is copied.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
            lastWord.clear();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // Comments are copied untouched too. The line break is left for the next round, and
            // lastWord is kept, so a comment between "from" and its parenthesis does not hide the
            // subquery.
            const int j = sql.indexOf(QLatin1Char('\n'), i);
            const int end = j < 0 ? n : j;
            out += sql.mid(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++placeholder);
            lastWord.clear();
            continue;
        }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            lastWord = sql.mid(i, j - i).toLower();
            out += sql.mid(i, j - i);
            i = j - 1;
            continue;
        }
        if (c == QLatin1Char('(')) {
            // The parenthesis must follow "from" or "join" directly and open with "select". "in
            // (select ...)" is not one, and takes no alias.
            const bool sub = (lastWord == QLatin1String("from") || lastWord == QLatin1String("join")) &&
                             nextToken(sql, i + 1) == QLatin1String("select");
            parens.append(sub);
            out += c;
            lastWord.clear();
            continue;
        }
        if (c == QLatin1Char(')')) {
            out += c;
            // Each closing parenthesis takes its entry off the list, whether or not an alias
            // follows, or the outer ones would be matched wrongly. The emptiness test guards
            // takeLast() against a parenthesis that was never opened.
            const bool sub = !parens.isEmpty() && parens.takeLast();
            if (sub && endsAliasPosition(nextToken(sql, i + 1)))
                out += QStringLiteral(" AS qw_sub") + QString::number(++aliases);
            lastWord.clear();
            continue;
        }
        // White space keeps lastWord, so "from (" with spaces or line breaks between still counts;
        // other characters clear it.
        if (!c.isSpace())
            lastWord.clear();
        out += c;
    }

    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression returning(QStringLiteral("\\breturning\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = insert.match(out);
    const bool returns =
        m.hasMatch() && idTables().contains(m.captured(1).toLower()) && !returning.match(out).hasMatch();
    if (returns) {
        // RETURNING must stand before the closing semicolon: "insert into jobs(a) values(?);" ends
        // as "insert into jobs(a) values($1) RETURNING id".
        while (out.endsWith(QLatin1Char(';')) || (!out.isEmpty() && out.back().isSpace()))
            out.chop(1);
        out += QStringLiteral(" RETURNING id");
    }
    if (returnsId)
        *returnsId = returns;
    if (insertTable)
        *insertTable = returns ? m.captured(1).toLower() : QString();
    return out;
}

SessionPtr open(const ServerAddress& a, DbError* err) {
    const QString key = poolKey(a);
    {
        const QMutexLocker lock(&gPoolMutex);
        // take() gives null when no session of this key is left, which ends the loop. Sessions the
        // server has ended meanwhile are deleted on the way, and the next one is tried.
        while (Session* s = gIdle.take(key)) {
            if (stillConnected(s->conn))
                return SessionPtr(s);
            delete s;
        }
    }
    // Named variables, not temporaries, because `values` below holds pointers into them until the
    // connection is made.
    const QByteArray host = a.host.toUtf8(), port = QByteArray::number(a.port), db = a.database.toUtf8(),
                     user = a.user.toUtf8(), password = a.password.toUtf8(),
                     ssl = a.effectiveSslMode().toLatin1(), ca = QFile::encodeName(a.effectiveCaFile());
    // Keepalives and a user timeout on the socket find a server whose network is gone; the
    // statement limit ends a statement the server itself cannot finish.
    std::vector<const char*> keys{"host",
                                  "port",
                                  "dbname",
                                  "user",
                                  "sslmode",
                                  "client_encoding",
                                  "options",
                                  "application_name",
                                  "connect_timeout",
                                  "keepalives",
                                  "keepalives_idle",
                                  "keepalives_interval",
                                  "keepalives_count",
                                  "tcp_user_timeout"};
    // Paired with `keys` by position, so an entry must be added to both at the same place. A
    // silent connection is probed after 10 seconds and then every 5, and given up after 3 probes
    // without answer: about 25 seconds, like the user timeout, and before kAnswerLimitMs runs out.
    std::vector<const char*> values{host.constData(),
                                    port.constData(),
                                    db.constData(),
                                    user.constData(),
                                    ssl.constData(),
                                    "UTF8",
                                    kStatementTimeout,
                                    "Quillwright",
                                    "10",
                                    "1",
                                    "10",
                                    "5",
                                    "3",
                                    "25000"};
    // Without a password the key is left out altogether, and libpq can use its own sources, such
    // as the user's password file.
    if (!a.password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    if (!ca.isEmpty()) {
        keys.push_back("sslrootcert");
        values.push_back(ca.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    QString unloaded;
    // Must come before the first call through pq(). The pool check above needs no load: a pooled
    // session exists only if libpq was loaded for it.
    if (!LibPq::load(&unloaded)) {
        setDbError(err, kCantOpen, unloaded);
        return nullptr;
    }
    // The 0 keeps libpq from reading a database name that looks like a connection string as one.
    PGconn* conn = pq().PQconnectdbParams(keys.data(), values.data(), 0);
    if (pq().PQstatus(conn) != CONNECTION_OK) {
        const QString why = firstLine(pq().PQerrorMessage(conn));
        QString text;
        if (pq().PQconnectionNeedsPassword(conn) ||
            why.contains(QLatin1String("password authentication failed")) ||
            why.contains(QLatin1String("no password supplied")))
            text = QStringLiteral("The database server refused the user name or password.");
        else if (why.contains(QLatin1String("does not exist")))
            text = QStringLiteral("The database server has no such database or user: %1").arg(why);
        else
            text = QStringLiteral("Could not connect to the database server: %1").arg(why);
        setDbError(err, kCantOpen, text);
        // A failed connection must be closed as well, and only after its message and password
        // state have been read.
        pq().PQfinish(conn);
        return nullptr;
    }
    return SessionPtr(new Session(conn, key));
}

// Only a good connection outside any transaction goes back to the pool. One with an open or failed
// transaction is closed, which makes the server roll it back, so the next holder does not inherit
// it.
void SessionDeleter::operator()(Session* session) const {
    if (!session)
        return;
    if (pq().PQstatus(session->conn) == CONNECTION_OK &&
        pq().PQtransactionStatus(session->conn) == PQTRANS_IDLE) {
        const QMutexLocker lock(&gPoolMutex);
        // Counting and inserting happen under the same lock, so two threads cannot both take the
        // last place. With four idle sessions of this key, a fifth is closed.
        if (gIdle.count(session->key) < kIdlePerAddress) {
            gIdle.insert(session->key, session);
            return;
        }
    }
    delete session;
}

// Zero or less brings back the default of 30 seconds.
void setAnswerLimitMs(int ms) {
    gAnswerLimitMs = ms > 0 ? ms : kAnswerLimitMs;
}

// Closes only the sessions resting in the pool. Those in use stay open and may still return to it
// afterwards.
void closeIdle() {
    const QMutexLocker lock(&gPoolMutex);
    qDeleteAll(gIdle);
    gIdle.clear();
}

bool execute(Session& s, const QString& sql, const QVariantList& params, int* rowsAffected, DbError* err) {
    bool returns = false;
    QString table;
    const QString text = translate(sql, &returns, &table);
    PGresult* res = run(s, text, params, err);
    if (!res)
        return false;
    // The server gives no count for statements such as BEGIN, and the empty text reads as 0.
    if (rowsAffected)
        *rowsAffected = QByteArray(pq().PQcmdTuples(res)).toInt();
    // After an INSERT of several rows the id of the last one returned is kept. One that added no
    // row leaves the earlier id in place. The key names the server and the table, not the session,
    // so query() finds the id through another session of this thread.
    if (returns && pq().PQntuples(res) > 0)
        tLastId.insert(s.key.section(QLatin1Char('\x1f'), 0, 3) + QLatin1Char('\x1f') + table,
                       QByteArray(pq().PQgetvalue(res, pq().PQntuples(res) - 1, 0)).toLongLong());
    pq().PQclear(res);
    return true;
}

bool query(Session& s, const QString& sql, const QVariantList& params, RecordData* out, DbError* err) {
    static const QRegularExpression maxId(
        QStringLiteral("^\\s*select\\s+max\\s*\\(\\s*id\\s*\\)\\s+from\\s+(\\w+)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString text;
    QVariantList ps = params;
    const auto m = maxId.match(sql);
    const QString table = m.hasMatch() ? m.captured(1).toLower() : QString();
    // `last` may be the end marker, so it is read only after the test below. It stays valid
    // because nothing is inserted into tLastId in between.
    const auto last =
        tLastId.constFind(s.key.section(QLatin1Char('\x1f'), 0, 3) + QLatin1Char('\x1f') + table);
    if (m.hasMatch() && params.isEmpty() && idTables().contains(table) && last != tLastId.constEnd()) {
        // The row this thread has just added, not one another typist added a moment later.
        text =
            QStringLiteral("SELECT COALESCE((SELECT id FROM %1 WHERE id=$1),(SELECT max(id) FROM %1)) AS max")
                .arg(table);
        // If this thread added row 41 and another then added 42, the answer is 41. When row 41 is
        // gone again, deleted or rolled back, the inner select finds nothing and COALESCE falls
        // back to the table's real maximum.
        ps = {last.value()};
    } else {
        text = translate(sql);
    }
    PGresult* res = run(s, text, ps, err);
    if (!res)
        return false;
    const int cols = pq().PQnfields(res);
    const int rows = pq().PQntuples(res);
    // `out` is cleared only once the statement has succeeded; after a failure it still holds what
    // it held before.
    out->names.clear();
    out->rows.clear();
    for (int c = 0; c < cols; ++c)
        out->names.append(QString::fromUtf8(pq().PQfname(res, c)));
    out->rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = value(res, r, c);
        out->rows.append(std::move(row));
    }
    pq().PQclear(res);
    return true;
}

// Empty when the server cannot be asked. The reason is dropped, so a caller that needs it must run
// a query of its own.
QString currentRole(Session& s) {
    RecordData d;
    if (!query(s, QStringLiteral("select current_user"), {}, &d, nullptr) || d.rows.isEmpty())
        return QString();
    return d.rows.first().value(0).toString();
}

} // namespace PgBackend
