#include "platform/Layouts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QWidget>

namespace Layouts {

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, Align align) {
    auto* l = new QHBoxLayout;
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
}

void widthInChars(QWidget* w, int chars) {
    const QFontMetrics fm = w->fontMetrics();
    const int text =
        qMax(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))), fm.averageCharWidth() * chars);
    // The frame and inner margins of a line box, as the style draws them.
    const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 8;
    w->setMinimumWidth(qMax(w->minimumWidth(), text + frame));
}

void fixedToContents(QWidget* dialog) {
    if (QLayout* l = dialog->layout())
        l->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace Layouts
