/*
 * Measures widgets as they are laid out and reports what is wrong with them as readable strings;
 * an empty list means nothing was found. The main path flushes pending layout requests, then walks
 * down the widget tree, comparing rectangles and text widths and appending to one list passed by
 * pointer. The remaining checks stand alone: fit in an area, order against given positions, grid
 * columns, and accessible names. Nothing is kept between calls except the application font
 * remembered on the first change of font size.
 */
#include "support/Arrangement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

namespace Arrangement {

namespace {

// Finds a label for messages: the object name first, then the first 30 characters of a QLabel's
// text in quotes, then the class name, so a message can point at a widget that was never named.
QString nameOf(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty()) {
        if (auto* l = qobject_cast<const QLabel*>(w))
            n = QLatin1Char('"') + l->text().left(30) + QLatin1Char('"');
        else
            n = QString::fromLatin1(w->metaObject()->className());
    }
    return n;
}

// Controls whose inner parts are their own business: the check does not look inside them.
bool isCompound(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w);
}

// Takes direct children only, so their geometries share the parent's coordinates and can be
// compared with each other. isVisibleTo() asks whether the child would show along with the parent,
// so this also works before the window is shown. Child windows are left out because their geometry
// is not relative to the parent.
QList<QWidget*> visibleChildren(const QWidget* parent) {
    QList<QWidget*> out;
    for (QWidget* c : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && c->isVisibleTo(parent) && c->width() > 0 && c->height() > 0)
            out << c;
    return out;
}

// The caption as drawn: an access-key ampersand takes no room, a doubled one stands for one.
QString shownText(QString text) {
    // The order matters: doubled ampersands are parked as \x01 before the single ones are removed,
    // otherwise both would vanish. "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01
    // Quit", then "Save & Quit".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// horizontalAdvance() measures a string as one line, so text with breaks has to be split first.
// Empty text gives 0.
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

void checkText(const QWidget* w, QStringList* out) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        // A label that cuts its text on purpose shows the whole in its tool tip.
        if (l->text().isEmpty() || !l->pixmap().isNull() || l->property("elides").toBool())
            return;
        const QRect room = l->contentsRect();
        QString text = l->text();
        if (l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            // Tags must not count towards the width, so the markup is reduced to its plain text,
            // which is then measured in the label's own font.
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        } else if (l->buddy()) {
            // A label with a buddy shows its access key underlined, without the ampersand.
            text = shownText(text);
        }
        if (l->wordWrap()) {
            // One pixel of slack is allowed: with 40 px of room, a needed height of 41 passes and
            // 42 is reported. Width is not checked here, since wrapping adapts the text to it.
            if (l->heightForWidth(room.width()) > room.height() + 1)
                *out << QStringLiteral("%1: wrapped text needs %2 px of height, has %3")
                            .arg(nameOf(w))
                            .arg(l->heightForWidth(room.width()))
                            .arg(room.height());
            return;
        }
        const int need = widestLine(fm, text);
        if (need > room.width())
            *out << QStringLiteral("%1: text needs %2 px, has %3").arg(nameOf(w)).arg(need).arg(room.width());
        return;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        const QString text = shownText(b->text());
        if (text.isEmpty())
            return;
        // The caption alone is measured first; the branches below add what the style draws beside
        // it, so the sum can be compared with the button's full width.
        int need = fm.horizontalAdvance(text);
        QStyleOptionButton opt;
        opt.initFrom(b);
        if (qobject_cast<const QCheckBox*>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, b) +
                    b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, b);
        else if (qobject_cast<const QRadioButton*>(b))
            need += b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, b) +
                    b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, b);
        else if (qobject_cast<const QPushButton*>(b))
            // The room the style leaves for the caption: the button's margin and its frame.
            need += b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
                    2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        if (need > b->width())
            *out
                << QStringLiteral("%1: caption needs %2 px, has %3").arg(nameOf(w)).arg(need).arg(b->width());
        if (fm.height() > b->height())
            *out << QStringLiteral("%1: caption needs %2 px of height, has %3")
                        .arg(nameOf(w))
                        .arg(fm.height())
                        .arg(b->height());
        return;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        const int need = fm.horizontalAdvance(shownText(g->title()));
        if (need > g->width())
            *out << QStringLiteral("%1: title needs %2 px, has %3").arg(nameOf(w)).arg(need).arg(g->width());
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->height() < fm.height())
            *out << QStringLiteral("%1: box is lower than its text").arg(nameOf(w));
    }
}

// The walk does not enter scroll areas, so their bars are fetched here directly. isVisible() is
// true only when the window itself is shown, so on a hidden window this check finds nothing.
void checkScrollBars(const QWidget* window, const QAbstractScrollArea* area, QStringList* out) {
    for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        if (!bar->isVisible())
            continue;
        const QRect r(bar->mapTo(window, QPoint(0, 0)), bar->size());
        if (!window->rect().contains(r))
            *out << QStringLiteral("%1: a scroll bar stands outside the window").arg(nameOf(area));
    }
}

// Checks each visible child of the parent, then recurses into those that are not compound. The
// window stays the same through the recursion and must be an ancestor of every widget visited,
// because mapTo() needs that.
void check(const QWidget* window, const QWidget* parent, QStringList* out) {
    const QList<QWidget*> children = visibleChildren(parent);
    for (int i = 0; i < children.size(); ++i) {
        const QWidget* c = children.at(i);
        if (!parent->rect().contains(c->geometry()))
            *out << QStringLiteral("%1 is not inside %2").arg(nameOf(c), nameOf(parent));
        const QRect inWindow(c->mapTo(window, QPoint(0, 0)), c->size());
        // For direct children of the window the test above already covers this case, so it is
        // skipped to avoid a double report.
        if (parent != window && !window->rect().contains(inWindow))
            *out << QStringLiteral("%1 is cut off by the window's edge").arg(nameOf(c));
        // Starting at i + 1 reports each pair once. Rectangles that merely touch do not intersect:
        // one at x 0 with width 10 and its neighbour at x 10 pass.
        for (int j = i + 1; j < children.size(); ++j)
            if (c->geometry().intersects(children.at(j)->geometry()))
                *out << QStringLiteral("%1 overlaps %2").arg(nameOf(c), nameOf(children.at(j)));
        checkText(c, out);
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(c))
            checkScrollBars(window, area, out);
        if (!isCompound(c))
            check(window, c, out);
    }
}

} // namespace

