#include "storage/Database.h"

#include "domain/Currency.h"
#include "storage/DbParams.h"
#include "storage/PgBackend.h"
#include "storage/Settings.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <cmath>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlcipher/sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

constexpr long kTypeMismatch = 13;
constexpr long kOverflow = 6;
const QString kSource = QStringLiteral("Data Source=");
const QString kPassword = QStringLiteral(";Password=");

constexpr long kInvalidArgument = 5;
constexpr int kBusyWaitMs = 4000;
Connection::WaitNotifier gWaitNotifier = nullptr;

// One lock wait per user action on the interface thread: once a wait has given up, the other reads
// of the same action (a window's first lists, its pickers) give up at once instead of waiting again.
// The action ends when the event loop goes idle, or at the latest a second after the last give-up.
constexpr qint64 kActionEndsMs = 1000;
std::atomic<qint64> gActionGaveUpAt{0};

bool onInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void noteActionGaveUp() {
    static bool watching = false;
    if (!watching) {
        QAbstractEventDispatcher* loop =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
        if (!loop)
            return; // no loop to end the action: every read waits on its own
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop, &Connection::endUserAction);
        watching = true;
    }
    gActionGaveUpAt = QDateTime::currentMSecsSinceEpoch();
}

// The engine's own words, where a person can act on them, in words of the application.
QString describe(int rc, const QString& engineMessage) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("The disk is full, so the database could not be written.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database is in use by another program; try again when it has finished.");
    default:
        break;
    }
    return engineMessage;
}

DbError sqliteError(sqlite3* db, int rc) {
    DbError e;
    e.number = rc;
    e.description =
        describe(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    return e;
}

void setError(DbError* err, const DbError& e) {
    if (err)
        *err = e;
}

bool bindAll(sqlite3* db, sqlite3_stmt* st, const QVariantList& params, DbError* err) {
    for (int i = 0; i < params.size(); ++i) {
        QVariant v = params.at(i);
        const int idx = i + 1;
        int rc = SQLITE_OK;
        if (!DbParams::resolveNumberText(&v, err))
            return false;
        if (v.userType() == qMetaTypeId<Currency>()) {
            rc = sqlite3_bind_double(st, idx, v.value<Currency>().toDouble());
        } else if (v.isNull()) {
            rc = sqlite3_bind_null(st, idx);
        } else {
            switch (v.userType()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(st, idx, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, idx, v.toDouble());
                break;
            case QMetaType::QDate: {
                const QByteArray s = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                rc = sqlite3_bind_text(st, idx, s.constData(), s.size(), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QByteArray s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(st, idx, s.constData(), s.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString text = v.toString();
                if (DbParams::hasControlCharacter(text)) {
                    setError(err, {kInvalidArgument,
                                   QStringLiteral("A text cannot hold control characters such as a NUL.")});
                    return false;
                }
                const QByteArray s = text.toUtf8();
                rc = sqlite3_bind_text(st, idx, s.constData(), s.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setError(err, sqliteError(db, rc));
            return false;
        }
    }
    return true;
}

sqlite3_stmt* prepare(sqlite3* db, const QString& sql, const QVariantList& params, DbError* err) {
    if (!db) {
        setError(err, {SQLITE_MISUSE, QStringLiteral("The connection is not open")});
        return nullptr;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), text.size(), &st, &tail);
    if (rc != SQLITE_OK) {
        setError(err, sqliteError(db, rc));
        sqlite3_finalize(st);
        return nullptr;
    }
    if (!st) {
        setError(err, {SQLITE_MISUSE, QStringLiteral("The statement is empty")});
        return nullptr;
    }
    // One statement per call: anything after it would be silently ignored otherwise.
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        setError(err, {SQLITE_MISUSE, QStringLiteral("Only one statement may be run at a time")});
        return nullptr;
    }
    if (!bindAll(db, st, params, err)) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// Reading the stored ISO forms by hand: QDateTime::fromString costs tens of microseconds a value,
// which long reports feel.
int digits(const QString& s, int from, int n) {
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const QChar c = s.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

QDate isoDate(const QString& s) {
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return QDate();
    return QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
}

QDateTime isoDateTime(const QString& s) {
    const QDate d = isoDate(s);
    if (!d.isValid())
        return QDateTime();
    if (s.size() == 10)
        return d.startOfDay();
    if (s.size() < 16 || (s.at(10) != QLatin1Char(' ') && s.at(10) != QLatin1Char('T')) ||
        s.at(13) != QLatin1Char(':'))
        return QDateTime();
    const int sec = s.size() >= 19 && s.at(16) == QLatin1Char(':') ? digits(s, 17, 2) : 0;
    const QTime t(digits(s, 11, 2), digits(s, 14, 2), sec);
    return t.isValid() ? QDateTime(d, t) : QDateTime();
}

enum class Decl { Other, Date, DateTime, Money, YesNo };

Decl declOf(sqlite3_stmt* st, int col) {
    const char* d = sqlite3_column_decltype(st, col);
    if (!d) {
        // The only money column is accttype.acctrate; an expression over it (an amount, a sum of
        // amounts) is money as well.
        const QString name = QString::fromUtf8(sqlite3_column_name(st, col));
        if (name.contains(QLatin1String("acctrate"), Qt::CaseInsensitive))
            return Decl::Money;
        return Decl::Other;
    }
    const QByteArray t = QByteArray(d).toUpper();
    if (t == "DATE")
        return Decl::Date;
    if (t == "DATETIME")
        return Decl::DateTime;
    if (t == "CURRENCY")
        return Decl::Money;
    if (t == "YESNO" || t == "BOOLEAN")
        return Decl::YesNo;
    return Decl::Other;
}

QVariant columnValue(sqlite3_stmt* st, int col, Decl decl) {
    const int type = sqlite3_column_type(st, col);
    if (type == SQLITE_NULL)
        return QVariant();
    switch (decl) {
    case Decl::Money:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return QVariant::fromValue(Currency::fromDouble(sqlite3_column_double(st, col)));
        break;
    case Decl::YesNo:
        if (type == SQLITE_INTEGER)
            return QVariant(sqlite3_column_int64(st, col) != 0);
        break;
    case Decl::Date:
    case Decl::DateTime:
        if (type == SQLITE_TEXT) {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                                sqlite3_column_bytes(st, col));
            if (decl == Decl::Date) {
                const QDate d = isoDate(s);
                if (d.isValid())
                    return d;
            } else {
                const QDateTime dt = isoDateTime(s);
                if (dt.isValid())
                    return dt;
            }
            return s;
        }
        break;
    case Decl::Other:
        break;
    }
    switch (type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)),
                          sqlite3_column_bytes(st, col));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col));
    }
}

