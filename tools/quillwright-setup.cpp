// Prepares an application folder: empty databases with their tables, and the templates and reports
// folders. Existing databases are never overwritten or changed.
#include "core/Schema.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() > 2 || (args.size() == 2 && args.at(1).startsWith(QLatin1Char('-')))) {
        err << "usage: quillwright-setup [application folder]\n"
               "Makes data/dB.mdb and data/BU.mdb with their tables, and the folders templates/ and\n"
               "reports/, in the application folder (default: the folder of this program).\n";
        return 2;
    }
    const QString dir = args.size() == 2 ? args.at(1) : QCoreApplication::applicationDirPath();
    QStringList messages;
    QString error;
    const bool ok = Schema::prepareAppFolder(QDir(dir).absolutePath(), Settings::DBPassword(),
                                             Settings::BUPassword(), &messages, &error);
    for (const QString& m : messages)
        out << m << '\n';
    if (!ok) {
        err << "quillwright-setup: " << error << '\n';
        return 1;
    }
    return 0;
}
