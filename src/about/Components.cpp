/*
 * Gathers the licence and version lines that summary() joins into one text. The office version is
 * read from files in the suite's folder, whose path is fixed when the program is built: first the
 * registry file, then bootstraprc when that yields nothing. An empty string stands for a version
 * not found, and summary() turns it into words.
 */
#include "about/Components.h"

#include "storage/EngineInfo.h"

#include <QFile>
#include <QSettings>
#include <QXmlStreamReader>

namespace Components {

namespace {
#ifdef QW_OFFICE_PROGRAM_DIR
const QString kOfficeProgram = QStringLiteral(QW_OFFICE_PROGRAM_DIR);
#else
const QString kOfficeProgram = QStringLiteral("/usr/lib/libreoffice/program");
#endif

// The full version is a setting of the suite's own configuration (Setup/Product); reading the file
// spares starting the office for the about box.
QString productVersion() {
    QFile f(kOfficeProgram + QStringLiteral("/../share/registry/main.xcd"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&f);
    QString prop, name, version;
    // Stops once both values are known, so the rest of the file is not parsed. atEnd() is also
    // true after a parse error, which ends the loop on a damaged file.
    while (!xml.atEnd() && (name.isEmpty() || version.isEmpty())) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // prop keeps the latest property's name, which tells what a following value element
        // belongs to.
        if (xml.name() == QLatin1String("prop"))
            prop = xml.attributes().value(QLatin1String("oor:name")).toString();
        else if (xml.name() == QLatin1String("value") && prop == QLatin1String("ooName"))
            name = xml.readElementText().trimmed();
        else if (xml.name() == QLatin1String("value") && prop == QLatin1String("ooSetupVersionAboutBox"))
            version = xml.readElementText().trimmed();
    }
    return version.isEmpty()
               ? QString()
               : (name.isEmpty() ? QStringLiteral("LibreOffice") : name) + QLatin1Char(' ') + version;
}
} // namespace

QString licence() {
    return QStringLiteral("GNU General Public License, version 3 or later");
}

QString qtVersion() {
    return QString::fromLatin1(qVersion());
}

QString officeVersion() {
    const QString version = productVersion();
    if (!version.isEmpty())
        return version;
    // Without the configuration file, the product key names the major version.
    QSettings rc(kOfficeProgram + QStringLiteral("/bootstraprc"), QSettings::IniFormat);
    return rc.value(QStringLiteral("Bootstrap/ProductKey")).toString();
}

QString summary() {
    const QString office = officeVersion();
    // One arg() call with all the texts fills the places in a single pass, so a percent sign
    // inside a version is left alone.
    return QStringLiteral("Licence: %1\nQt %2, %3\n%4")
        .arg(licence(), qtVersion(), EngineInfo::version(),
             office.isEmpty() ? QStringLiteral("LibreOffice not found") : office);
}

} // namespace Components
