#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

// Work that waits on another process (the office), run on a worker thread while the interface thread
// goes on painting and its timers ticking, under a modal progress dialog with Cancel. Such work cannot
// look at a flag while it waits, so Cancel and the time limit call `stop` on the interface thread,
// which must make the work return soon (by ending the process it waits on).
class OffThread {
public:
    enum class Outcome { Finished, Cancelled, TimedOut };

    // Runs `work` on a worker thread and returns once it has returned, whatever ended it. For the first
    // moment the user's input waits, under the busy cursor; then a modal dialog over `owner` shows
    // `label` over a busy bar, with Cancel. Cancel, or `timeLimitMs` passing (0: no limit), calls `stop`
    // once; the dialog stays, saying it is stopping, until the work has returned.
    static Outcome run(QWidget* owner, const QString& label, int timeLimitMs,
                       const std::function<void()>& work, const std::function<void()>& stop);

    // Test double: once on, the dialog shows at once, and each run calls the next handler queued on
    // the interface thread with the dialog up and the work under way (its Cancel button is
    // "cmdCancel"); a run without a handler waits for its work. Every label shown is recorded.
    using Handler = std::function<void(QDialog*)>;
    static void setTestMode(bool on);
    static void pushHandler(Handler handler);
    static QStringList shownLabels();
};

} // namespace platform
