/*
 * Writes the properties that describe the program's windows to the desktop, sends requests to the
 * window manager through the root window, and decodes the messages and property changes that come
 * back. Properties of a window are written directly, while a change to a mapped window's state,
 * its activation and its move go out as client messages that the window manager may refuse. What
 * the root window says is cached by atom, so the owner of the event loop has to pass root property
 * changes to RootPropertyChanged. It also has to report the user's last input time, which
 * PrepareMap and Activate use.
 */
#include "vcl/backend/x11/X11WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {

// The order is that of TAtom, whose values index FAtoms. The static_assert in the constructor
// compares only the counts, so two names swapped here would compile and send the wrong atoms.
constexpr const char* AtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_USER_TIME",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_MOTIF_WM_HINTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTED",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_MOVERESIZE",
    "WM_STATE",
    "_NET_WM_ICON",
};

// Xlib takes items of format 32 as C longs, which are 8 bytes wide on 64-bit Linux. Values have to
// be passed as unsigned long; an array of 32-bit integers would be read wrongly.
void ChangeLongs(Display* D, Window W, Atom Property, Atom Type, const unsigned long* Items, std::size_t Count) {
  XChangeProperty(D, W, Property, Type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(Items),
                  static_cast<int>(std::min<std::size_t>(Count, INT_MAX)));
}

// The event goes to the root with the substructure masks because that is where a window manager
// listens. W is only named inside the event and does not receive it.
void SendToRoot(Display* D, Window Root, Window W, Atom Type, const long (&Data)[5]) {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = W;
  E.xclient.message_type = Type;
  E.xclient.format = 32;
  for (int I = 0; I < 5; ++I) E.xclient.data.l[I] = Data[I];
  XSendEvent(D, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
}

}  // namespace

TX11WindowManager::TX11WindowManager(Display* D) : FD(D), FRoot(DefaultRootWindow(D)) {
  static_assert(std::size(AtomNames) == aAtomCount);
  // All in one request and one reply.
  XInternAtoms(D, const_cast<char**>(AtomNames), aAtomCount, False, FAtoms);
}

void TX11WindowManager::Describe(Window W, TWindowType Type, const std::string& Title, bool Borderless) {
  XClassHint Class{const_cast<char*>("pellox"), const_cast<char*>("pellox")};
  XSetClassHint(FD, W, &Class);
  XWMHints Hints{};
  Hints.flags = InputHint | StateHint;
  // A popup declares that it takes no keyboard input, so that the window with the focus can keep
  // it while a menu is open.
  Hints.input = Type == wtNormal ? True : False;
  Hints.initial_state = NormalState;
  XSetWMHints(FD, W, &Hints);
  // A popup announces no protocols, so the window manager neither asks it to close nor pings it.
  if (Type == wtNormal) {
    Atom Protocols[] = {FAtoms[aWmDeleteWindow], FAtoms[aNetWmPing]};
    XSetWMProtocols(FD, W, Protocols, 2);
  }
  // The process and its machine, so that the window manager can end a
  // program that stopped answering.
  const unsigned long Pid = static_cast<unsigned long>(getpid());
  ChangeLongs(FD, W, FAtoms[aNetWmPid], XA_CARDINAL, &Pid, 1);
  // The buffer starts zeroed and its last byte is withheld from gethostname, so a name that had to
  // be cut is still terminated when its length is taken.
  char Host[256] = {};
  if (gethostname(Host, sizeof Host - 1) == 0)
    XChangeProperty(FD, W, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Host),
                    static_cast<int>(std::char_traits<char>::length(Host)));
  const unsigned long WindowType = FAtoms[Type == wtNormal ? aTypeNormal : aTypePopupMenu];
  ChangeLongs(FD, W, FAtoms[aNetWmWindowType], XA_ATOM, &WindowType, 1);
  SetTitle(W, Title);
  if (Borderless) SetBorderless(W, true);
}

