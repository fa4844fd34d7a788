// The X resource database's text, for settings of the desktop such as Xft.dpi.
#pragma once

#include <string>

// The RESOURCE_MANAGER text of the display named by DISPLAY (read by Xlib
// when it connects), or "" when there is none or no display.
std::string XResourceText();