// Deriving the key from the password takes a fifth of a second, and every operation opens its own
// connection. The derived key depends only on the password and the file's salt (its first 16 bytes),
// so it is derived once per file and process and then given to the engine as a raw key. Nothing of it
// leaves the process. The cache is looked up by a digest of salt and password, so it never holds a
// password itself; its keys are wiped when they are no longer needed and at exit.
constexpr int kSaltSize = 16;
// Two ways a file's key is derived, told apart by its salt (the file's first 16 bytes, in the clear):
// a file made or re-keyed by this version has a salt beginning with kNewSaltMark (the rest random) and
// PBKDF2-HMAC-SHA512 at 256,000 iterations; any other was made with the engine's settings of
// before, PBKDF2-HMAC-SHA1 at 64,000, and opens as it always did.
const QByteArray kNewSaltMark = QByteArrayLiteral("QWk\x02");
constexpr int kOldKdfIterations = 64000;
constexpr int kNewKdfIterations = 256000;

Connection::KeyDerivation derivationFor(const QByteArray& salt) {
    if (salt.startsWith(kNewSaltMark))
        return {QStringLiteral("PBKDF2-HMAC-SHA512"), kNewKdfIterations};
    return {QStringLiteral("PBKDF2-HMAC-SHA1"), kOldKdfIterations};
}

// A salt for a new file: the mark, then random bytes.
QByteArray newSalt() {
    QByteArray salt = kNewSaltMark;
    salt.resize(kSaltSize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()) + kNewSaltMark.size(),
                   kSaltSize - kNewSaltMark.size()) != 1)
        return QByteArray();
    return salt;
}

constexpr int kKeySize = 32;

void wipe(QByteArray& secret) {
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    secret.clear();
}

class DerivedKeys {
public:
    ~DerivedKeys() { clear(); }

    // Reports read their rows on a thread of their own, and the start-up unlocks on one.
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys; // digest of salt and password -> the engine's raw key
    int derivations = 0;                // keys derived in this process, for the tests

