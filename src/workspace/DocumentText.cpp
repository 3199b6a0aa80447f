#include "workspace/DocumentText.h"

#include "domain/DocumentCount.h"
#include "platform/BusyCursor.h"
#ifdef QW_HAVE_OFFICE
#include "platform/office/TextDocument.h"
#endif

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace DocumentText {

namespace {

bool readThroughOffice(const QString& path, QString* text, QString* problem) {
#ifdef QW_HAVE_OFFICE
    // The first document of a session starts the office.
    platform::BusyCursor busy;
    const office::Error e = office::readBodyText(path, text);
    if (!e)
        return true;
    if (e.number == office::PasswordProtected)
        *problem = DocumentCount::passwordMessage(path);
    else if (e.number == office::LoadFailed)
        *problem = DocumentCount::unreadableMessage(
            path, QStringLiteral("it is damaged, protected by a password, or no document of its kind."));
    else
        *problem = DocumentCount::unreadableMessage(path, e.description);
    return false;
#else
    Q_UNUSED(text)
    *problem = DocumentCount::unreadableMessage(
        path, QStringLiteral("this build of the application has no office program to read documents with."));
    return false;
#endif
}

} // namespace

bool read(const QString& path, QString* text, QString* problem) {
    *problem = DocumentCount::problemWith(path);
    if (!problem->isEmpty())
        return false;
    const bool read = DocumentCount::isPlainText(path) ? DocumentCount::readPlainText(path, text, problem)
                                                       : readThroughOffice(path, text, problem);
    if (!read)
        return false;
    if (DocumentCount::count(*text, DocumentCount::Rule::WithoutSpaces) == 0) {
        *problem = DocumentCount::noTextMessage(path);
        return false;
    }
    return true;
}

} // namespace DocumentText

namespace DocumentText {

QString sha256(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace DocumentText
