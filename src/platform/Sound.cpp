#include "platform/Sound.h"

#include "platform/ModuleLoader.h"
#include "platform/soundmodule/SoundModule.h"

#include <QCoreApplication>

namespace platform {

namespace {
bool gTestMode = false;
QStringList gRequests;

// The player lives in a module loaded on the first sound, so that Qt Multimedia and the audio
// libraries are not loaded at every start. No module gives silence, as no audio device does.
QwSoundPlayFn player() {
    static const auto fn = reinterpret_cast<QwSoundPlayFn>(
        loadModule(QStringLiteral(QW_SOUND_MODULE_NAME), QStringLiteral(QW_SOUND_MODULE_BUILD_PATH),
                   QW_SOUND_MODULE_ENTRY));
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
