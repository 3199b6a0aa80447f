#include "platform/OffThread.h"

#include "platform/BusyCursor.h"
#include "platform/Layouts.h"
#include "platform/MessageBox.h"
#include "platform/PlainLabel.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QList>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

namespace {

// How long the work may take before the dialog shows: a quick one shows none.
constexpr int kQuietMs = 500;

bool gTestMode = false;
QList<OffThread::Handler> gHandlers;
QStringList gLabels;

// The progress dialog: Cancel, Escape and the window's close button all ask to stop, and none of
// them closes it; it goes when the work has returned.
class WorkingDialog final : public QDialog {
public:
    WorkingDialog(QWidget* owner, const QString& label, std::function<void()> cancel)
        : QDialog(owner)
        , m_cancel(std::move(cancel)) {
        setObjectName(QStringLiteral("dlgWorking"));
        setWindowTitle(MessageBox::applicationTitle());
        setWindowModality(Qt::ApplicationModal);
        m_label = plainLabel(label, this);
        m_label->setObjectName(QStringLiteral("lblWorking"));
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("barWorking"));
        bar->setRange(0, 0); // busy, without a whole
        bar->setTextVisible(false);
        m_button = new QPushButton(QStringLiteral("Cancel"), this);
        m_button->setObjectName(QStringLiteral("cmdCancel"));
        connect(m_button, &QPushButton::clicked, this, [this] { reject(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(bar);
        layout->addLayout(Layouts::row({m_button}, Layouts::Align::Right));
        Layouts::widthInChars(bar, 40);
        Layouts::fixedToContents(this);
    }

    void reject() override {
        if (!m_button->isEnabled())
            return;
        m_button->setEnabled(false);
        m_label->setText(m_label->text() + QStringLiteral("\nCancelling\u2026"));
        m_cancel();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        reject();
    }

private:
    std::function<void()> m_cancel;
    QLabel* m_label = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace

OffThread::Outcome OffThread::run(QWidget* owner, const QString& label, int timeLimitMs,
                                  const std::function<void()>& work, const std::function<void()>& stop) {
    Outcome outcome = Outcome::Finished;
    bool stopped = false;
    auto stopWith = [&](Outcome why) {
        if (stopped)
            return;
        stopped = true;
        outcome = why;
        stop();
    };

    QEventLoop loop;
    // Told on this thread, so that it is never seen before the loop has been told to end.
    bool finished = false;
    QThread* thread = QThread::create(work);
    QObject::connect(
        thread, &QThread::finished, &loop,
        [&] {
            finished = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { stopWith(Outcome::TimedOut); });
    thread->start();
    if (timeLimitMs > 0)
        limit.start(timeLimitMs);

    if (!gTestMode) {
        // A quick piece of work is over before the dialog would show; meanwhile input waits.
        BusyCursor busy;
        QTimer quiet;
        quiet.setSingleShot(true);
        QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
        quiet.start(kQuietMs);
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        WorkingDialog dialog(owner, label, [&] { stopWith(Outcome::Cancelled); });
        gLabels.append(label);
        dialog.show();
        if (gTestMode && !gHandlers.isEmpty())
            QTimer::singleShot(0, &dialog, [&dialog, handler = gHandlers.takeFirst()] { handler(&dialog); });
        while (!finished)
            loop.exec();
    }
    limit.stop();
    thread->wait();
    delete thread;
    return outcome;
}

void OffThread::setTestMode(bool on) {
    gTestMode = on;
    gHandlers.clear();
    gLabels.clear();
}

void OffThread::pushHandler(Handler handler) {
    gHandlers.append(std::move(handler));
}

QStringList OffThread::shownLabels() {
    return gLabels;
}

} // namespace platform
