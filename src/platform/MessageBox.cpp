/*
 * Shows message boxes and translates between this class's own icons, buttons and answers and those
 * of QMessageBox. show offers fixed sets of buttons and returns an Answer; ask offers free-text
 * choices and returns an index. In test mode neither opens a window: each records what it would
 * have shown and returns the next scripted reply, or the default when none is left.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
bool gTestMode = false;
QList<MessageBox::Answer> gAnswers;
QList<MessageBox::Shown> gShown;
// Kept apart from gAnswers so that replies meant for ask are not used up by show, and the other
// way round.
QList<int> gChoices;

QMessageBox::Icon toStandard(MessageBox::Icon icon) {
    switch (icon) {
    case MessageBox::NoIcon:
        break;
    case MessageBox::Information:
        return QMessageBox::Information;
    case MessageBox::Exclamation:
        return QMessageBox::Warning;
    case MessageBox::Critical:
        return QMessageBox::Critical;
    case MessageBox::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A negative defaultButton means the caller named none, and the affirmative button is taken. Any
// other number is used as an Answer value as it stands.
MessageBox::Answer defaultFor(MessageBox::Buttons buttons, int defaultButton) {
    if (defaultButton >= 0)
        return static_cast<MessageBox::Answer>(defaultButton);
    switch (buttons) {
    case MessageBox::Ok:
    case MessageBox::OkCancel:
    case MessageBox::OkOpenFolder:
        return MessageBox::AnswerOk;
    case MessageBox::YesNo:
    case MessageBox::YesNoCancel:
        return MessageBox::AnswerYes;
    }
    return MessageBox::AnswerOk;
}

QMessageBox::StandardButton toStandard(MessageBox::Answer a) {
    switch (a) {
    case MessageBox::AnswerOk:
        return QMessageBox::Ok;
    case MessageBox::AnswerCancel:
        return QMessageBox::Cancel;
    case MessageBox::AnswerYes:
        return QMessageBox::Yes;
    case MessageBox::AnswerNo:
        return QMessageBox::No;
    // Open Folder has no standard button, so a default of AnswerOpenFolder ends up on Ok.
    case MessageBox::AnswerOpenFolder:
        break;
    }
    return QMessageBox::Ok;
}
} // namespace

QString MessageBox::applicationTitle() {
    return QStringLiteral("Quillwright");
}

MessageBox::Answer MessageBox::show(const QString& text, Buttons buttons, Icon icon, const QString& title,
                                    int defaultButton) {
    const QString boxTitle = title.isEmpty() ? applicationTitle() : title;
    // Worked out before the test branch because it is both recorded there and returned when no
    // answer is scripted.
    const Answer def = defaultFor(buttons, defaultButton);
    if (gTestMode) {
        gShown.append({text, boxTitle, buttons, icon, def});
        return gAnswers.isEmpty() ? def : gAnswers.takeFirst();
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(boxTitle);
    // Messages quote names and paths the user typed; none of it is markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(toStandard(icon));
    QPushButton* openFolder = nullptr;
    switch (buttons) {
    case Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case OkOpenFolder:
        box.setStandardButtons(QMessageBox::Ok);
        openFolder = box.addButton(QStringLiteral("Open &Folder"), QMessageBox::ActionRole);
        break;
    case OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Must follow the switch: QMessageBox ignores a default button that has not been added yet.
    box.setDefaultButton(toStandard(def));
    const int result = box.exec();
    // Checked before the result code, because exec() returns a standard button's value only for
    // standard buttons and an opaque number for a custom one.
    if (openFolder && box.clickedButton() == openFolder)
        return AnswerOpenFolder;
    switch (result) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::Cancel:
        return AnswerCancel;
    default:
        // Escape on a Yes/No box counts as No, the safe answer.
        return buttons == YesNo ? AnswerNo : AnswerOk;
    }
}

// Returns the position of the clicked button in choices. With three choices and a default of 2,
// clicking the first gives 0 and Escape gives 2.
int MessageBox::ask(const QString& text, const QStringList& choices, int defaultChoice, Icon icon,
                    const QString& title) {
    const QString boxTitle = title.isEmpty() ? applicationTitle() : title;
    if (gTestMode) {
        gShown.append({text, boxTitle, Ok, icon, AnswerOk, choices, defaultChoice});
        return gChoices.isEmpty() ? defaultChoice : gChoices.takeFirst();
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(boxTitle);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(toStandard(icon));
    QList<QAbstractButton*> buttons;
    for (const QString& c : choices)
        buttons.append(box.addButton(c, QMessageBox::ActionRole));
    // An index outside the list, such as -1, sets neither a default nor an Escape button here.
    if (defaultChoice >= 0 && defaultChoice < buttons.size()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons.at(defaultChoice)));
        // Buttons with the action role give Qt no hint which one cancels, so Escape is tied to the
        // default explicitly.
        box.setEscapeButton(buttons.at(defaultChoice));
    }
    box.exec();
    // A clicked button that is not among the choices, such as the OK that Qt supplies when there
    // are none, gives -1 and so the default choice.
    const int chosen = int(buttons.indexOf(box.clickedButton()));
    return chosen >= 0 ? chosen : defaultChoice;
}

// Entering and leaving both start with empty queues and no records.
void MessageBox::setTestMode(bool on) {
    gTestMode = on;
    clear();
}

bool MessageBox::testMode() {
    return gTestMode;
}
void MessageBox::setNextAnswer(Answer answer) {
    gAnswers.append(answer);
}
void MessageBox::setNextChoice(int index) {
    gChoices.append(index);
}
QList<MessageBox::Shown> MessageBox::shown() {
    return gShown;
}
// Covers boxes from show and ask alike, as both record into gShown; empty when nothing has been
// shown.
QString MessageBox::lastText() {
    return gShown.isEmpty() ? QString() : gShown.last().text;
}

// Drops records and unused replies but stays in the current mode, so a test can start a new step
// with it.
void MessageBox::clear() {
    gShown.clear();
    gAnswers.clear();
    gChoices.clear();
}

} // namespace platform
