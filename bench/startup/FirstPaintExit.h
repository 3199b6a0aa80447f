#pragma once

// Ends a start-up probe as the application's QW_EXIT_AFTER_FIRST_PAINT does: "painted" on standard
// output once the window has been painted for the first time, then the end.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window)
        : QObject(window) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent())
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        return false;
    }
};
