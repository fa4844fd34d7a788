// The X resource database's text, for settings of the desktop such as Xft.dpi.
#include <X11/Xlib.h>

#include <string>

// The RESOURCE_MANAGER text of the display named by DISPLAY (read by Xlib
// when it connects), or "" when there is none or no display.
std::string XResourceText() {
  Display* D = XOpenDisplay(nullptr);
  if (!D) return {};
  const char* Text = XResourceManagerString(D);
  std::string Result = Text ? Text : "";
  XCloseDisplay(D);
  return Result;
}
