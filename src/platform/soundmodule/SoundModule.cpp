#include "SoundModule.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include <type_traits>

namespace {
bool gPending = false; // a request waits for its file to finish loading

// One effect, kept for the life of the application so that a sound still playing is not cut off
// and a second request of the same file needs no new loading.
QSoundEffect* effect() {
    static QPointer<QSoundEffect> e;
    if (!e) {
        e = new QSoundEffect(QCoreApplication::instance());
        // The file loads in the background; a request made meanwhile plays once it is ready.
        QObject::connect(e.data(), &QSoundEffect::statusChanged, e.data(), [] {
            if (e->status() == QSoundEffect::Ready && gPending) {
                gPending = false;
                e->play();
            } else if (e->status() == QSoundEffect::Error) {
                gPending = false;
            }
        });
    }
    return e;
}
} // namespace

extern "C" Q_DECL_EXPORT void qwSoundPlay(const QString& filePath) {
    if (!QCoreApplication::instance())
        return;
    QSoundEffect* e = effect();
    const QUrl url = QUrl::fromLocalFile(filePath);
    if (e->source() != url) {
        e->stop();
        e->setSource(url);
    }
    if (e->status() == QSoundEffect::Ready) {
        e->play();
    } else if (e->status() != QSoundEffect::Error) {
        gPending = true;
    } else {
        // A file that failed before may have been replaced since: load it again.
        e->setSource(QUrl());
        e->setSource(url);
        gPending = true;
    }
}

// Checks at compile time that the definition matches the type the loader casts to.
static_assert(std::is_same_v<decltype(&qwSoundPlay), QwSoundPlayFn>);
