#pragma once

// The one entry point of the sound module, resolved by name by platform::Sound. Plays the file
// without waiting; a file that cannot be played or no audio device gives silence.
#define QW_SOUND_MODULE_ENTRY "qwSoundPlay"

class QString;
using QwSoundPlayFn = void (*)(const QString& filePath);
