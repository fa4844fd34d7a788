// Bringing another process's window to the front, through the window
// manager as the desktop's conventions ask: the window is found among the
// managed windows (_NET_CLIENT_LIST, or the root's children when no window
// manager lists them) by its _NET_WM_PID, and the root window is sent a
// _NET_ACTIVE_WINDOW request for it.
// Before Xlib, whose macros (KeyPress, None...) would clash with its names.
#include "vcl/backend/Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "vcl/backend/x11/X11Errors.h"

namespace {

// The windows of a WINDOW[] property of the root window; empty without it.
std::vector<Window> WindowList(Display* D, Atom Property) {
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<Window> Windows;
  if (XGetWindowProperty(D, DefaultRootWindow(D), Property, 0, 1 << 16, False, XA_WINDOW, &Type, &Format, &Count,
                         &After, &Data) == Success &&
      Data && Type == XA_WINDOW && Format == 32) {
    const auto* Items = reinterpret_cast<const unsigned long*>(Data);
    Windows.assign(Items, Items + Count);
  }
  if (Data) XFree(Data);
  return Windows;
}

std::vector<Window> TopLevelWindows(Display* D) {
  Window Root = None, Parent = None;
  Window* Children = nullptr;
  unsigned Count = 0;
  std::vector<Window> Windows;
  if (XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Children, &Count) && Children)
    Windows.assign(Children, Children + Count);
  if (Children) XFree(Children);
  return Windows;
}

// The process a window belongs to, by its _NET_WM_PID; -1 when it says none.
// Errors on the connection come from windows that went away while they were
// looked at; they only make that window no candidate.
long WindowPid(TX11Connection& C, Window W, Atom PidAtom) {
  Display* D = C.Get();
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  long Pid = -1;
  C.TakeError();
  if (XGetWindowProperty(D, W, PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &Count, &After, &Data) == Success &&
      !C.TakeError() && Data && Type == XA_CARDINAL && Format == 32 && Count == 1)
    Pid = static_cast<long>(*reinterpret_cast<const unsigned long*>(Data));
  if (Data) XFree(Data);
  return Pid;
}

bool Viewable(TX11Connection& C, Window W) {
  XWindowAttributes Attributes{};
  C.TakeError();
  return XGetWindowAttributes(C.Get(), W, &Attributes) && !C.TakeError() && Attributes.map_state == IsViewable;
}

}  // namespace

bool ActivateProcessWindow(long Pid) {
  if (Pid <= 0 || !DisplayAvailable()) return false;
  TX11Connection C;
  if (!C.Live()) return false;
  Display* D = C.Get();
  const Atom PidAtom = XInternAtom(D, "_NET_WM_PID", False);
  std::vector<Window> Candidates = WindowList(D, XInternAtom(D, "_NET_CLIENT_LIST", False));
  if (Candidates.empty()) Candidates = TopLevelWindows(D);
  // A shown window of the process before a hidden or minimised one.
  Window Found = None;
  for (Window W : Candidates) {
    if (!C.Live()) return false;
    if (WindowPid(C, W, PidAtom) != Pid) continue;
    if (Found == None) Found = W;
    if (Viewable(C, W)) {
      Found = W;
      break;
    }
  }
  if (Found == None || !C.Live()) return false;
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Found;
  Event.xclient.message_type = XInternAtom(D, "_NET_ACTIVE_WINDOW", False);
  Event.xclient.format = 32;
  // Source 2: the request comes from the user's own action (starting the
  // program again), as a task bar's does, so the window manager honours it
  // rather than only marking the window as wanting attention.
  Event.xclient.data.l[0] = 2;
  Event.xclient.data.l[1] = CurrentTime;
  Event.xclient.data.l[2] = 0;
  XSendEvent(D, DefaultRootWindow(D), False, SubstructureRedirectMask | SubstructureNotifyMask, &Event);
  XSync(D, False);
  return C.Live();
}
