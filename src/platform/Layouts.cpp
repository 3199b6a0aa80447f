/*
 * Arranges widgets and works out sizes from font, style and screen measurements. row and column
 * return layouts without a parent, so the caller must install them in a widget or another layout.
 * contentsOrScrolling builds on fixedToContents when everything fits and otherwise wraps the body
 * in a scroll area.
 */
#include "platform/Layouts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWidget>

namespace Layouts {

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, Align align) {
    auto* l = new QHBoxLayout;
    // The stretch takes the spare width on the side away from the widgets; Fill adds none, so they
    // share it.
    if (align == Align::Right)
        l->addStretch(1);
    for (QWidget* w : widgets)
        l->addWidget(w);
    if (align == Align::Left)
        l->addStretch(1);
    return l;
}

QVBoxLayout* column(std::initializer_list<QWidget*> widgets) {
    auto* l = new QVBoxLayout;
    for (QWidget* w : widgets)
        l->addWidget(w);
    l->addStretch(1);
    return l;
}

void labelled(QGridLayout* grid, int row, QWidget* label, QWidget* field, int span) {
    if (label)
        grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, span);
    // The label names its field: a screen reader says it, its access key (if any) goes there.
    auto* caption = qobject_cast<QLabel*>(label);
    // The cast gives null for a null label or one that is not a QLabel. A buddy already set is
    // kept, and a field that cannot take the focus is not made one.
    if (caption && !caption->buddy() && field->focusPolicy() != Qt::NoFocus)
        caption->setBuddy(field);
}

void nameList(QComboBox* list, int chars) {
    // This policy takes the width from the minimum contents length instead of measuring the items.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(chars);
    list->view()->setTextElideMode(Qt::ElideRight);
    QObject::connect(list, &QComboBox::currentTextChanged, list,
                     [list](const QString& text) { list->setToolTip(text); });
}

void widthInChars(QWidget* w, int chars) {
    const QFontMetrics fm = w->fontMetrics();
    // With a digit 8 pixels wide and an average character of 7, 10 characters need 80, the larger
    // of 80 and 70.
    const int text =
        qMax(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))), fm.averageCharWidth() * chars);
    // The frame and inner margins of a line box, as the style draws them.
    const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 8;
    // Only ever raises the minimum: a larger one set earlier stays.
    w->setMinimumWidth(qMax(w->minimumWidth(), text + frame));
}

void fixedToContents(QWidget* dialog) {
    if (QLayout* l = dialog->layout())
        l->setSizeConstraint(QLayout::SetFixedSize);
}

void contentsOrScrolling(QWidget* dialog, QWidget* body) {
    // This installs itself as the dialog's layout, so the dialog must not have one yet.
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    // Room for the window's title bar and frame, which the desktop adds once the dialog is shown.
    const int decoration = 2 * dialog->fontMetrics().height();
    // With a font height of 20, decoration is 40, and an available 1280 by 720 leaves 1260 by 680.
    const QSize room = screen->availableGeometry().size() - QSize(decoration / 2, decoration);
    const QSize need = body->sizeHint();
    if (need.width() <= room.width() && need.height() <= room.height()) {
        outer->addWidget(body);
        fixedToContents(dialog);
        return;
    }
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body grow with the area when the user enlarges the dialog, which has no fixed size
    // on this path.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    const int bar = dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dialog);
    // A scroll bar takes room from the other direction, so both get its width added: a body of 900
    // by 1000 with a bar of 15 asks for 915 by 1015, cut to 915 by 680 in that room.
    dialog->resize((need + QSize(bar, bar)).boundedTo(room));
}

} // namespace Layouts
