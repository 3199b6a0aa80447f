// Speed and memory of the application against the references named for each area. Run with no
// arguments for every area, or name the areas: core reports templates counting backup server
// invoicing production.
#include "Bench.h"
#include "platform/Clock.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

void benchCore();
void benchReports();
void benchTemplates();
void benchCounting();
void benchBackup();
void benchServer();
void benchInvoicing();
void benchProduction();

int main(int argc, char* argv[]) {
    // As the application's main() does at start.
    platform::Clock::keepTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Settings::setSecretStoreEnabled(false);

    QStringList areas = app.arguments().mid(1);
    if (areas.isEmpty())
        areas = {QStringLiteral("core"),       QStringLiteral("reports"),  QStringLiteral("templates"),
                 QStringLiteral("counting"),   QStringLiteral("backup"),   QStringLiteral("server"),
                 QStringLiteral("production"), QStringLiteral("invoicing")};
    for (const QString& a : areas) {
        std::printf("== %s\n", qPrintable(a));
        std::fflush(stdout);
        if (a == QLatin1String("core"))
            benchCore();
        else if (a == QLatin1String("reports"))
            benchReports();
        else if (a == QLatin1String("templates"))
            benchTemplates();
        else if (a == QLatin1String("counting"))
            benchCounting();
        else if (a == QLatin1String("backup"))
            benchBackup();
        else if (a == QLatin1String("server"))
            benchServer();
        else if (a == QLatin1String("invoicing"))
            benchInvoicing();
        else if (a == QLatin1String("production"))
            benchProduction();
    }
    // Over the whole run, every area measured included.
    bench::figure(QStringLiteral("peak memory of this process over the whole benchmark"), bench::peakRssMb(),
                  QStringLiteral("MB"), 120);
    if (bench::missed() > 0)
        std::printf("%d figures MISSED their targets\n", bench::missed());
    return bench::missed() > 0 ? 1 : 0;
}
