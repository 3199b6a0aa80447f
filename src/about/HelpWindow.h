#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

// The help file in a window of our own: the contents, back and forward, finding a word, links
// between sections. Links that lead out of the help file are not followed; "Open in browser" is the
// one way to an outside program.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // helpFile: the help file the window shows.
    explicit HelpWindow(const QString& helpFile, QWidget* parent = nullptr);

    // Shows the help file at a section (an id in it; empty for the top).
    void showSection(const QString& section);
    // The section shown last, empty at the top.
    QString currentSection() const;

    QTextBrowser* txtHelp = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdContents = nullptr;
    QLineEdit* txtFind = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QPushButton* cmdFindPrevious = nullptr;
    QPushButton* cmdBrowser = nullptr;
    QLabel* lblStatus = nullptr;

    // Finds the text after (or before) the cursor, going round the end; false when it is nowhere.
    bool findText(const QString& text, bool backward = false);
    // Hands the help file, at the section shown, to a web browser; says so when there is none.
    void openInBrowser();

    // The web browsers looked for, in this order; all are graphical ones.
    static QStringList BrowserPrograms();

private:
    QString m_file;
    void follow(const QUrl& link);
    QUrl fileUrl() const;
};