    void clear() {
        const QMutexLocker lock(&mutex);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            wipe(it.value());
        keys.clear();
    }
};

DerivedKeys& derivedKeys() {
    static DerivedKeys cache;
    return cache;
}

QByteArray cacheKeyFor(const QByteArray& salt, const QByteArray& password) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, salt.constData(), size_t(salt.size())) == 1 &&
                    EVP_DigestUpdate(ctx, password.constData(), size_t(password.size())) == 1 &&
                    EVP_DigestFinal_ex(ctx, digest, &size) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? QByteArray(reinterpret_cast<const char*>(digest), int(size)) : QByteArray();
}

// Once keys are held, the process writes no core dump that would carry them, and no other process of
// the user may read its memory.
void noCoreDumps() {
    static const bool done = [] {
        const struct rlimit none = {0, 0};
        (void)::setrlimit(RLIMIT_CORE, &none);
        (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        return true;
    }();
    Q_UNUSED(done)
}

// The salt of an existing file; empty when it has none.
QByteArray saltOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray salt = f.read(kSaltSize);
    return salt.size() == kSaltSize ? salt : QByteArray();
}

// The engine's raw key for `password` with `salt`, derived as the salt says (derivationFor): a copy
// the caller wipes after use. Every key of the program is derived here, once per salt and password.
// `cacheKey`, when given, gets the entry it is kept under, for forgetKey.
QByteArray rawKeyForSalt(const QByteArray& salt, const QByteArray& password, QByteArray* cacheKey = nullptr) {
    QByteArray ownCacheKey;
    if (!cacheKey)
        cacheKey = &ownCacheKey;
    noCoreDumps();
    if (salt.size() != kSaltSize)
        return QByteArray();
    *cacheKey = cacheKeyFor(salt, password);
    if (cacheKey->isEmpty())
        return QByteArray();
    DerivedKeys& cache = derivedKeys();
    const QMutexLocker lock(&cache.mutex);
    auto it = cache.keys.constFind(*cacheKey);
    if (it != cache.keys.constEnd())
        return QByteArray(it.value().constData(), it.value().size());
    unsigned char key[kKeySize];
    ++cache.derivations;
    const bool newer = salt.startsWith(kNewSaltMark);
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                          newer ? kNewKdfIterations : kOldKdfIterations, newer ? EVP_sha512() : EVP_sha1(),
                          kKeySize, key) != 1)
        return QByteArray();
    // Written in place, so that no copy of the key is left behind in freed memory.
    static const char kHex[] = "0123456789abcdef";
    QByteArray raw;
    raw.reserve(3 + 2 * (kKeySize + kSaltSize));
    raw.append("x'");
    for (const unsigned char b : key)
        raw.append(kHex[b >> 4]).append(kHex[b & 15]);
    OPENSSL_cleanse(key, kKeySize);
    raw.append(salt.toHex()).append('\'');
    cache.keys.insert(*cacheKey, raw);
    return QByteArray(raw.constData(), raw.size());
}

// A key the file refused is of no further use: only keys that opened a file stay for the run.
void forgetKey(const QByteArray& cacheKey) {
    DerivedKeys& cache = derivedKeys();
    const QMutexLocker lock(&cache.mutex);
    auto it = cache.keys.find(cacheKey);
    if (it == cache.keys.end())
        return;
    wipe(it.value());
    cache.keys.erase(it);
}

// Reads the first page with the key in force, which is when the engine checks the key, and tells
// whether the file holds any table of ours. SQLITE_NOTADB: the key (or the file) is wrong.
int checkKey(sqlite3* db, bool* ours) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                                "('jobacct','accttype','jobs','template','bu')",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            *ours = sqlite3_column_int(st, 0) > 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

