#pragma once

#include <QRect>
#include <QWidget>

// Window layouts are given in twips: 15 twips to a pixel at 96 dpi.
namespace Twips {

constexpr int perPixel = 15;
constexpr int toPx(int twips) {
    return twips / perPixel;
}
constexpr int toTwips(int px) {
    return px * perPixel;
}

inline QRect rect(int left, int top, int width, int height) {
    return QRect(toPx(left), toPx(top), toPx(width), toPx(height));
}

inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(rect(left, top, width, height));
}

// Overlay frames are moved into view and out of it by their left edge alone.
constexpr int kInView = 120;
constexpr int kOutOfView = -10000;
inline void setLeft(QWidget* w, int twips) {
    w->move(toPx(twips), w->y());
}
inline bool isInView(const QWidget* w) {
    return w->x() == toPx(kInView);
}

} // namespace Twips
