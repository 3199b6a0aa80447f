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

bool readThroughOffice(const QString& path, bool lines, Read* out, QString* problem) {
#ifdef QW_HAVE_OFFICE
    // The first document of a session starts the office.
    platform::BusyCursor busy;
    office::CountedText counted;
    const office::Error e = office::readCountedText(path, lines, &counted);
    if (!e) {
        out->text = counted.text;
        out->changesAccepted = counted.hadChanges;
        if (counted.lines >= 0)
            out->laidOutLines = counted.lines;
        return true;
    }
    if (e.number == office::PasswordProtected)
        *problem = DocumentCount::passwordMessage(path);
    else if (e.number == office::LoadFailed)
        *problem = DocumentCount::unreadableMessage(
            path, QStringLiteral("it is damaged, protected by a password, or no document of its kind."));
    else
        *problem = DocumentCount::unreadableMessage(path, e.description);
    return false;
#else
    Q_UNUSED(lines)
    Q_UNUSED(out)
    *problem = DocumentCount::unreadableMessage(
        path, QStringLiteral("this build of the application has no office program to read documents with."));
    return false;
#endif
}

} // namespace

bool read(const QString& path, bool lines, Read* out, QString* problem) {
    *out = Read();
    *problem = DocumentCount::problemWith(path);
    if (!problem->isEmpty())
        return false;
    const bool read = DocumentCount::isPlainText(path)
                          ? DocumentCount::readPlainText(path, &out->text, problem)
                          : readThroughOffice(path, lines, out, problem);
    if (!read)
        return false;
    if (DocumentCount::count(out->text, DocumentCount::Rule::WithoutSpaces) == 0) {
        *problem = DocumentCount::noTextMessage(path);
        return false;
    }
    return true;
}

qint64 count(const Read& read, DocumentCount::Rule rule) {
    if (rule == DocumentCount::Rule::GrossLines && read.laidOutLines)
        return *read.laidOutLines;
    return DocumentCount::count(read.text, rule);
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