bool hasTable(sqlite3* db, const QByteArray& name) {
    return sqlite3_table_column_metadata(db, "main", name.constData(), nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

int installRules(sqlite3* db) {
    QMap<QByteArray, QByteArray> bodies; // table -> the trigger's statements
    for (const DataRule& rule : dataRules())
        bodies[rule.table] +=
            QByteArray("SELECT RAISE(ABORT, '") + rule.message + "') WHERE " + rule.refused + ";\n";
    QByteArray sql;
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it) {
        if (!hasTable(db, it.key()))
            continue;
        for (const char* when : {"INSERT", "UPDATE"})
            sql += QByteArray("CREATE TEMP TRIGGER IF NOT EXISTS qw_rules_") + it.key() + "_" + when +
                   " BEFORE " + when + " ON main." + it.key() + " BEGIN\n" + it.value() + "END;\n";
    }
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

bool writes(const QString& sql) {
    const QString start = sql.trimmed().left(7).toLower();
    return start.startsWith(QLatin1String("insert")) || start.startsWith(QLatin1String("update")) ||
           start.startsWith(QLatin1String("replace"));
}

// Ends an operation's lock wait however the operation ends.
struct LockWaitScope {
    Connection& connection;
    ~LockWaitScope() { connection.endLockWait(); }
};

QString notOurs(const QString& file) {
    return QStringLiteral("'%1' is not a Quillwright database.").arg(file);
}

} // namespace

namespace DbParams {

// Typed text holds no control characters but the tab and line breaks (a description may have
// several lines); a NUL would cut it short in the engine's own functions.
bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7f)
            return true;
    }
    return false;
}

bool resolveNumberText(QVariant* v, DbError* err) {
    if (v->userType() != qMetaTypeId<NumberText>())
        return true;
    const NumberText n = v->value<NumberText>();
    if (!parseNumberText(n.text, v)) {
        setError(err, {kTypeMismatch, QStringLiteral("Type mismatch")});
        return false;
    }
    if (n.kind == NumberText::Whole && v->userType() == QMetaType::Double) {
        const double whole = std::nearbyint(v->toDouble()); // the default rounding mode: half to even
        // Beyond a 64-bit integer the conversion is undefined; the number is refused instead.
        if (!(std::fabs(whole) < 9.2e18)) {
            setError(err, {kOverflow, QStringLiteral("Overflow")});
            return false;
        }
        *v = qlonglong(whole);
    } else if (n.kind == NumberText::Money) {
        // An amount too large for the money columns must not be stored as 0.
        Currency c;
        if (!Currency::parse(n.text, &c)) {
            setError(err, {kOverflow, QStringLiteral("Overflow")});
            return false;
        }
        *v = QVariant::fromValue(c);
    }
    return true;
}

} // namespace DbParams

// The rules a change must keep, in words a person can act on. The tables' own CHECKs would refuse
// a text that is too long as well, but name only the table; these run first and name the field.
// On the local files they are temporary triggers of each connection that writes, so databases made
// before a rule existed keep it too; the server's schema holds them as triggers of its own.
const QVector<DataRule>& dataRules() {
    static const QVector<DataRule> list = [] {
        QVector<DataRule> r;
        struct Limited {
            const char* table;
            const char* column;
            const char* field;
        };
        static const Limited limited[] = {
            {"jobacct", "acctname", "client name"},
            {"accttype", "accttype", "type name"},
            {"accttype", "acctunit", "unit"},
            {"jobs", "jobreference", "reference"},
            {"jobs", "joblength", "job length"},
            {"jobs", "jobuploaded", "submission mark"},
            {"template", "tempname", "template name"},
            {"template", "tempref", "key code"},
            {"template", "tempdesc", "description"},
            {"template", "temppath", "template path"},
            {"bu", "path", "backup path"},
        };
        static QList<QByteArray> texts; // kept for the pointers
        for (const Limited& l : limited) {
            texts << QByteArray("length(NEW.") + l.column + ") > 255"
                  << QByteArray("The ") + l.field + " can hold at most 255 characters.";
            r.append({l.table, texts.at(texts.size() - 2).constData(), texts.last().constData()});
        }
        r.append({"accttype", "NEW.acctrate < 0", "The rate cannot be negative."});
        r.append({"accttype",
                  "lower(NEW.acctunit) = 'line' AND (NEW.acctcharline IS NULL OR "
                  "NEW.acctcharline NOT BETWEEN 1 AND 1000)",
                  "A Line type needs from 1 to 1,000 characters per line."});
        return r;
    }();
    return list;
}

bool parseNumberText(const QString& text, QVariant* out) {
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (!re.match(text).hasMatch())
        return false;
    const QString t = text.trimmed();
    bool ok = false;
    if (!t.contains(QLatin1Char('.'))) {
        const qlonglong n = t.toLongLong(&ok);
        if (ok) {
            *out = n;
            return true;
        }
    }
    const double d = t.toDouble(&ok);
    if (!ok)
        return false;
    *out = d;
    return true;
}

