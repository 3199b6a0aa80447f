/*
 * Turns a document's path into text and the text into a figure. read() lets DocumentCount object
 * to the path first, then sends plain text to DocumentCount's own reader and the rest through the
 * office, with the slow part handed to OffThread. Both routes fill the same Read, which count()
 * later works from without opening the document again. Without QW_HAVE_OFFICE plain text can still
 * be read, and other documents end in a message.
 */
#include "workspace/DocumentText.h"

#include "domain/DocumentCount.h"
#include "platform/BusyCursor.h"
#ifdef QW_HAVE_OFFICE
#include "platform/OffThread.h"
#include "platform/office/Office.h"
#include "platform/office/TextDocument.h"
#endif

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace DocumentText {

namespace {

// Zero or less stands for kOfficeTimeLimitMs: readThroughOffice takes only a positive value from
// here.
int gTimeLimitMs = 0;

bool readThroughOffice(const QString& path, bool lines, Read* out, QString* problem, QWidget* owner) {
#ifdef QW_HAVE_OFFICE
    office::CountedText counted;
    office::Error e;
    // An office that died by itself during the read is started again for a second try, as every
    // office call of this thread would.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            // Started (the first document of a session) and connected here, by the thread that
            // manages it; only the reading runs on the worker.
            platform::BusyCursor busy;
            e = office::start();
        }
        if (e)
            break;
        // Emptied before each attempt, so nothing left by a broken first try can reach the
        // second's result.
        counted = office::CountedText();
        const platform::OffThread::Outcome outcome = platform::OffThread::run(
            owner, QStringLiteral("Counting %1\u2026").arg(QFileInfo(path).fileName()),
            gTimeLimitMs > 0 ? gTimeLimitMs : kOfficeTimeLimitMs,
            [&] { e = office::readCountedText(path, lines, &counted); }, [] { office::interrupt(); });
        if (outcome == platform::OffThread::Outcome::Cancelled) {
            problem->clear();
            return false;
        }
        if (outcome == platform::OffThread::Outcome::TimedOut) {
            *problem = DocumentCount::notReadInTimeMessage(path);
            return false;
        }
        // Success and every error but a lost connection leave the loop here. When the second try
        // loses it too, the loop runs out and e carries that error to the messages below.
        if (e.number != office::OfficeConnectionLost)
            break;
    }
    if (!e) {
        out->text = counted.text;
        out->changesAccepted = counted.hadChanges;
        // A negative count leaves the optional unset, and count() then falls back on the text.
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
    Q_UNUSED(owner)
    *problem = DocumentCount::unreadableMessage(
        path, QStringLiteral("this build of the application has no office program to read documents with."));
    return false;
#endif
}

} // namespace

bool read(const QString& path, bool lines, Read* out, QString* problem, QWidget* owner) {
    *out = Read();
    *problem = DocumentCount::problemWith(path);
    if (!problem->isEmpty())
        return false;
    const bool read = DocumentCount::isPlainText(path)
                          ? DocumentCount::readPlainText(path, &out->text, problem)
                          : readThroughOffice(path, lines, out, problem, owner);
    if (!read)
        return false;
    // Text made of spaces alone comes to zero here and is refused like an empty document.
    if (DocumentCount::count(out->text, DocumentCount::Rule::WithoutSpaces) == 0) {
        *problem = DocumentCount::noTextMessage(path);
        return false;
    }
    return true;
}

void setOfficeTimeLimitMs(int ms) {
    gTimeLimitMs = ms;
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
    // addData reads to the end of the file and gives false when reading fails, which ends in the
    // same empty result as a file that does not open.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace DocumentText
