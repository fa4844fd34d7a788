// The X server behind SDL's windows, asked directly; kept apart from the rest
// of the SDL backend because the window-manager header brings in Xlib's macros.
#include "vcl/backend/SdlDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "vcl/backend/X11Errors.h"

int SdlDisplayFd(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(Info.info.x11.display);
}

// The pointer's position on the screen, asked of the X server itself: SDL's
// global mouse state is only refreshed by XInput2 raw motion, which pointers
// moved by other clients (or servers without the extension) never send.
bool SdlQueryPointer(SDL_Window* Window, int& X, int& Y) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return false;
  Display* D = Info.info.x11.display;
  ::Window Root, Child;
  int WinX, WinY;
  unsigned Mask;
  return XQueryPointer(D, DefaultRootWindow(D), &Root, &Child, &X, &Y, &WinX, &WinY, &Mask) != 0;
}

// Whether Xlib holds events it has read but nobody has taken yet (a reply
// waited for, such as XQueryPointer's, reads the events that come before it).
// The display's descriptor shows nothing of them, so a wait must not sleep
// on it while any are queued.
bool SdlEventsQueued(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return false;
  return XEventsQueued(Info.info.x11.display, QueuedAlready) > 0;
}

// Bits a pixel of the default screen takes in the X server's images (32 for
// a colour depth of 24), or 0 when the server cannot be reached. It is asked
// on a short connection of its own: SDL shows its connection only through a
// window, and cannot describe the visuals of every depth (8-bit colour maps
// among them).
int XScreenBitsPerPixel() {
  const TX11Connection C;
  if (!C.Live()) return 0;
  Display* D = C.Get();
  const int Depth = DefaultDepth(D, DefaultScreen(D));
  int Bits = Depth;
  int Count = 0;
  if (XPixmapFormatValues* Formats = XListPixmapFormats(D, &Count)) {
    for (int I = 0; I < Count; ++I)
      if (Formats[I].depth == Depth) Bits = Formats[I].bits_per_pixel;
    XFree(Formats);
  }
  return C.Live() ? Bits : 0;
}

// The X window behind an SDL window, or 0.
unsigned long SdlXWindow(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return 0;
  return Info.info.x11.window;
}

// For an X pointer event carried by an SDL_SYSWMEVENT's message (a motion, a
// button, the pointer entering or leaving): its window, and the pointer's
// place on the screen, as the X server sent them.
bool SdlPointerEvent(const void* SysWmMessage, unsigned long& XWindow, TPoint& Screen) {
  const auto* M = static_cast<const SDL_SysWMmsg*>(SysWmMessage);
  if (!M || M->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& E = M->msg.x11.event;
  switch (E.type) {
    case MotionNotify:
      XWindow = E.xmotion.window;
      Screen = TPoint{E.xmotion.x_root, E.xmotion.y_root};
      return true;
    case ButtonPress:
    case ButtonRelease:
      XWindow = E.xbutton.window;
      Screen = TPoint{E.xbutton.x_root, E.xbutton.y_root};
      return true;
    case EnterNotify:
    case LeaveNotify:
      XWindow = E.xcrossing.window;
      Screen = TPoint{E.xcrossing.x_root, E.xcrossing.y_root};
      return true;
    default:
      return false;
  }
}

// For an exposure carried by an SDL_SYSWMEVENT's message: its window, and the
// number of the last request the server had taken when it made it.
bool SdlExposure(const void* SysWmMessage, unsigned long& XWindow, unsigned long& Serial) {
  const auto* M = static_cast<const SDL_SysWMmsg*>(SysWmMessage);
  if (!M || M->subsystem != SDL_SYSWM_X11 || M->msg.x11.event.type != Expose) return false;
  XWindow = M->msg.x11.event.xexpose.window;
  Serial = M->msg.x11.event.xexpose.serial;
  return true;
}

// The number the next request on SDL's connection will take.
unsigned long SdlNextRequest(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  SDL_VERSION(&Info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return 0;
  return NextRequest(Info.info.x11.display);
}