// A file of ours is encrypted from its first byte, and its size is a whole number of pages.
bool Connection::couldBeOurs(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true; // let the engine say why it cannot be read
    const qint64 size = f.size();
    return size > 0 && size % 512 == 0 && !f.read(16).startsWith("SQLite format 3");
}

Connection::~Connection() {
    Close();
}

QString Connection::makeConnectionString(const QString& file, const QString& password) {
    return kSource + file + kPassword + password;
}

bool Connection::parseConnectionString(const QString& cs, QString* file, QString* password) {
    if (!cs.startsWith(kSource))
        return false;
    const int at = cs.indexOf(kPassword, kSource.size());
    if (at < 0)
        return false;
    *file = cs.mid(kSource.size(), at - kSource.size());
    *password = Settings::resolvePassword(cs.mid(at + kPassword.size()));
    return true;
}

namespace {
const QString kServer = QStringLiteral("Server=");
} // namespace

bool Connection::isServerConnectionString(const QString& cs) {
    return cs.startsWith(kServer);
}

QString Connection::makeServerConnectionString(const PgBackend::ServerAddress& a) {
    return kServer + a.host + QStringLiteral(";Port=") + QString::number(a.port) +
           QStringLiteral(";Database=") + a.database + QStringLiteral(";User=") + a.user +
           QStringLiteral(";SslMode=") + a.sslMode +
           (a.caFile.isEmpty() ? QString() : QStringLiteral(";SslRootCert=") + a.caFile) + kPassword +
           a.password;
}

bool Connection::parseServerConnectionString(const QString& cs, PgBackend::ServerAddress* a) {
    if (!cs.startsWith(kServer))
        return false;
    // The password comes last and may hold any character; the other fields hold no ';'.
    const int at = cs.indexOf(kPassword);
    if (at < 0)
        return false;
    *a = PgBackend::ServerAddress();
    a->password = cs.mid(at + kPassword.size());
    const QStringList fields = cs.left(at).split(QLatin1Char(';'));
    for (const QString& f : fields) {
        const int eq = f.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString name = f.left(eq), value = f.mid(eq + 1);
        if (name == QLatin1String("Server"))
            a->host = value;
        else if (name == QLatin1String("Port"))
            a->port = value.toInt();
        else if (name == QLatin1String("Database"))
            a->database = value;
        else if (name == QLatin1String("User"))
            a->user = value;
        else if (name == QLatin1String("SslMode"))
            a->sslMode = value;
        else if (name == QLatin1String("SslRootCert"))
            a->caFile = value;
        else
            return false;
    }
    return a->port > 0 && !a->database.isEmpty();
}

QString Connection::serverRole() {
    return m_pg ? PgBackend::currentRole(*m_pg) : QString();
}