void TX11WindowManager::SetTitle(Window W, const std::string& Title) {
  const auto* Bytes = reinterpret_cast<const unsigned char*>(Title.data());
  const int Length = static_cast<int>(std::min<std::size_t>(Title.size(), INT_MAX));
  XChangeProperty(FD, W, FAtoms[aNetWmName], FAtoms[aUtf8String], 8, PropModeReplace, Bytes, Length);
  // WM_NAME for the programs that read no other: Latin-1 text as STRING,
  // any other as UTF8_STRING, which they nearly all take.
  const bool Ascii =
      std::all_of(Title.begin(), Title.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
  XChangeProperty(FD, W, XA_WM_NAME, Ascii ? XA_STRING : FAtoms[aUtf8String], 8, PropModeReplace, Bytes, Length);
}

void TX11WindowManager::SetBorderless(Window W, bool Borderless) {
  // The Motif hints: flags (decorations given), functions, decorations
  // (none), input mode, status.
  const unsigned long Hints[5] = {2, 0, Borderless ? 0ul : 1ul, 0, 0};
  ChangeLongs(FD, W, FAtoms[aMotifWmHints], FAtoms[aMotifWmHints], Hints, 5);
}

// Equal minimum and maximum sizes are what forbids resizing by the user. The hints name one exact
// size, so they have to be written again whenever the program resizes the window, or they go on
// demanding the old one.
void TX11WindowManager::SetFixedSize(Window W, const TRect& Bounds) {
  XSizeHints Hints{};
  Hints.flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
  Hints.x = Bounds.Left;
  Hints.y = Bounds.Top;
  Hints.width = Hints.min_width = Hints.max_width = Bounds.Width();
  Hints.height = Hints.min_height = Hints.max_height = Bounds.Height();
  XSetWMNormalHints(FD, W, &Hints);
}

void TX11WindowManager::SetIcon(Window W, const std::vector<unsigned long>& Items) {
  ChangeLongs(FD, W, FAtoms[aNetWmIcon], XA_CARDINAL, Items.data(), Items.size());
}

// Having no owner is expressed by the absence of the property, so an earlier owner is removed and
// not overwritten with None.
void TX11WindowManager::SetOwner(Window W, Window Owner) {
  if (Owner != None)
    XSetTransientForHint(FD, W, Owner);
  else
    XDeleteProperty(FD, W, XA_WM_TRANSIENT_FOR);
}

void TX11WindowManager::PrepareMap(Window W, const TState& State) {
  SetOwner(W, State.Owner);
  // The window is withdrawn: its _NET_WM_STATE is ours to write, and the
  // window manager reads it when the window is mapped.
  std::vector<unsigned long> States;
  if (State.OnTop) States.push_back(FAtoms[aAbove]);
  if (State.SkipTaskbar) {
    States.push_back(FAtoms[aSkipTaskbar]);
    States.push_back(FAtoms[aSkipPager]);
  }
  if (State.Modal && State.Owner != None) States.push_back(FAtoms[aModal]);
  // With no state wanted the property is deleted, or the states of an earlier showing would apply
  // again at this mapping.
  if (States.empty())
    XDeleteProperty(FD, W, FAtoms[aNetWmState]);
  else
    ChangeLongs(FD, W, FAtoms[aNetWmState], XA_ATOM, States.data(), States.size());
  // A window manager that guards the focus lets a window that the user just
  // asked for have it.
  if (FUserTime != 0) {
    // FUserTime is 32 bits wide, and ChangeLongs reads a whole long from the address it gets,
    // hence the copy.
    const unsigned long Time = FUserTime;
    ChangeLongs(FD, W, FAtoms[aNetWmUserTime], XA_CARDINAL, &Time, 1);
  }
}

// The item is not looked at: TStateItem has the single value stAbove, and the message names that
// state outright. A second value would need its own atom chosen here.
void TX11WindowManager::ChangeState(Window W, bool Add, TStateItem) {
  // _NET_WM_STATE: action (0 remove, 1 add), the state, a second one, the
  // source (an application).
  SendToRoot(FD, FRoot, W, FAtoms[aNetWmState], {Add ? 1 : 0, static_cast<long>(FAtoms[aAbove]), 0, 1, 0});
  XFlush(FD);
}

// Raising alone does not move the keyboard focus, so the request or the direct call follows it.
// Both carry the time of the user's last input, by which an outdated request can be told from a
// fresh one.
void TX11WindowManager::Activate(Window W, Window Owner, bool Viewable) {
  XRaiseWindow(FD, W);
  if (!RootProperty(aNetSupportingWmCheck, XA_WINDOW).empty() && Supports(aNetActiveWindow)) {
    // From an application, with the user's time and the window it came from.
    SendToRoot(FD, FRoot, W, FAtoms[aNetActiveWindow],
               {1, static_cast<long>(FUserTime), static_cast<long>(Owner), 0, 0});
    return;
  }
  // No window manager to ask: the focus is set directly, once the window
  // can take it (a window not yet viewable would be an error).
  if (Viewable) XSetInputFocus(FD, W, RevertToParent, FUserTime != 0 ? FUserTime : CurrentTime);
}

// Returning false leaves the pointer grab as it was, so the caller can go on and move the window
// itself.
bool TX11WindowManager::BeginMove(Window W, TPoint Press, bool UngrabFirst) {
  if (RootProperty(aNetSupportingWmCheck, XA_WINDOW).empty() || !Supports(aNetWmMoveresize)) return false;
  // The window manager has to grab the pointer to carry out the move, which fails while this
  // program holds it. The server handles one connection's requests in order, so the grab is gone
  // before the message is passed on.
  if (UngrabFirst) XUngrabPointer(FD, CurrentTime);
  // Where the button went down, the move (8), the button, from an application.
  SendToRoot(FD, FRoot, W, FAtoms[aNetWmMoveresize], {Press.X, Press.Y, 8, 1, 1});
  XFlush(FD);
  return true;
}

// The result is cached even when the property is missing or has another type or format: an empty
// list then stands until RootPropertyChanged drops it. The returned reference survives later
// insertions, since std::map does not move its elements, but not that removal.
const std::vector<unsigned long>& TX11WindowManager::RootProperty(TAtom Name, Atom Type) {
  const Atom Property = FAtoms[Name];
  if (auto It = FRootCache.find(Property); It != FRootCache.end()) return It->second;
  Atom Actual = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<unsigned long> Items;
  if (XGetWindowProperty(FD, FRoot, Property, 0, 4096, False, Type, &Actual, &Format, &Count, &After, &Data) ==
          Success &&
      Data && Actual == Type && Format == 32) {
    const auto* Values = reinterpret_cast<const unsigned long*>(Data);
    Items.assign(Values, Values + Count);
  }
  // Xlib may hand over a buffer even when the type or format did not match, so it is freed outside
  // the test.
  if (Data) XFree(Data);
  return FRootCache[Property] = std::move(Items);
}

bool TX11WindowManager::Supports(TAtom Name) {
  const std::vector<unsigned long>& Supported = RootProperty(aNetSupported, XA_ATOM);
  return std::find(Supported.begin(), Supported.end(), FAtoms[Name]) != Supported.end();
}

void TX11WindowManager::RootPropertyChanged(Atom Property) { FRootCache.erase(Property); }

// The work areas come as four numbers a desktop: x, y, width, height. With 8 numbers and desktop
// 1, (1 + 1) * 4 = 8 fits and items 4 to 7 are used; desktop 2 would need 12, so desktop 0 serves
// instead.
TRect TX11WindowManager::WorkArea(const TRect& Screen) {
  const std::vector<unsigned long>& Areas = RootProperty(aNetWorkarea, XA_CARDINAL);
  const std::vector<unsigned long>& Current = RootProperty(aNetCurrentDesktop, XA_CARDINAL);
  std::size_t Desktop = Current.empty() ? 0 : Current.front();
  if ((Desktop + 1) * 4 > Areas.size()) Desktop = 0;
  if (Areas.size() < 4) return Screen;
  const unsigned long* A = &Areas[Desktop * 4];
  const TRect Area = IntersectRect(
      Bounds(static_cast<int>(A[0]), static_cast<int>(A[1]), static_cast<int>(A[2]), static_cast<int>(A[3])), Screen);
  // An area that does not touch Screen at all, as may happen with several monitors, would leave no
  // room for a window; the whole of Screen is given then.
  return Area.IsEmpty() ? Screen : Area;
}

TX11WindowManager::TProtocol TX11WindowManager::Protocol(const XClientMessageEvent& E) const {
  // The format is tested before data.l is read, because the items are longs only in a message of
  // format 32.
  if (E.message_type != FAtoms[aWmProtocols] || E.format != 32) return pNone;
  const Atom What = static_cast<Atom>(E.data.l[0]);
  if (What == FAtoms[aWmDeleteWindow]) return pDelete;
  if (What == FAtoms[aNetWmPing]) return pPing;
  return pNone;
}

// The reply is the ping itself with only its window changed to the root. The rest of the data goes
// back untouched, since the window manager recognises its ping by it.
void TX11WindowManager::Pong(const XClientMessageEvent& E) {
  XEvent Reply{};
  Reply.xclient = E;
  Reply.xclient.window = FRoot;
  XSendEvent(FD, FRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &Reply);
  XFlush(FD);
}

std::optional<bool> TX11WindowManager::IconicChange(Window W, Atom Property) {
  if (Property != FAtoms[aWmState]) return std::nullopt;
  Atom Actual = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // Stays empty when the property cannot be read or holds a state other than the two below, such
  // as withdrawn, so the caller can tell "no news" from "not iconic".
  std::optional<bool> Iconic;
  if (XGetWindowProperty(FD, W, Property, 0, 2, False, Property, &Actual, &Format, &Count, &After, &Data) == Success &&
      Data && Format == 32 && Count >= 1) {
    const unsigned long State = *reinterpret_cast<const unsigned long*>(Data);
    if (State == IconicState) Iconic = true;
    if (State == NormalState) Iconic = false;
  }
  if (Data) XFree(Data);
  return Iconic;
}
