/*
 * Passes window state to the window manager by writing properties on the X window or by sending a
 * message to the root window, over the connection SDL already holds. Functions that act on an SDL
 * window first ask SDL for its display and X window, and do nothing, or hand back the given
 * screen, when there is none. What the window manager publishes about itself is read from root
 * window properties at the time of the call, and nothing is kept between calls. WmPrepareMap has
 * to run before the window is mapped, WmActivate after.
 */
#include "vcl/backend/SdlWindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace {

// The connection belongs to SDL, so it is borrowed here and not closed.
struct TX11Window {
  Display* D = nullptr;
  ::Window W = 0;
  explicit operator bool() const { return D && W; }
};

TX11Window X11Of(SDL_Window* Window) {
  SDL_SysWMinfo Info;
  // SDL compares this version with its own before it fills the structure, so it must be set first.
  SDL_VERSION(&Info.version);
  // A null window, a failed query and a video driver other than X11 all give the empty value,
  // which tests false.
  if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return {};
  return {Info.info.x11.display, Info.info.x11.window};
}

// False has the server create a name it does not know yet, so the atom can be written even if no
// other client has used it.
Atom Intern(Display* D, const char* Name) { return XInternAtom(D, Name, False); }

// The 32-bit items of a property of the root window (CARDINAL or ATOM).
std::vector<unsigned long> RootProperty(Display* D, const char* Name, Atom Type) {
  Atom Actual = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<unsigned long> Items;
  // The length counts 32-bit units, so at most 4096 items are read. A missing property also
  // returns Success, but with a type of None, so the type and format tests are what turn it into
  // an empty list.
  if (XGetWindowProperty(D, DefaultRootWindow(D), Intern(D, Name), 0, 4096, False, Type, &Actual, &Format, &Count,
                         &After, &Data) == Success &&
      Data && Actual == Type && Format == 32) {
    // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so they must not be
    // read as 32-bit integers.
    const auto* Values = reinterpret_cast<const unsigned long*>(Data);
    Items.assign(Values, Values + Count);
  }
  // Freed outside the test above, since Xlib also allocates for a property of another type.
  if (Data) XFree(Data);
  return Items;
}

