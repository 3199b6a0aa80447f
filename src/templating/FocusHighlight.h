#pragma once

// The focus colour now lives in platform/FocusHighlight.h; this name is kept for the windows that
// included it from here, until they include the platform header themselves.
#include "platform/FocusHighlight.h"

class QLineEdit;

namespace FocusHighlight {
inline void install(QLineEdit* box) {
    platform::FocusHighlight::install(box);
}
} // namespace FocusHighlight
