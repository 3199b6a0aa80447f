/*
 * Runs a function on a new QThread while the calling thread waits in a local event loop, so the
 * call blocks its caller but not painting or timers. wait and withProgress share the same path:
 * start ties the thread's end to the loop's quit, the loop runs, and finish joins and deletes the
 * thread. In withProgress the worker and a 100 ms timer on the calling thread meet only in the
 * atomics of one Progress. afterFirstPaint is independent of this and uses an event filter.
 */
#include "platform/Background.h"

#include "platform/BusyCursor.h"

#include <QEvent>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace Background {

namespace {

// Neither hook has a lock, so set them before withProgress starts its thread.
std::function<void(Progress&)> gObserver;
std::function<void(Progress&)> gWorkerHook;

// Starts `work` on a new thread; `loop` quits when it has finished.
QThread* start(const std::function<void()>& work, QEventLoop* loop) {
    QThread* thread = QThread::create(work);
    // Queued, so that a thread ending between the caller's isFinished check and exec still ends
    // the loop: the quit waits in the queue, whereas a direct quit before exec would be lost.
    QObject::connect(thread, &QThread::finished, loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    return thread;
}

void finish(QThread* thread) {
    // finished is emitted just before the thread has really ended, and a QThread must not be
    // deleted while running.
    thread->wait();
    delete thread;
}

// The file total alone picks the form: 3 files done of 10 read "3 of 10 files, ...", and with a
// file total of 0 "3 files, ...".
QString progressText(const Progress& p) {
    const QLocale locale;
    // Without a whole counted beforehand, what has been done.
    QString text =
        p.totalFiles() > 0
            ? QStringLiteral("%1 of %2 files, %3 of %4")
                  .arg(locale.toString(p.files()), locale.toString(p.totalFiles()),
                       locale.formattedDataSize(p.bytes()), locale.formattedDataSize(p.totalBytes()))
            : QStringLiteral("%1 files, %2")
                  .arg(locale.toString(p.files()), locale.formattedDataSize(p.bytes()));
    if (p.cancelled())
        text += QStringLiteral("\nCancelling...");
    return text;
}

} // namespace

void wait(const std::function<void()>& work) {
    BusyCursor busy;
    QEventLoop loop;
    QThread* thread = start(work, &loop);
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    finish(thread);
}

void withProgress(QWidget* owner, const QString& title, const std::function<void(Progress&)>& work) {
    Progress progress;
    QProgressDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgProgress"));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setRange(0, 1000);
    dialog.setMinimumDuration(500);
    dialog.setAutoClose(false);
    // The busy state below sets value 0 with maximum 0, which counts as reaching the end and would
    // reset the dialog.
    dialog.setAutoReset(false);
    dialog.setLabelText(progressText(progress));
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress, &dialog] {
        progress.cancel();
        // The dialog stays until the work has stopped: the user sees that it is stopping.
        dialog.setCancelButton(nullptr);
        dialog.setLabelText(progressText(progress));
    });
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (progress.totalBytes() > 0) {
            dialog.setMaximum(1000);
            // Thousandths of the whole: 300 of 400 bytes give 750. The cap of 999 keeps the bar
            // short of full while the work runs, even if more bytes are reported than the total.
            dialog.setValue(int(qMin<qint64>(999, progress.bytes() * 1000 / progress.totalBytes())));
        } else {
            dialog.setMaximum(0); // busy, without a whole
            dialog.setValue(0);
        }
        dialog.setLabelText(progressText(progress));
        if (gObserver)
            gObserver(progress);
    });
    // The worker uses this frame's locals by reference, which holds because finish joins it before
    // they go out of scope.
    QThread* thread = start(
        [&] {
            if (gWorkerHook)
                gWorkerHook(progress);
            work(progress);
        },
        &loop);
    tick.start();
    // Input is let through here, unlike in wait, because Cancel needs it; the modal dialog keeps
    // it from other windows.
    if (!thread->isFinished())
        loop.exec();
    tick.stop();
    finish(thread);
}

void setProgressObserver(std::function<void(Progress&)> observer) {
    gObserver = std::move(observer);
}

void setWorkerHook(std::function<void(Progress&)> hook) {
    gWorkerHook = std::move(hook);
}

} // namespace Background

namespace {

// Watches the widget's paint events and calls once after the first.
class FirstPaint : public QObject {
public:
    // As a child of the widget, the filter goes with it; if the widget is never painted, the
    // function is never called.
    FirstPaint(QWidget* widget, std::function<void()> fn)
        : QObject(widget)
        , m_fn(std::move(fn)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // After the paint has been drawn and handed to the screen: the next round of the loop.
            QTimer::singleShot(0, parent(), std::move(m_fn));
            deleteLater();
        }
        // The filter sees the event before the widget does, so false is needed for the paint to
        // take place.
        return false;
    }

private:
    std::function<void()> m_fn;
};

} // namespace

void afterFirstPaint(QWidget* widget, std::function<void()> fn) {
    new FirstPaint(widget, std::move(fn));
}

} // namespace platform