QStringList problems(QWidget* window) {
    // What a person sees: the layouts have caught up with the last change of text.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList out;
    check(window, window, &out);
    return out;
}

// The area must be in the same coordinates as the rectangle compared: screen coordinates for a
// top-level window, whose frame is included, and the parent's coordinates for a child widget.
QStringList fitsInside(QWidget* window, const QRect& area) {
    QStringList out;
    const QRect r = window->isWindow() ? window->frameGeometry() : window->geometry();
    if (!area.contains(r))
        out << QStringLiteral("%1 (%2,%3 %4x%5) does not fit in %6,%7 %8x%9")
                   .arg(nameOf(window))
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(area.x())
                   .arg(area.y())
                   .arg(area.width())
                   .arg(area.height());
    return out;
}

// Compares the real positions with the order implied by each place's left and top. Every widget
// pointer must be valid, since it is dereferenced unchecked.
QStringList orderProblems(const QList<Place>& places, int rowTolerance) {
    QStringList out;
    for (int i = 0; i < places.size(); ++i) {
        for (int j = 0; j < places.size(); ++j) {
            const Place& a = places.at(i);
            const Place& b = places.at(j);
            // x() and y() are relative to the parent, so only siblings can be compared.
            if (i == j || a.widget->parentWidget() != b.widget->parentWidget())
                continue;
            // The comparison is strict: with a tolerance of 8, tops of 100 and 107 share a row,
            // while 100 and 108 do not. Both orders of a pair are visited, but the left and top
            // conditions below let at most one of them report.
            const bool sameRow = qAbs(a.top - b.top) < rowTolerance;
            if (sameRow && a.left < b.left && a.widget->x() >= b.widget->x())
                out << QStringLiteral("%1 should stand left of %2").arg(nameOf(a.widget), nameOf(b.widget));
            if (!sameRow && a.top < b.top && a.widget->y() >= b.widget->y())
                out << QStringLiteral("%1 should stand above %2").arg(nameOf(a.widget), nameOf(b.widget));
        }
    }
    return out;
}

// The grid must have a model set. Every row is read, including those scrolled out of view.
QStringList gridColumnProblems(const QTableView* grid) {
    QStringList out;
    const QAbstractItemModel* m = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    if (!header->stretchLastSection())
        out << QStringLiteral("%1: the last column does not stretch").arg(nameOf(grid));
    const QFontMetrics fm = grid->fontMetrics();
    // Long texts may be cut: a column passes once it is about 20 average characters wide. With an
    // average of 7 px the cap is 140, so a text of 300 px is content with a 140 px column, while
    // at 130 px it is reported with the full 300.
    const int cap = fm.averageCharWidth() * 20;
    // Hidden columns carry ids for the clicks; the last shown one stretches.
    int lastShown = m->columnCount() - 1;
    // With all columns hidden this ends at -1 and the loop below does not run.
    while (lastShown >= 0 && grid->isColumnHidden(lastShown))
        --lastShown;
    for (int c = 0; c < lastShown; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        // The header can have a font of its own, so its caption is measured with the header's
        // metrics and the cells with the grid's.
        int need = header->fontMetrics().horizontalAdvance(m->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < m->rowCount(); ++r)
            need = qMax(need, fm.horizontalAdvance(m->index(r, c).data().toString()));
        if (grid->columnWidth(c) < qMin(need, cap))
            out << QStringLiteral("%1: column %2 is %3 px, its text needs %4")
                       .arg(nameOf(grid))
                       .arg(c)
                       .arg(grid->columnWidth(c))
                       .arg(need);
    }
    return out;
}

QStringList unnamedControls(QWidget* window) {
    QStringList out;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!w->isVisibleTo(window))
            continue;
        // A header view is also an item view, so it has to be excluded explicitly.
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                           (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w));
        if (!input)
            continue;
        // The parts of a compound control (a spin box's or a combo box's line, a view's corner
        // button, a line's clear button) are named by the control.
        QWidget* parent = w->parentWidget();
        // The grandparent is tested because a widget placed in a cell is a child of the view's
        // viewport, not of the view itself. qobject_cast accepts null, but parentWidget() needs
        // the guard.
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ||
            qobject_cast<QLineEdit*>(parent) || qobject_cast<QAbstractItemView*>(parent) ||
            (parent && qobject_cast<QAbstractItemView*>(parent->parentWidget())))
            continue;
        // The interface can be null; that counts as having no name, as does a name made only of
        // spaces.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty())
            out << QStringLiteral("%1 (%2) has no accessible name")
                       .arg(nameOf(w), QString::fromLatin1(w->metaObject()->className()));
    }
    return out;
}

void setFontSize(int pointSize) {
    // Captured once, on the first call, so sizes do not build on each other and a size of 0 or
    // less restores this font. Any application font set before that first call becomes the
    // baseline.
    static const QFont desktop = QApplication::font();
    QFont f = desktop;
    if (pointSize > 0)
        f.setPointSize(pointSize);
    QApplication::setFont(f);
}

} // namespace Arrangement
