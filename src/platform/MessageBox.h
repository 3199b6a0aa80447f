#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// Every message box of the application goes through here, so that a test can answer it and read
// back exactly what was shown.
class MessageBox {
public:
    // OkOpenFolder: OK and "Open Folder", for a message that names a file just written.
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel, OkOpenFolder };
    enum Icon { NoIcon, Information, Exclamation, Critical, Question };
    enum Answer { AnswerOk, AnswerCancel, AnswerYes, AnswerNo, AnswerOpenFolder };

    struct Shown {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon;
        Answer defaultButton;
        // The captions of a box asked with ask(), in order; empty for the standard buttons.
        QStringList choices = {};
        int defaultChoice = -1;
    };

    // An empty title means the application's title. Without an explicit default button the first
    // button is the default.
    static Answer show(const QString& text, Buttons buttons = Ok, Icon icon = NoIcon,
                       const QString& title = QString(), int defaultButton = -1);

    // A question with buttons of its own captions, in order; returns the index of the one chosen.
    // Escape chooses the default.
    static int ask(const QString& text, const QStringList& choices, int defaultChoice = 0,
                   Icon icon = Question, const QString& title = QString());

    // Test double: once enabled, no box is displayed; each call is recorded and answered with the
    // next scripted answer, or with its default button when none is left.
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(Answer answer);
    // The answer to the next ask(): the index of a choice.
    static void setNextChoice(int index);
    static QList<Shown> shown();
    static QString lastText();
    static void clear();

    static QString applicationTitle();
};

} // namespace platform
