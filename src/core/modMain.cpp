/*
 * Holds the connection strings and shared state, runs single statements on the job database and
 * shows their errors. The strings are built once from the folder and passwords and then used as
 * they stand.
 */
#include "core/modMain.h"

#include "core/AppFolder.h"
#include "core/Settings.h"
#include "platform/MessageBox.h"

namespace modMain {

QString sDBConn;
QString sBUConn;
bool bJobRunning = false;
QString sTempMode;

namespace {
QString gAppPath;
}

QString AppPath() {
    return gAppPath.isEmpty() ? AppFolder::path() : gAppPath;
}
void setAppPath(const QString& path) {
    gAppPath = path;
}

// Call again after setAppPath or a password change: the strings do not follow either by
// themselves.
void BuildConnectionStrings() {
    sDBConn =
        Connection::makeConnectionString(AppPath() + QStringLiteral("/data/dB.mdb"), Settings::DBPassword());
    sBUConn =
        Connection::makeConnectionString(AppPath() + QStringLiteral("/data/BU.mdb"), Settings::BUPassword());
}

// Opens a connection of its own for each call. The statement runs only if the open succeeds, so
// err describes whichever step failed.
bool ActionQry(const QString& sQry, const QVariantList& params) {
    Connection cn;
    DbError err;
    if (!cn.Open(sDBConn, &err) || !cn.Execute(sQry, params, &err)) {
        ErrorReport(err, QStringLiteral("ActionQry"), QStringLiteral("modMain"));
        return false;
    }
    return true;
}

QString ErrorText(long number, const QString& description, const QString& procedure, const QString& owner) {
    const bool module = owner.startsWith(QLatin1String("mod")) || owner.startsWith(QLatin1String("md"));
    return QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description +
           QStringLiteral(") in procedure ") + procedure +
           (module ? QStringLiteral(" of Module ") : QStringLiteral(" of Form ")) + owner;
}

void ErrorReport(const DbError& err, const QString& procedure, const QString& owner) {
    platform::MessageBox::show(ErrorText(err.number, err.description, procedure, owner));
}

} // namespace modMain
