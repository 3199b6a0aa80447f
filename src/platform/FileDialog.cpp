/*
 * Puts file and folder questions to Qt's dialogs or, in test mode, to a queue of scripted paths.
 * The three questions share that one queue, first in, first out, and each scripted call is
 * recorded in gAsked. setTestMode empties both lists, so answers must be queued after it.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QLayout>

namespace platform {

namespace {
bool gTestMode = false;
QList<QString> gAnswers;
QList<FileDialog::Asked> gAsked;

QString scripted(const FileDialog::Asked& a) {
    gAsked.append(a);
    // With no answer left, the question counts as cancelled.
    return gAnswers.isEmpty() ? QString() : gAnswers.takeFirst();
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& startDir,
                                    const QString& filter, QString* selectedFilter) {
    if (gTestMode)
        return scripted({QStringLiteral("open"), title, startDir, filter, QString(),
                         selectedFilter ? *selectedFilter : QString()});
    return QFileDialog::getOpenFileName(parent, title, startDir, filter, selectedFilter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& title, const QString& startPath,
                                    const QString& filter, QString* selectedFilter) {
    if (gTestMode) {
        const QString path = scripted({QStringLiteral("save"), title, startPath, filter, QString(),
                                       selectedFilter ? *selectedFilter : QString()});
        // For "/tmp/a.txt" and "PDF (*.pdf);;Text (*.txt)", the part after the last dot is "txt",
        // so the second filter is chosen. The last match wins; with no match or an empty path the
        // caller's filter stays.
        if (selectedFilter)
            for (const QString& f : filter.split(QStringLiteral(";;")))
                if (!path.isEmpty() && f.contains(QStringLiteral("*.") + path.section(QLatin1Char('.'), -1)))
                    *selectedFilter = f;
        return path;
    }
    return QFileDialog::getSaveFileName(parent, title, startPath, filter, selectedFilter);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& title, const QString& prompt,
                                         const QString& startDir) {
    if (gTestMode)
        return scripted({QStringLiteral("folder"), title, startDir, QString(), prompt});
    QFileDialog dlg(parent, title, startDir);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog has the "look in" label that carries the prompt; a native one need not show
    // it.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setLabelText(QFileDialog::LookIn, prompt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

void FileDialog::setTestMode(bool on) {
    gTestMode = on;
    // Cleared on switching either way, so nothing is carried from one test to the next.
    gAnswers.clear();
    gAsked.clear();
}

void FileDialog::setNextAnswer(const QString& path) {
    gAnswers.append(path);
}
QList<FileDialog::Asked> FileDialog::asked() {
    return gAsked;
}

} // namespace platform
