// Prepares an application folder: empty databases with their tables, and the templates and reports
// folders; or, with --server, the agency's schema on a PostgreSQL server. Existing databases and
// tables are never overwritten or dropped.
#include "storage/Schema.h"
#include "storage/ServerSchema.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Asked on the terminal without echo; never taken from the command line, where others could read it.
QString askPassword() {
    // Opens the controlling terminal itself, so the prompt still works when stdin or stdout is
    // redirected. With no terminal, the result is a null string, the same as when reading fails.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return QString();
    std::fputs("Password of the server role: ", tty);
    // The stream is open for both directions, and C requires a flush between writing and then
    // reading.
    std::fflush(tty);
    termios old{};
    // The flag also guards the restore below, so settings that were never read are not written
    // back.
    const bool echoOff = tcgetattr(fileno(tty), &old) == 0;
    if (echoOff) {
        termios quiet = old;
        // Only echo is cleared; line mode stays as it was. TCSAFLUSH discards anything typed
        // before the prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fileno(tty), TCSAFLUSH, &quiet);
    }
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, tty) != nullptr;
    if (echoOff)
        tcsetattr(fileno(tty), TCSAFLUSH, &old);
    // The Enter key was not echoed, so the cursor is still on the prompt's line.
    std::fputs("\n", tty);
    std::fclose(tty);
    QString password = read ? QString::fromUtf8(line) : QString();
    // Strips line ends only: "abc \r\n" becomes "abc ", since a space may belong to the password.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

int usage(QTextStream& err) {
    err << "usage: quillwright-setup [application folder]\n"
           "       quillwright-setup --server URL\n"
           "Makes data/dB.mdb and data/BU.mdb with their tables, and the folders templates/ and\n"
           "reports/, in the application folder (default: the folder of this program).\n"
           "With --server, makes the agency's tables, the roles quillwright_typist and\n"
           "quillwright_owner and their row-level security on the PostgreSQL server at URL\n"
           "(postgresql://role@host:port/database), connected as a role that may create them. The\n"
           "password comes from PGPASSWORD or ~/.pgpass, or is asked for. A host other than this\n"
           "machine is reached over TLS only.\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    QStringList messages;
    QString error;
    // Captures by reference and runs after the prepare call in its argument has filled messages
    // and error. Messages are printed on failure too. Exit status is 0 or 1, while usage gives 2.
    const auto finish = [&](bool ok) {
        for (const QString& m : messages)
            out << m << '\n';
        if (!ok)
            err << "quillwright-setup: " << error << '\n';
        return ok ? 0 : 1;
    };
    // args.at(0) is the program, so "--server URL" makes three entries.
    if (args.size() >= 2 && args.at(1) == QLatin1String("--server")) {
        if (args.size() != 3)
            return usage(err);
        const QString url = args.at(2);
        const QString password = ServerSchema::needsPassword(url) ? askPassword() : QString();
        return finish(ServerSchema::prepare(url, password, &messages, &error));
    }
    // A mistyped option such as "--sever" gets the usage text instead of being taken as a folder
    // name.
    if (args.size() > 2 || (args.size() == 2 && args.at(1).startsWith(QLatin1Char('-'))))
        return usage(err);
    const QString dir = args.size() == 2 ? args.at(1) : QCoreApplication::applicationDirPath();
    // A relative folder is resolved against the current working directory.
    return finish(Schema::prepareAppFolder(QDir(dir).absolutePath(), Settings::DBPassword(),
                                           Settings::BUPassword(), &messages, &error));
}
