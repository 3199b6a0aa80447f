#include "about/Help.h"

namespace Help {

void ShowContents() {}

} // namespace Help
