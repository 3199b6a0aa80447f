/*
 * Draws a label's text cut to the width it has, leaving text() whole. Painting and isElided
 * measure with the same font and contentsRect, so the tool tip appears when the drawn text is cut.
 */
#include "platform/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace platform {

namespace {
// The fewest characters it still shows.
constexpr int kLeastChars = 12;
} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Arrangement checks know a cut text is meant.
    setProperty("elides", true);
    // Ignored keeps the text's length out of the layout's reckoning of width; the vertical policy
    // stays as it was.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

bool ElidedLabel::isElided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const {
    QSize least = QLabel::minimumSizeHint();
    // With an average character of 7 pixels the bound is 84; a shorter text keeps its own smaller
    // width.
    least.setWidth(qMin(least.width(), fontMetrics().averageCharWidth() * kLeastChars));
    return least;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&p, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
    // A tool tip set by the caller takes precedence and is left to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace platform
