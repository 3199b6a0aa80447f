#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace platform::WindowPlacement {

namespace {
QString gFile;

std::unique_ptr<QSettings> settings() {
    if (!gFile.isEmpty())
        return std::make_unique<QSettings>(gFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Quillwright"), QStringLiteral("Quillwright"));
}

// A place is kept for each size of screen: one remembered on a scaled screen (or a smaller one) is
// not forced on another.
QString entry(const QWidget* w, const QString& key) {
    const QScreen* screen = w->window()->screen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    return QStringLiteral("windows/%1/%2x%3").arg(key).arg(size.width()).arg(size.height());
}

// The area the window must stay inside: its parent's for a child window, else its screen's.
QRect allowedArea(const QWidget* w, const QRect& r) {
    if (!w->isWindow() && w->parentWidget())
        return w->parentWidget()->rect();
    const QScreen* screen = QGuiApplication::screenAt(r.center());
    // The empty rectangle contains nothing, so restore() refuses a place whose centre is on no
    // screen.
    if (!screen)
        return QRect();
    return screen->availableGeometry();
}
} // namespace

void setSettingsFile(const QString& iniFile) {
    gFile = iniFile;
}

void save(const QWidget* w, const QString& key) {
    const QRect r = w->isWindow() ? w->normalGeometry() : w->geometry();
    auto s = settings();
    s->setValue(entry(w, key) + QStringLiteral("/geometry"), r.isValid() ? r : w->geometry());
    s->setValue(entry(w, key) + QStringLiteral("/maximized"), w->isMaximized());
}

bool restore(QWidget* w, const QString& key) {
    auto s = settings();
    const QRect r = s->value(entry(w, key) + QStringLiteral("/geometry")).toRect();
    if (!r.isValid())
        return false;
    if (!allowedArea(w, r).contains(r))
        return false;
    w->setGeometry(r);
    if (s->value(entry(w, key) + QStringLiteral("/maximized")).toBool())
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace platform::WindowPlacement
