/*
 * Reads and writes the choice between local files and a PostgreSQL server in an ini file under the
 * application folder, and probes a server for the role a connection acts as. Each ini function
 * opens the file anew from the folder it is given, so nothing is cached between calls. The probe
 * does not touch the ini: test() turns an address into a connection string for connectedRole(),
 * which connects, checks for the jobs table and then asks membership().
 */
#include "storage/DatabaseSettings.h"

#include <QDir>
#include <QSettings>

namespace DatabaseSettings {

namespace {
QString fileOf(const QString& appDir) {
    return QDir(appDir).filePath(QStringLiteral("data/database.ini"));
}
} // namespace

Choice load(const QString& appDir) {
    Choice c;
    const QSettings ini(fileOf(appDir), QSettings::IniFormat);
    // Exact match: a missing file or any value but "server" means the local files.
    c.server = ini.value(QStringLiteral("Database/Backend")).toString() == QLatin1String("server");
    c.address.host = ini.value(QStringLiteral("Server/Host")).toString();
    // 5432 stands in only for a missing key; text that is no number gives 0.
    c.address.port = ini.value(QStringLiteral("Server/Port"), 5432).toInt();
    c.address.database = ini.value(QStringLiteral("Server/Database")).toString();
    c.address.user = ini.value(QStringLiteral("Server/User")).toString();
    c.address.sslMode = ini.value(QStringLiteral("Server/SslMode")).toString();
    c.address.caFile = ini.value(QStringLiteral("Server/CaFile")).toString();
    return c;
}

// A missing key reads as false.
bool builtInPasswordKept(const QString& appDir) {
    return QSettings(fileOf(appDir), QSettings::IniFormat)
               .value(QStringLiteral("Security/BuiltInPassword"))
               .toString() == QLatin1String("kept");
}

void setBuiltInPasswordKept(const QString& appDir) {
    QSettings ini(fileOf(appDir), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Security/BuiltInPassword"), QStringLiteral("kept"));
}

bool save(const QString& appDir, const Choice& c, QString* error) {
    // Checked before the ini is opened, so a refused choice leaves the file as it was. The address
    // is checked and stored for a local choice too.
    for (const QString* field :
         {&c.address.host, &c.address.database, &c.address.user, &c.address.sslMode, &c.address.caFile})
        if (field->contains(QLatin1Char(';')) || field->contains(QLatin1Char('\n'))) {
            if (error)
                *error = QStringLiteral("The host, database, user and certificate file cannot hold ';' or a "
                                        "line break.");
            return false;
        }
    // Only the keys set here change; the Security/BuiltInPassword mark stays.
    QSettings ini(fileOf(appDir), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Database/Backend"),
                 c.server ? QStringLiteral("server") : QStringLiteral("local"));
    ini.setValue(QStringLiteral("Server/Host"), c.address.host);
    ini.setValue(QStringLiteral("Server/Port"), c.address.port);
    ini.setValue(QStringLiteral("Server/Database"), c.address.database);
    ini.setValue(QStringLiteral("Server/User"), c.address.user);
    ini.setValue(QStringLiteral("Server/SslMode"), c.address.sslMode);
    ini.setValue(QStringLiteral("Server/CaFile"), c.address.caFile);
    // Written out now, as status() could not otherwise report a failed write before the return.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("The setting could not be written to %1.").arg(fileOf(appDir));
        return false;
    }
    return true;
}

QString membership(Connection& connection) {
    Recordset rs;
    // One query asks for both roles, and PostgreSQL raises an error for a role that does not
    // exist, so if either is missing the answer is empty.
    if (!connection.isServer() ||
        !rs.Open(connection,
                 QStringLiteral("select pg_has_role('quillwright_owner','member'),"
                                "pg_has_role('quillwright_typist','member')"),
                 {}, nullptr) ||
        rs.Eof())
        return QString();
    // Owner is tested first: a member of both roles is "owner".
    if (rs.Fields(0).toBool())
        return QStringLiteral("owner");
    if (rs.Fields(1).toBool())
        return QStringLiteral("typist");
    return QString();
}

bool test(const PgBackend::ServerAddress& address, QString* role, QString* member, DbError* err) {
    return connectedRole(Connection::makeServerConnectionString(address), role, member, err);
}

bool connectedRole(const QString& connectionString, QString* role, QString* member, DbError* err) {
    // Cleared first, so that no earlier role survives a failure or a local connection string.
    if (role)
        role->clear();
    if (member)
        member->clear();
    if (!Connection::isServerConnectionString(connectionString))
        return true;
    Connection cn;
    if (!cn.Open(connectionString, err))
        return false;
    Recordset rs;
    // The tables must be there: a server that was never set up is no use yet.
    // The tables must be there: a server that was never set up is no use yet. One row at most is
    // read, not a count of every job.
    if (!rs.Open(cn, QStringLiteral("select 1 from jobs limit 1"), {}, err))
        return false;
    // Filled only once the jobs table has answered; an empty table passes too, since no row is
    // required.
    if (role)
        *role = cn.serverRole();
    if (member)
        *member = membership(cn);
    return true;
}

} // namespace DatabaseSettings
