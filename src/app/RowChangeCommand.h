#pragma once

#include "storage/RowChanges.h"

#include <QUndoCommand>
#include <functional>

// One change of rows on the main window's undo stack (Edit > Undo / Redo). The change was made when
// it is pushed: the first redo does nothing. A row changed since (elsewhere, or by a later change
// taken back out of order) refuses, with the reason, and the command leaves the stack.
class RowChangeCommand : public QUndoCommand {
public:
    // `after` runs once the rows were written either way: the lists follow.
    RowChangeCommand(RowChanges::Change change, const QString& text, std::function<void()> after);

    void undo() override;
    void redo() override;

private:
    void apply(bool backwards);

    RowChanges::Change m_change;
    std::function<void()> m_after;
    bool m_pushed = true;
};
