#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {

// The open-file and folder-browse dialogs. In test mode each call is recorded and answered with the
// next scripted path (an empty path is the user cancelling).
class FileDialog {
public:
    struct Asked {
        QString kind; // "open", "save" or "folder"
        QString title;
        QString startDir;
        QString filter;
        QString prompt;
        QString selectedFilter; // the filter the dialog opens on
    };

    static QString getOpenFileName(QWidget* parent, const QString& title, const QString& startDir,
                                   const QString& filter, QString* selectedFilter = nullptr);
    // Asks where to save; the answer's filter (of `filter`'s ";;" list) in *selectedFilter. In test mode
    // the scripted answer's filter is the one whose extension the path ends in.
    static QString getSaveFileName(QWidget* parent, const QString& title, const QString& startPath,
                                   const QString& filter, QString* selectedFilter = nullptr);
    static QString getExistingDirectory(QWidget* parent, const QString& title, const QString& prompt,
                                        const QString& startDir);

    static void setTestMode(bool on);
    static void setNextAnswer(const QString& path);
    static QList<Asked> asked();
};

} // namespace platform