bool Connection::Open(const QString& connectionString, DbError* err) {
    Close();
    const LockWaitScope scope{*this};
    if (isServerConnectionString(connectionString)) {
        PgBackend::ServerAddress address;
        if (!parseServerConnectionString(connectionString, &address)) {
            setError(err, {SQLITE_MISUSE, QStringLiteral("The connection string is not valid")});
            return false;
        }
        m_pg = PgBackend::open(address, err);
        return m_pg != nullptr;
    }
    QString file, password;
    if (!parseConnectionString(connectionString, &file, &password)) {
        setError(err, {SQLITE_MISUSE, QStringLiteral("The connection string is not valid")});
        return false;
    }
    // The application never creates a database: a missing file is an error, not a new database.
    if (!QFileInfo(file).isFile()) {
        setError(err, {SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'").arg(file)});
        return false;
    }
    if (!couldBeOurs(file)) {
        setError(err, {SQLITE_NOTADB, notOurs(file)});
        return false;
    }
    if (!openKeyed(file, saltOf(file), password, SQLITE_OPEN_READWRITE, err))
        return false;
    if (!addMissingColumns(file, err)) {
        Close();
        return false;
    }
    return true;
}

bool Connection::OpenReadOnly(const QString& file, const QString& password, DbError* err) {
    Close();
    const LockWaitScope scope{*this};
    if (!QFileInfo(file).isFile()) {
        setError(err, {SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'").arg(file)});
        return false;
    }
    if (!couldBeOurs(file)) {
        setError(err, {SQLITE_NOTADB, notOurs(file)});
        return false;
    }
    return openKeyed(file, saltOf(file), Settings::resolvePassword(password), SQLITE_OPEN_READONLY, err);
}

bool Connection::CreateKeyedLike(const QString& file, const QString& keyedLike, const QString& password,
                                 DbError* err) {
    Close();
    const LockWaitScope scope{*this};
    if (QFileInfo::exists(file)) {
        setError(err, {SQLITE_CANTOPEN, QStringLiteral("The file '%1' already exists").arg(file)});
        return false;
    }
    return openKeyed(file, saltOf(keyedLike), password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, err);
}

bool Connection::CreateNew(const QString& file, const QString& password, DbError* err) {
    Close();
    const LockWaitScope scope{*this};
    if (QFileInfo::exists(file)) {
        setError(err, {SQLITE_CANTOPEN, QStringLiteral("The file '%1' already exists").arg(file)});
        return false;
    }
    const QByteArray salt = newSalt();
    if (salt.isEmpty()) {
        setError(err, {SQLITE_CANTOPEN, QStringLiteral("No random salt could be made for '%1'").arg(file)});
        return false;
    }
    return openKeyed(file, salt, Settings::resolvePassword(password),
                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, err);
}

int Connection::keyNewDatabase(sqlite3* db, const QString& password) {
    const QByteArray salt = newSalt();
    QByteArray pw = password.toUtf8();
    QByteArray raw = rawKeyForSalt(salt, pw);
    wipe(pw);
    const int rc = raw.isEmpty() ? SQLITE_ERROR : sqlite3_key(db, raw.constData(), raw.size());
    wipe(raw);
    return rc;
}

bool Connection::Rekey(const QString& password, DbError* err) {
    if (!m_db) {
        setError(err, {SQLITE_MISUSE, QStringLiteral("The connection is not open")});
        return false;
    }
    const char* name = sqlite3_db_filename(m_db, "main");
    QByteArray pw = Settings::resolvePassword(password).toUtf8();
    QByteArray raw = rawKeyForSalt(saltOf(QString::fromUtf8(name ? name : "")), pw);
    wipe(pw);
    const int rc = raw.isEmpty() ? SQLITE_NOTADB : sqlite3_rekey(m_db, raw.constData(), raw.size());
    wipe(raw);
    if (rc != SQLITE_OK) {
        setError(err, sqliteError(m_db, rc));
        return false;
    }
    return true;
}

Connection::KeyDerivation Connection::keyDerivationOf(const QString& file) {
    return derivationFor(saltOf(file));
}

bool Connection::openKeyed(const QString& file, const QByteArray& salt, const QString& password, int flags,
                           DbError* err) {
    const QByteArray path = file.toUtf8();
    QByteArray key = password.toUtf8();
    // The password's bytes live no longer than the open.
    const struct Wipe {
        QByteArray& key;
        ~Wipe() { wipe(key); }
    } wipeKey{key};
    // A new file has none of our tables yet; any other must have them.
    const bool creating = (flags & SQLITE_OPEN_CREATE) != 0;
    bool ours = false;
    int rc = sqlite3_open_v2(path.constData(), &m_db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_handler(m_db, &Connection::lockWait, this);
        QByteArray cacheKey;
        QByteArray raw = rawKeyForSalt(salt, key, &cacheKey);
        rc = raw.isEmpty() ? SQLITE_NOTADB : sqlite3_key(m_db, raw.constData(), raw.size());
        wipe(raw);
        if (rc == SQLITE_OK)
            rc = checkKey(m_db, &ours);
        if (rc == SQLITE_NOTADB && !cacheKey.isEmpty())
            forgetKey(cacheKey);
        // A file made with other key settings: let the engine derive the key itself. The key can
        // only be set once per connection, so start again on a new one. A lock is no reason to:
        // it has been waited for once already.
        if (rc == SQLITE_NOTADB) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            rc = sqlite3_open_v2(path.constData(), &m_db, flags, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_handler(m_db, &Connection::lockWait, this);
                rc = sqlite3_key(m_db, key.constData(), key.size());
            }
            if (rc == SQLITE_OK)
                rc = checkKey(m_db, &ours);
        }
    }
    if (rc == SQLITE_OK && !ours && !creating) {
        setError(err, {SQLITE_NOTADB, notOurs(file)});
        Close();
        return false;
    }
    if (rc != SQLITE_OK) {
        DbError e = sqliteError(m_db, rc);
        if (rc == SQLITE_NOTADB)
            e.description =
                QStringLiteral("The password is not valid, or '%1' is not a Quillwright database.").arg(file);
        setError(err, e);
        Close();
        return false;
    }
    return true;
}

int Connection::lockWait(void* connection, int attempt) {
    auto* self = static_cast<Connection*>(connection);
    const bool ui = onInterfaceThread();
    if (attempt == 0) {
        const qint64 gaveUpAt = gActionGaveUpAt;
        if (ui && gaveUpAt > 0 && QDateTime::currentMSecsSinceEpoch() - gaveUpAt < kActionEndsMs) {
            noteActionGaveUp();
            return 0; // this action has waited once already
        }
        self->m_lockWaitStart = QDateTime::currentMSecsSinceEpoch();
        // Only the interface thread shows that it waits; reports also read on a thread of their own.
        if (gWaitNotifier && ui && !self->m_waitCursor) {
            gWaitNotifier(true);
            self->m_waitCursor = true;
        }
    }
    if (QDateTime::currentMSecsSinceEpoch() - self->m_lockWaitStart >= kBusyWaitMs) {
        if (ui)
            noteActionGaveUp();
        return 0; // give up: the statement fails with SQLITE_BUSY
    }
    sqlite3_sleep(attempt < 4 ? 10 : 50);
    return 1;
}

void Connection::endLockWait() {
    if (m_waitCursor && gWaitNotifier)
        gWaitNotifier(false);
    m_waitCursor = false;
}

void Connection::forgetDerivedKeys() {
    derivedKeys().clear();
}

int Connection::keyDerivations() {
    DerivedKeys& cache = derivedKeys();
    const QMutexLocker lock(&cache.mutex);
    return cache.derivations;
}

void Connection::endUserAction() {
    gActionGaveUpAt = 0;
}

void Connection::setWaitNotifier(WaitNotifier notifier) {
    gWaitNotifier = notifier;
}

void Connection::Close() {
    endLockWait();
    m_rules = false;
    m_rowsAffected = 0;
    m_pg.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Connection::Execute(const QString& sql, const QVariantList& params, DbError* err) {
    const LockWaitScope scope{*this};
    m_rowsAffected = 0;
    if (m_pg)
        return PgBackend::execute(*m_pg, sql, params, &m_rowsAffected, err);
    if (m_db && !m_rules && writes(sql)) {
        const int rc = installRules(m_db);
        if (rc != SQLITE_OK) {
            setError(err, sqliteError(m_db, rc));
            return false;
        }
        m_rules = true;
    }
    sqlite3_stmt* st = prepare(m_db, sql, params, err);
    if (!st)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        setError(err, sqliteError(m_db, rc));
        sqlite3_finalize(st);
        return false;
    }
    m_rowsAffected = sqlite3_changes(m_db);
    sqlite3_finalize(st);
    return true;
}

bool Recordset::Open(Connection& connection, const QString& sql, const QVariantList& params, DbError* err) {
    const LockWaitScope scope{connection};
    Close();
    if (PgBackend::Session* session = connection.serverSession()) {
        auto data = std::make_shared<Data>();
        if (!PgBackend::query(*session, sql, params, data.get(), err))
            return false;
        m_data = std::move(data);
        m_pos = 0;
        return true;
    }
    sqlite3* db = connection.handle();
    sqlite3_stmt* st = prepare(db, sql, params, err);
    if (!st)
        return false;
    auto data = std::make_shared<Data>();
    const int n = sqlite3_column_count(st);
    QVector<Decl> decls(n);
    for (int c = 0; c < n; ++c) {
        data->names.append(QString::fromUtf8(sqlite3_column_name(st, c)));
        decls[c] = declOf(st, c);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            row[c] = columnValue(st, c, decls[c]);
        data->rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        setError(err, sqliteError(db, rc));
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    m_data = std::move(data);
    m_pos = 0;
    return true;
}

bool Recordset::Open(const QString& connectionString, const QString& sql, const QVariantList& params,
                     DbError* err) {
    Connection c;
    if (!c.Open(connectionString, err))
        return false;
    return Open(c, sql, params, err);
}

void Recordset::Close() {
    m_data.reset();
    m_pos = 0;
}

QVariant Recordset::Fields(int i) const {
    return value(m_pos, i);
}

QVariant Recordset::value(int row, int col) const {
    if (!m_data || row < 0 || row >= m_data->rows.size())
        return QVariant();
    return m_data->rows.at(row).value(col);
}
