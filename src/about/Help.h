#pragma once

// The help file, opened with the desktop's viewer.
namespace Help {

void ShowContents();

} // namespace Help
