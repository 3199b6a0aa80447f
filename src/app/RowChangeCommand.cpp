/*
 * Undoes and redoes a recorded set of row changes in the database. Both directions go through
 * apply(), which first refuses a set touching a billed job, then hands the whole set to
 * RowChanges::apply() and reports anything but success. A command that was refused or could not be
 * carried out marks itself obsolete, so the undo stack drops it.
 */
#include "app/RowChangeCommand.h"

#include "platform/MessageBox.h"
#include "storage/Invoices.h"
#include "storage/modMain.h"

RowChangeCommand::RowChangeCommand(RowChanges::Change change, const QString& text,
                                   std::function<void()> after)
    : QUndoCommand(text)
    , m_change(std::move(change))
    , m_after(std::move(after)) {}

void RowChangeCommand::undo() {
    apply(true);
}

void RowChangeCommand::redo() {
    // QUndoStack::push() calls redo() at once; while m_pushed is set, that call only clears the
    // flag and leaves the database alone.
    if (m_pushed) {
        m_pushed = false;
        return;
    }
    apply(false);
}

void RowChangeCommand::apply(bool backwards) {
    DbError err;
    // A job on an invoice stays as it was billed: no undo or redo changes it.
    for (const RowChanges::RowChange& c : m_change) {
        // The check goes through the set before anything is written, so one billed job stops the
        // whole change.
        QString number;
        if (c.table != QLatin1String("jobs") || !Invoices::invoiceOfJob(c.id, &number, &err) ||
            number.isEmpty())
            continue;
        platform::MessageBox::show(
            QStringLiteral("\u201c%1\u201d cannot be %2: job %3 is on invoice %4.")
                .arg(text(), backwards ? QStringLiteral("undone") : QStringLiteral("redone"))
                .arg(c.id)
                .arg(number),
            platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        setObsolete(true);
        return;
    }
    switch (RowChanges::apply(modMain::sDBConn, m_change, backwards, &err)) {
    case RowChanges::Outcome::Done:
        break;
    case RowChanges::Outcome::Moved:
        platform::MessageBox::show(
            QStringLiteral("\u201c%1\u201d cannot be %2: what it changed has been changed since.")
                .arg(text(), backwards ? QStringLiteral("undone") : QStringLiteral("redone")),
            platform::MessageBox::Ok, platform::MessageBox::Exclamation);
        setObsolete(true);
        break;
    case RowChanges::Outcome::Failed:
        modMain::ErrorReport(err, backwards ? QStringLiteral("Undo") : QStringLiteral("Redo"),
                             QStringLiteral("mdiMain"));
        setObsolete(true);
        break;
    }
    // Runs after a failure too, but not after the refusal above, which returns earlier.
    if (m_after)
        m_after();
}
