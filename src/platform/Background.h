#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace platform {

// Work that may take longer than a moment, run on a thread of its own while the interface thread
// keeps painting and its timers keep ticking.
namespace Background {

// Runs `work` on a worker thread and returns when it has finished. Meanwhile the event loop runs
// with the user's input held back until the end (timers and paints go on), under the busy cursor.
void wait(const std::function<void()>& work);

// What a long operation tells its progress dialog, from any thread.
class Progress {
public:
    void setTotal(qint64 files, qint64 bytes) {
        m_totalFiles = files;
        m_totalBytes = bytes;
    }
    void add(qint64 files, qint64 bytes) {
        m_files += files;
        m_bytes += bytes;
    }
    qint64 files() const { return m_files; }
    qint64 bytes() const { return m_bytes; }
    qint64 totalFiles() const { return m_totalFiles; }
    qint64 totalBytes() const { return m_totalBytes; }
    // Set by Cancel; the work looks at it between files and stops at the next one.
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

private:
    std::atomic<qint64> m_files{0}, m_bytes{0}, m_totalFiles{0}, m_totalBytes{0};
    std::atomic<bool> m_cancelled{false};
};

// Runs `work` on a worker thread with a modal progress dialog titled `title` over `owner`, showing
// the files and bytes `work` reports to its Progress (against the whole where it has set one), and a
// Cancel button that sets it cancelled.
// The dialog shows only when the work lasts more than a moment. Returns once `work` has finished.
void withProgress(QWidget* owner, const QString& title, const std::function<void(Progress&)>& work);

// For the tests: called on the interface thread each time the progress dialog is brought up to date
// (with the dialog's Progress), the way a user would watch it; null for none.
void setProgressObserver(std::function<void(Progress&)> observer);
// For the tests: called on the worker thread before the work of withProgress begins; null for none.
void setWorkerHook(std::function<void(Progress&)> hook);

} // namespace Background

// Calls `fn` once, on the interface thread, just after `widget` has been painted for the first time.
void afterFirstPaint(QWidget* widget, std::function<void()> fn);

} // namespace platform
