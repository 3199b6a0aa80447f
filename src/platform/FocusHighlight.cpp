/*
 * Recolours line edits as focus comes and goes, using an event filter attached to each box.
 */
#include "platform/FocusHighlight.h"

#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {
// Starts from the box's current palette so that only the background colour changes.
void setBase(QLineEdit* box, const QColor& c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    box->setPalette(p);
}
} // namespace

// The filter is a child of the box and is deleted with it. Setting white now gives the box its
// unfocused look before any focus event arrives.
void FocusHighlight::install(QLineEdit* box) {
    box->installEventFilter(new FocusHighlight(box));
    setBase(box, Qt::white);
}

void FocusHighlight::highlight(QLineEdit* box) {
    setBase(box, QColor(255, 255, 192));
    box->selectAll();
}

void FocusHighlight::unhighlight(QLineEdit* box) {
    setBase(box, Qt::white);
}

bool FocusHighlight::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::FocusIn) {
        highlight(box);
        // A click that brought the focus would place the cursor after we selected; select again once
        // the click is done.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            // The box may lose the focus or be destroyed before the timer fires; in either case
            // nothing is selected.
            QPointer<QLineEdit> guard(box);
            QTimer::singleShot(0, box, [guard] {
                if (guard && guard->hasFocus())
                    guard->selectAll();
            });
        }
    } else if (event->type() == QEvent::FocusOut) {
        unhighlight(box);
    }
    // False lets the box handle the focus event itself as well.
    return false;
}

} // namespace platform
