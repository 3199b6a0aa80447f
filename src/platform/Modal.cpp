/*
 * Shows a dialog modally through Qt, or in test mode shows it and lets the next queued handler act
 * on it in the user's place.
 */
#include "platform/Modal.h"

#include <QDialog>
#include <QList>
#include <QPointer>

namespace platform {

namespace {
bool gTestMode = false;
QList<Modal::Handler> gHandlers;
int gShown = 0;
} // namespace

int Modal::exec(QDialog* dialog) {
    if (!gTestMode)
        return dialog->exec();

    ++gShown;
    // The handler may delete the dialog; the guard then becomes null.
    QPointer<QDialog> guard(dialog);
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    if (!gHandlers.isEmpty()) {
        // Taken off before it runs, so a nested exec() gets the next one.
        Handler h = gHandlers.takeFirst();
        h(dialog);
    }
    if (!guard)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->reject();
    return dialog->result();
}

void Modal::setTestMode(bool on) {
    gTestMode = on;
    gHandlers.clear();
    gShown = 0;
}

void Modal::pushHandler(Handler handler) {
    gHandlers.append(std::move(handler));
}
int Modal::pendingHandlers() {
    return gHandlers.size();
}
int Modal::shownCount() {
    return gShown;
}

} // namespace platform
