#pragma once

#include <QList>
#include <QString>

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
    };

    // An empty title means the application's title. Without an explicit default button the first
    // button is the default.
    static Answer show(const QString& text, Buttons buttons = Ok, Icon icon = NoIcon,
                       const QString& title = QString(), int defaultButton = -1);

    // Test double: once enabled, no box is displayed; each call is recorded and answered with the
    // next scripted answer, or with its default button when none is left.
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(Answer answer);
    static QList<Shown> shown();
    static QString lastText();
    static void clear();

    static QString applicationTitle();
};

} // namespace platform
