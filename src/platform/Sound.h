#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Short sound effects, played without waiting: the call returns at once and the sound goes on while
// the application does. A file that is missing or cannot be played, or no audio device, gives
// silence; nothing is reported. In test mode nothing is played and each request is recorded.
class Sound {
public:
    static void play(const QString& filePath);

    static void setTestMode(bool on);
    static QStringList requests();
    static void clear();
};

} // namespace platform
