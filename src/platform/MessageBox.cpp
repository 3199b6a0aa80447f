#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
bool gTestMode = false;
QList<MessageBox::Answer> gAnswers;
QList<MessageBox::Shown> gShown;

MessageBox::Answer defaultFor(MessageBox::Buttons buttons, int defaultButton) {
    if (defaultButton >= 0)
        return static_cast<MessageBox::Answer>(defaultButton);
    switch (buttons) {
    case MessageBox::Ok:
    case MessageBox::OkCancel:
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
    switch (icon) {
    case NoIcon:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Ok:
        box.setStandardButtons(QMessageBox::Ok);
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
    box.setDefaultButton(toStandard(def));
    switch (box.exec()) {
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
QList<MessageBox::Shown> MessageBox::shown() {
    return gShown;
}
QString MessageBox::lastText() {
    return gShown.isEmpty() ? QString() : gShown.last().text;
}

void MessageBox::clear() {
    gShown.clear();
    gAnswers.clear();
}

} // namespace platform
