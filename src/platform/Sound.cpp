#include "platform/Sound.h"

#include "platform/soundmodule/SoundModule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace platform {

namespace {
bool gTestMode = false;
QStringList gRequests;

// The player lives in a module loaded on the first sound, so that Qt Multimedia and the audio
// libraries are not loaded at every start. It is looked for beside the executable (a build's
// application folder), then in an installed copy's <prefix>/lib/quillwright, then where the build
// put it (tests and the benchmark run from other folders). Never unloaded: a sound may still be
// playing. No module gives silence, as no audio device does.
QwSoundPlayFn player() {
    static QwSoundPlayFn fn = [] {
        const QString exeDir = QCoreApplication::applicationDirPath();
        QStringList candidates{exeDir + QStringLiteral("/lib/" QW_SOUND_MODULE_NAME),
                               exeDir + QStringLiteral("/../lib/quillwright/" QW_SOUND_MODULE_NAME)};
        candidates << QStringLiteral(QW_SOUND_MODULE_BUILD_PATH);
        for (const QString& path : candidates) {
            auto* lib = new QLibrary(path);
            if (auto f = reinterpret_cast<QwSoundPlayFn>(lib->resolve(QW_SOUND_MODULE_ENTRY)))
                return f;
            delete lib;
        }
        return QwSoundPlayFn(nullptr);
    }();
    return fn;
}
} // namespace

void Sound::play(const QString& filePath) {
    if (gTestMode) {
        gRequests.append(filePath);
        return;
    }
    if (!QCoreApplication::instance())
        return;
    if (QwSoundPlayFn fn = player())
        fn(filePath);
}

void Sound::setTestMode(bool on) {
    gTestMode = on;
    gRequests.clear();
}

QStringList Sound::requests() {
    return gRequests;
}
void Sound::clear() {
    gRequests.clear();
}

} // namespace platform