// Whether a window manager that follows the conventions runs and takes
// activation requests.
bool ManagerActivates(Display* D) {
  if (RootProperty(D, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
  const std::vector<unsigned long> Supported = RootProperty(D, "_NET_SUPPORTED", XA_ATOM);
  return std::find(Supported.begin(), Supported.end(), Intern(D, "_NET_ACTIVE_WINDOW")) != Supported.end();
}

}  // namespace

void WmSetOwner(SDL_Window* Window, SDL_Window* Owner) {
  const TX11Window X = X11Of(Window);
  if (!X) return;
  // A null owner removes the hint, so that a former owner does not stay recorded on the window.
  if (const TX11Window O = X11Of(Owner))
    XSetTransientForHint(X.D, X.W, O.W);
  else
    XDeleteProperty(X.D, X.W, XA_WM_TRANSIENT_FOR);
}

void WmPrepareMap(SDL_Window* Window, const TWmState& State, std::uint32_t UserTime) {
  const TX11Window X = X11Of(Window);
  if (!X) return;
  WmSetOwner(Window, State.Owner);
  // The window is withdrawn: its _NET_WM_STATE is ours to write, and the
  // window manager reads it when the window is mapped.
  std::vector<Atom> States;
  if (State.OnTop) States.push_back(Intern(X.D, "_NET_WM_STATE_ABOVE"));
  if (State.SkipTaskbar) {
    States.push_back(Intern(X.D, "_NET_WM_STATE_SKIP_TASKBAR"));
    States.push_back(Intern(X.D, "_NET_WM_STATE_SKIP_PAGER"));
  }
  if (State.Modal && State.Owner) States.push_back(Intern(X.D, "_NET_WM_STATE_MODAL"));
  // The list is replaced whole, so states from an earlier showing do not linger: OnTop with
  // SkipTaskbar writes three atoms, and no state at all deletes the property.
  const Atom NetState = Intern(X.D, "_NET_WM_STATE");
  if (States.empty())
    XDeleteProperty(X.D, X.W, NetState);
  else
    XChangeProperty(X.D, X.W, NetState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(States.data()), static_cast<int>(States.size()));
  // The program places its windows itself: the window manager keeps the
  // position (a window manager places windows that do not say so).
  if (XSizeHints* Hints = XAllocSizeHints()) {
    long Supplied = 0;
    // Setting the hints replaces all of them, so those already there, such as size limits, are
    // read first and only the two position flags are added.
    XGetWMNormalHints(X.D, X.W, Hints, &Supplied);
    Hints->flags |= USPosition | PPosition;
    XSetWMNormalHints(X.D, X.W, Hints);
    XFree(Hints);
  }
  // Zero must not be written: in EWMH it asks that the new window not get the focus.
  if (UserTime != 0) {
    // Xlib reads format 32 data as longs, so the time is widened first; given the address of the
    // 32-bit value it would read past it.
    const unsigned long Time = UserTime;
    XChangeProperty(X.D, X.W, Intern(X.D, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Time), 1);
  }
  XFlush(X.D);
}

void WmActivate(SDL_Window* Window, SDL_Window* Owner, std::uint32_t UserTime) {
  const TX11Window X = X11Of(Window);
  if (!X) return;
  XRaiseWindow(X.D, X.W);
  if (ManagerActivates(X.D)) {
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = X.W;
    E.xclient.message_type = Intern(X.D, "_NET_ACTIVE_WINDOW");
    E.xclient.format = 32;
    E.xclient.data.l[0] = 1;  // the request comes from an application
    E.xclient.data.l[1] = static_cast<long>(UserTime);
    const TX11Window O = X11Of(Owner);
    E.xclient.data.l[2] = static_cast<long>(O ? O.W : 0);
    // The window manager is the client that selected these events on the root window, so this is
    // how the request reaches it.
    XSendEvent(X.D, DefaultRootWindow(X.D), False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
    XFlush(X.D);
    return;
  }
  // No window manager to ask: the focus is set directly, once the window can
  // take it (a window not yet viewable would be an error).
  XWindowAttributes Attributes{};
  if (!XGetWindowAttributes(X.D, X.W, &Attributes) || Attributes.map_state != IsViewable) return;
  // The server ignores a focus change dated before the last one; CurrentTime, used when no user
  // time is known, counts as now.
  XSetInputFocus(X.D, X.W, RevertToParent, UserTime != 0 ? UserTime : CurrentTime);
  XFlush(X.D);
}

TRect WmWorkArea(SDL_Window* Any, const TRect& Screen) {
  const TX11Window X = X11Of(Any);
  if (!X) return Screen;
  const std::vector<unsigned long> Areas = RootProperty(X.D, "_NET_WORKAREA", XA_CARDINAL);
  const std::vector<unsigned long> Current = RootProperty(X.D, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
  std::size_t Desktop = Current.empty() ? 0 : Current.front();
  // Each desktop has four numbers: x, y, width, height. Desktop 2 starts at item 8 and needs 12
  // items; with a shorter list the first desktop's area is used instead.
  if ((Desktop + 1) * 4 > Areas.size()) Desktop = 0;
  if (Areas.size() < 4) return Screen;
  const unsigned long* A = &Areas[Desktop * 4];
  const TRect Area = IntersectRect(
      Bounds(static_cast<int>(A[0]), static_cast<int>(A[1]), static_cast<int>(A[2]), static_cast<int>(A[3])), Screen);
  return Area.IsEmpty() ? Screen : Area;
}

std::uint32_t WmUserTime(const void* SysWmMessage) {
  const auto* M = static_cast<const SDL_SysWMmsg*>(SysWmMessage);
  if (!M || M->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& E = M->msg.x11.event;
  switch (E.type) {
    case KeyPress:
    case KeyRelease:
      // X server times are 32-bit milliseconds held in a long, so the cast loses nothing.
      return static_cast<std::uint32_t>(E.xkey.time);
    case ButtonPress:
    case ButtonRelease:
      return static_cast<std::uint32_t>(E.xbutton.time);
    default:
      return 0;
  }
}
