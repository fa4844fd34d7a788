#include "vcl/backend/x11/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/backend/SoundPlayer.h"
#include "vcl/backend/x11/X11BusyPointer.h"
#include "vcl/backend/x11/X11Clipboard.h"
#include "vcl/backend/x11/X11Errors.h"
#include "vcl/backend/x11/X11Frame.h"
#include "vcl/backend/x11/X11HotKeyThread.h"
#include "vcl/backend/x11/X11Keyboard.h"
#include "vcl/backend/x11/X11WindowManager.h"

// Xlib's names of three event types are names of the backend's own events
// too: the X ones go by other names here.
constexpr int XEventFocusIn = FocusIn, XEventFocusOut = FocusOut, XEventExpose = Expose;
#undef FocusIn
#undef FocusOut
#undef Expose

namespace {

std::uint64_t MonotonicMs() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<std::uint64_t>(T.tv_sec) * 1000 + static_cast<std::uint64_t>(T.tv_nsec) / 1000000;
}

// Bits a pixel of the default depth takes in the server's images (32 for a
// depth of 24), from what the server said when the connection was made.
int BitsPerPixel(Display* D) {
  const int Depth = DefaultDepth(D, DefaultScreen(D));
  int Bits = Depth;
  int Count = 0;
  if (XPixmapFormatValues* Formats = XListPixmapFormats(D, &Count)) {
    for (int I = 0; I < Count; ++I)
      if (Formats[I].depth == Depth) Bits = Formats[I].bits_per_pixel;
    XFree(Formats);
  }
  return Bits;
}

TMouseButton PointerButton(unsigned B) { return B == Button3 ? mbRight : B == Button2 ? mbMiddle : mbLeft; }

}  // namespace

// The connection and what belongs to it.
struct TX11State {
  explicit TX11State(Display* Dpy) : D(Dpy), Root(DefaultRootWindow(Dpy)), Wm(Dpy) {}
  ~TX11State() {
    if (Im) XCloseIM(Im);
  }
  Display* D;
  Window Root;
  TX11WindowManager Wm;
  std::unique_ptr<TX11Screen> Frames;
  // The number of the last request the server refused, 0 for none.
  unsigned long LastError = 0;
  // Opened when an edit first takes the keyboard.
  XIM Im = nullptr;
  bool ImTried = false;
  bool TextInput = false;
  Window Focus = None;  // ours that has the keyboard, if any
  // Read from the keyboard extension at the first key.
  bool KeyboardReady = false;
  unsigned AltMask = 0;
  // The window that holds an implicit pointer grab (a button is down in
  // it), and whether we grabbed the pointer ourselves.
  Window ButtonWindow = None;
  unsigned ButtonsDown = 0;
  bool Grabbed = false;
};

struct TX11Backend::TWin {
  TWindowId Id = 0;
  Window X = None;  // None once another client destroyed it
  TRect Bounds;     // device pixels, as last asked or reported
  TWindowFlags Flags;
  TWindowId Owner = 0;
  std::string Title;
  std::vector<unsigned long> Icon;  // _NET_WM_ICON's items
  Window Parent = None;             // the root, or the window manager's frame
  bool Shown = false;               // mapped by us, not hidden since
  bool Viewable = false;            // mapped, as the server said
  bool Minimized = false;
  std::optional<TPoint> Placed;  // where the server has it, while it stays put
  std::unique_ptr<TX11Frame> Frame;
  XIC Ic = nullptr;
  bool Override() const { return Flags.Contains(wfTooltip) || Flags.Contains(wfPopup); }
};

TX11Backend::TX11Backend(int Scale) {
  Display* D = XOpenDisplay(nullptr);
  if (!D) throw Exception("Cannot open the display: the X server does not answer");
  FX = std::make_unique<TX11State>(D);
  FErrors = std::make_unique<TX11ErrorRoute>(
      D,
      [this](const TX11Error& E) {
        FX->LastError = std::max(FX->LastError, E.Serial);
        // A window that another client destroyed (or that we destroyed
        // while the server still had requests for it) is no fault; a shared
        // image the server cannot reach is found out and left.
        if (E.Code == BadWindow || E.Code == BadDrawable || (FX->Frames && FX->Frames->Attaching)) return;
        std::fprintf(stderr, "%s: X error ignored: %s (request %d.%d, resource 0x%lx)\n", program_invocation_short_name,
                     E.Text.c_str(), E.Request, E.Minor, E.Resource);
      },
      [this](const std::string& DisplayName) { ConnectionLost(DisplayName); });
  FX->Frames = std::make_unique<TX11Screen>(D, [this](unsigned long Serial) { return FX->LastError >= Serial; });
  FScreenBits = BitsPerPixel(D);
  if (Scale == 0) {
    const char* Resources = XResourceManagerString(D);
    Scale = DesktopScale(std::getenv("GDK_SCALE"), Resources ? Resources : "");
  }
  FScale = TDisplayScale(Scale);
  // The root's properties (the work area, the window manager's abilities)
  // are kept and read again only when they change.
  XSelectInput(D, FX->Root, PropertyChangeMask);
  FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  FSound = std::make_unique<TSoundPlayer>();
}

TX11Backend::~TX11Backend() {
  FHotKey.reset();  // its thread wakes this backend's wait
  FSound.reset();
  FBusyPointer.reset();
  if (!DisplayLost()) {
    for (auto& [Id, W] : FWindows) {
      if (W->Ic) XDestroyIC(W->Ic);
      W->Frame.reset();
      if (W->X) XDestroyWindow(FX->D, W->X);
    }
  }
  FWindows.clear();
  FClipboard.reset();
  if (!DisplayLost()) {
    FX->Frames.reset();
    Display* D = FX->D;
    FX.reset();
    XCloseDisplay(D);
  }
  FErrors.reset();
  if (FWakeFd >= 0) close(FWakeFd);
}

void TX11Backend::ConnectionLost(const std::string& DisplayName) {
  EndWithDisplayLost("lost the connection to the X display " + DisplayName +
                     " (the X server ended or closed the connection); ending");
}

void TX11Backend::Wake() {
  if (FWakeFd < 0) return;
  const std::uint64_t One = 1;
  [[maybe_unused]] const ssize_t N = write(FWakeFd, &One, sizeof One);
}

TX11Backend::TWin* TX11Backend::Find(TWindowId Window) {
  auto It = FWindows.find(Window);
  return It == FWindows.end() ? nullptr : It->second.get();
}

TX11Backend::TWin* TX11Backend::FindX(unsigned long XWindow) {
  if (XWindow == None) return nullptr;
  for (auto& [Id, W] : FWindows)
    if (W->X == XWindow) return W.get();
  return nullptr;
}

void TX11Backend::MakeXWindow(TWin& W) {
  Display* D = FX->D;
  XSetWindowAttributes A{};
  A.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask | FocusChangeMask |
                 PropertyChangeMask;
  // Hints and popup menus are the program's own business, not the window
  // manager's.
  A.override_redirect = W.Override() ? True : False;
  // No background: what the window showed stays until the frame is put.
  A.background_pixmap = None;
  // A window that shrinks keeps its pixels (rolled up, then down).
  A.bit_gravity = NorthWestGravity;
  const TRect& B = W.Bounds;
  W.X = XCreateWindow(D, FX->Root, B.Left, B.Top, static_cast<unsigned>(std::max(1, B.Width())),
                      static_cast<unsigned>(std::max(1, B.Height())), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWEventMask | CWOverrideRedirect | CWBackPixmap | CWBitGravity, &A);
  W.Parent = FX->Root;
  W.Placed = B.TopLeft();
  W.Shown = W.Viewable = W.Minimized = false;
  W.Frame = std::make_unique<TX11Frame>(*FX->Frames);
  FX->Wm.Describe(W.X, W.Override() ? TX11WindowManager::wtPopup : TX11WindowManager::wtNormal, W.Title,
                  W.Flags.Contains(wfBorderless));
  FX->Wm.SetFixedSize(W.X, B);
  if (!W.Icon.empty()) FX->Wm.SetIcon(W.X, W.Icon);
  if (FX->TextInput && FX->Im) {
    W.Ic = XCreateIC(FX->Im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, W.X, XNFocusWindow,
                     W.X, nullptr);
  }
}

TWindowId TX11Backend::CreateWindow(const TWindowParams& Params) {
  if (DisplayLost()) return 0;
  auto W = std::make_unique<TWin>();
  W->Id = FNextId++;
  W->Bounds = FScale.ToDevice(Params.Bounds);
  W->Flags = Params.Flags;
  W->Owner = Params.Owner;
  W->Title = Params.Title;
  MakeXWindow(*W);
  const TWindowId Id = W->Id;
  FWindows[Id] = std::move(W);
  return Id;
}

void TX11Backend::DestroyWindow(TWindowId Window) {
  auto It = FWindows.find(Window);
  if (It == FWindows.end()) return;
  TWin& W = *It->second;
  if (!DisplayLost()) {
    if (W.Ic) XDestroyIC(W.Ic);
    W.Frame.reset();
    if (W.X) XDestroyWindow(FX->D, W.X);
    if (W.X && FX->ButtonWindow == W.X) FX->ButtonWindow = None;
  }
  FWindows.erase(It);
}

void TX11Backend::ShowWindow(TWindowId Window) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W) return;
  // A window that another client destroyed is made again.
  if (!W->X) MakeXWindow(*W);
  if (!W->Override()) {
    // Desktops forget a window's state when it is hidden: all of it again.
    TX11WindowManager::TState State;
    const TWin* Owner = Find(W->Owner);
    State.Owner = Owner ? Owner->X : None;
    State.OnTop = W->Flags.Contains(wfStayOnTop);
    State.SkipTaskbar = W->Flags.Contains(wfSkipTaskbar);
    State.Modal = W->Flags.Contains(wfModal);
    FX->Wm.PrepareMap(W->X, State);
  }
  if (W->Placed != W->Bounds.TopLeft()) {
    XMoveWindow(FX->D, W->X, W->Bounds.Left, W->Bounds.Top);
    W->Placed = W->Bounds.TopLeft();
  }
  XMapRaised(FX->D, W->X);
  W->Shown = true;
  W->Minimized = false;
  XFlush(FX->D);
}

void TX11Backend::HideWindow(TWindowId Window) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W || !W->X) return;
  // Withdrawn: unmapped, and the window manager told so (ICCCM 4.1.4).
  // Nothing is waited for.
  XWithdrawWindow(FX->D, W->X, DefaultScreen(FX->D));
  W->Shown = false;
  // The desktop may move a window it unmaps.
  W->Placed.reset();
  XFlush(FX->D);
}

void TX11Backend::SetWindowBounds(TWindowId Window, const TRect& ClientBounds) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W) return;
  TRect B = FScale.ToDevice(ClientBounds);
  B.Right = B.Left + std::max(1, B.Width());
  B.Bottom = B.Top + std::max(1, B.Height());
  const bool Sized = B.Width() != W->Bounds.Width() || B.Height() != W->Bounds.Height();
  const bool Moved = W->Placed != B.TopLeft();
  W->Bounds = B;
  if (!W->X) return;
  // The size hints first: a window manager that keeps a window's size
  // within them takes the new size.
  if (Sized) FX->Wm.SetFixedSize(W->X, B);
  if (Sized && Moved)
    XMoveResizeWindow(FX->D, W->X, B.Left, B.Top, static_cast<unsigned>(B.Width()), static_cast<unsigned>(B.Height()));
  else if (Sized)
    XResizeWindow(FX->D, W->X, static_cast<unsigned>(B.Width()), static_cast<unsigned>(B.Height()));
  else if (Moved)
    XMoveWindow(FX->D, W->X, B.Left, B.Top);
  if (Moved) W->Placed = B.TopLeft();
}

void TX11Backend::SetWindowFlags(TWindowId Window, TWindowFlags Flags) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W) return;
  const TWindowFlags Old = W->Flags;
  W->Flags = Flags;
  if (!W->X || W->Override()) return;
  if (Old.Contains(wfBorderless) != Flags.Contains(wfBorderless))
    FX->Wm.SetBorderless(W->X, Flags.Contains(wfBorderless));
  // A shown window is changed through the window manager; a hidden one
  // gets its state at the next show.
  if (W->Shown && Old.Contains(wfStayOnTop) != Flags.Contains(wfStayOnTop))
    FX->Wm.ChangeState(W->X, Flags.Contains(wfStayOnTop), TX11WindowManager::stAbove);
  // Disabled and modal windows are kept from input by the forms.
}

void TX11Backend::SetWindowOwner(TWindowId Window, TWindowId Owner) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W) return;
  W->Owner = Owner;
  const TWin* O = Find(Owner);
  if (W->X) FX->Wm.SetOwner(W->X, O ? O->X : None);
}

void TX11Backend::SetWindowTitle(TWindowId Window, const std::string& Title) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W) return;
  W->Title = Title;
  if (W->X) FX->Wm.SetTitle(W->X, Title);
}

void TX11Backend::SetWindowIcon(TWindowId Window, const TBitmap& Icon) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W || Icon.Empty()) return;
  // _NET_WM_ICON: width, height, then ARGB pixels row by row; the bitmap's
  // transparent colour is transparent.
  W->Icon.assign({static_cast<unsigned long>(Icon.Width()), static_cast<unsigned long>(Icon.Height())});
  const TColor Key = Icon.Transparent() ? ColorToRGB(Icon.TransparentColor()) & 0xFFFFFF : 0xFFFFFFFF;
  for (int Y = 0; Y < Icon.Height(); ++Y) {
    const TColor* Src = Icon.ScanLine(Y);
    for (int X = 0; X < Icon.Width(); ++X) {
      const TColor C = Src[X];
      const unsigned long Rgb = ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
      W->Icon.push_back(Rgb | (C == Key ? 0ul : 0xFF000000ul));
    }
  }
  if (W->X) FX->Wm.SetIcon(W->X, W->Icon);
}

void TX11Backend::RaiseWindow(TWindowId Window) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W || !W->X) return;
  if (W->Override()) {
    XRaiseWindow(FX->D, W->X);
  } else {
    const TWin* O = Find(W->Owner);
    // Without a window manager a window is viewable as soon as the server
    // has mapped it, which it does before it takes the focus request.
    FX->Wm.Activate(W->X, O ? O->X : None, W->Viewable || W->Shown);
  }
  XFlush(FX->D);
}

void TX11Backend::MinimizeWindow(TWindowId Window) {
  if (DisplayLost()) return;
  if (TWin* W = Find(Window); W && W->X) {
    XIconifyWindow(FX->D, W->X, DefaultScreen(FX->D));
    XFlush(FX->D);
  }
}

void TX11Backend::RestoreWindow(TWindowId Window) {
  if (DisplayLost()) return;
  if (TWin* W = Find(Window); W && W->X) {
    XMapRaised(FX->D, W->X);
    XFlush(FX->D);
  }
}

void TX11Backend::Present(TWindowId Window, const TBitmap& Frame, const TRect& Dirty) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (!W || !W->X) return;
  W->Frame->Present(W->X, Frame, Dirty, FScale.Factor());
}

bool TX11Backend::BeginWindowMove(TWindowId Window, TPoint Press) {
  if (DisplayLost()) return false;
  TWin* W = Find(Window);
  if (!W || !W->X || W->Override() || !W->Viewable) return false;
  const TPoint P = FScale.ToDevice(TRect{Press.X, Press.Y, Press.X, Press.Y}).TopLeft();
  // The window manager moves the window from where the button went down;
  // it takes the pointer, so ours (an implicit grab) is given up first.
  if (!FX->Wm.BeginMove(W->X, P, FX->Grabbed || FX->ButtonWindow != None)) return false;
  FX->Grabbed = false;
  FX->ButtonWindow = None;
  FX->ButtonsDown = 0;
  return true;
}

void TX11Backend::StartTextInput() {
  if (DisplayLost() || FX->TextInput) return;
  FX->TextInput = true;
  if (!FX->ImTried) {
    FX->ImTried = true;
    // The input method works in the user's character set; ours is UTF-8
    // whatever the program's own locale (it keeps "C" for its character
    // classes). The method keeps the locale it was opened in.
    const std::string Before = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale() ||
        std::string_view(std::setlocale(LC_CTYPE, nullptr)).find("UTF-8") == std::string_view::npos) {
      if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    }
    if (XSupportsLocale()) {
      XSetLocaleModifiers("");
      FX->Im = XOpenIM(FX->D, nullptr, nullptr, nullptr);
      if (!FX->Im) {
        // The input method named by XMODIFIERS is not running: the built-in
        // one (dead keys and compose sequences).
        XSetLocaleModifiers("@im=none");
        FX->Im = XOpenIM(FX->D, nullptr, nullptr, nullptr);
      }
    }
    std::setlocale(LC_CTYPE, Before.c_str());
  }
  if (!FX->Im) return;
  for (auto& [Id, W] : FWindows) {
    if (!W->X || W->Ic) continue;
    W->Ic = XCreateIC(FX->Im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, W->X, XNFocusWindow,
                      W->X, nullptr);
  }
  // The window that has the keyboard now takes text through it.
  if (TWin* W = FindX(FX->Focus); W && W->Ic) XSetICFocus(W->Ic);
}

void TX11Backend::Push(TBackendEvent Event) {
  Event.Time = Now();
  FEvents.push_back(std::move(Event));
}

std::optional<TBackendEvent> TX11Backend::WaitEvent(int TimeoutMs) {
  const std::uint64_t Deadline = TimeoutMs < 0 ? UINT64_MAX : Now() + static_cast<std::uint64_t>(TimeoutMs);
  for (;;) {
    if (TakePostedQuit() || DisplayLost()) {
      FEvents.clear();
      TBackendEvent Quit;
      Quit.Kind = TBackendEventKind::Quit;
      Quit.Time = Now();
      return Quit;
    }
    if (FHotKeyPressed.exchange(false)) {
      // The press is the user's latest action, made to bring this program
      // up: its activation asks for the focus now. (Its own time stamp is
      // refused by the X server once another client has set the focus with
      // a later one, as a paste back does.)
      FX->Wm.NoteUserTime(0);
      TBackendEvent Press;
      Press.Kind = TBackendEventKind::HotKey;
      Press.Time = Now();
      return Press;
    }
    if (!FEvents.empty()) {
      TBackendEvent E = std::move(FEvents.front());
      FEvents.pop_front();
      return E;
    }
    if (FClipboard) FClipboard->Pump();
    // What the server sent, and what Xlib read while it waited for a reply
    // (the descriptor shows nothing of that). XPending also sends what is
    // buffered.
    while (FEvents.empty() && !DisplayLost() && XPending(FX->D) > 0) {
      XEvent E;
      XNextEvent(FX->D, &E);
      if (FX->Im && XFilterEvent(&E, None)) continue;
      Translate(&E);
    }
    if (!FEvents.empty() || DisplayLost()) continue;
    const std::uint64_t Now = this->Now();
    if (Now >= Deadline) return std::nullopt;
    int Left = Deadline == UINT64_MAX ? -1 : static_cast<int>(std::min<std::uint64_t>(Deadline - Now, INT_MAX));
    // Wake in time to end the clipboard transfers that were abandoned.
    if (const int Pump = FClipboard ? FClipboard->PumpTimeout() : -1; Pump >= 0)
      Left = Left < 0 ? Pump : std::min(Left, Pump);
    // Besides, the descriptors the application watches (a file watch): one
    // readable ends the wait without an event.
    if (WatchedReady()) return std::nullopt;
    std::vector<pollfd> Fds;
    Fds.reserve(3 + WatchedDescriptors().size());
    Fds.push_back(pollfd{ConnectionNumber(FX->D), POLLIN, 0});
    if (FWakeFd >= 0) Fds.push_back(pollfd{FWakeFd, POLLIN, 0});
    if (FClipboard && FClipboard->Valid()) Fds.push_back(pollfd{FClipboard->Fd(), POLLIN, 0});
    for (const int Fd : WatchedDescriptors()) Fds.push_back(pollfd{Fd, POLLIN, 0});
    poll(Fds.data(), static_cast<nfds_t>(Fds.size()), Left);
    if (FWakeFd >= 0 && (Fds[1].revents & POLLIN)) {
      std::uint64_t Wakes = 0;
      [[maybe_unused]] const ssize_t N = read(FWakeFd, &Wakes, sizeof Wakes);
    }
  }
}

void TX11Backend::Translate(const void* Raw) {
  const XEvent& E = *static_cast<const XEvent*>(Raw);
  Display* D = FX->D;
  if (E.type == FX->Frames->Completion) {
    if (TWin* W = FindX(E.xany.window)) W->Frame->Completed();
    return;
  }
  if (E.type == MappingNotify) {
    XMappingEvent M = E.xmapping;
    XRefreshKeyboardMapping(&M);
    FX->KeyboardReady = false;
    return;
  }
  if (E.type == PropertyNotify && E.xproperty.window == FX->Root) {
    FX->Wm.RootPropertyChanged(E.xproperty.atom);
    return;
  }
  if ((E.type == KeyPress || E.type == KeyRelease) && E.xkey.window == FX->Root) {
    // A key grabbed on the root window: the hotkey is grabbed and read on
    // a connection of its own (X11HotKeyThread), so none comes here.
    return;
  }
  TWin* W = FindX(E.xany.window);
  if (!W) return;
  TBackendEvent R;
  R.Window = W->Id;
  auto Pointer = [&](int X, int Y, int RootX, int RootY, unsigned State) {
    R.X = FScale.FromDevice(X);
    R.Y = FScale.FromDevice(Y);
    R.ScreenX = FScale.FromDevice(RootX);
    R.ScreenY = FScale.FromDevice(RootY);
    if (!FX->KeyboardReady) FX->AltMask = Mod1Mask;  // until the first key asks the server
    R.State = ModifierState(State, FX->AltMask) + ButtonState(State);
  };
  switch (E.type) {
    case MotionNotify:
      R.Kind = TBackendEventKind::MouseMove;
      Pointer(E.xmotion.x, E.xmotion.y, E.xmotion.x_root, E.xmotion.y_root, E.xmotion.state);
      Push(R);
      return;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& B = E.xbutton;
      FX->Wm.NoteUserTime(static_cast<std::uint32_t>(B.time));
      Pointer(B.x, B.y, B.x_root, B.y_root, B.state);
      if (B.button == Button4 || B.button == Button5) {
        if (E.type == ButtonRelease) return;
        R.Kind = TBackendEventKind::MouseWheel;
        R.WheelDelta = B.button == Button4 ? 1 : -1;
        Push(R);
        return;
      }
      if (B.button > Button3) return;
      R.Button = PointerButton(B.button);
      const unsigned Bit = 1u << B.button;
      if (E.type == ButtonPress) {
        R.Kind = TBackendEventKind::MouseDown;
        R.State.Include(ButtonShift(R.Button));
        if (FX->ButtonsDown == 0) FX->ButtonWindow = W->X;
        FX->ButtonsDown |= Bit;
      } else {
        R.Kind = TBackendEventKind::MouseUp;
        R.State.Exclude(ButtonShift(R.Button));
        FX->ButtonsDown &= ~Bit;
        if (FX->ButtonsDown == 0) FX->ButtonWindow = None;
      }
      Push(R);
      return;
    }
    case LeaveNotify:
      // Not when a grab begins or ends, nor into a window of its own.
      if (E.xcrossing.mode != NotifyNormal || E.xcrossing.detail == NotifyInferior) return;
      R.Kind = TBackendEventKind::MouseLeave;
      Push(R);
      return;
    case KeyPress:
    case KeyRelease: {
      XKeyEvent K = E.xkey;
      FX->Wm.NoteUserTime(static_cast<std::uint32_t>(K.time));
      if (!FX->KeyboardReady) {
        FX->KeyboardReady = true;
        // Held keys repeat as presses alone, without a release between.
        Bool Supported = False;
        XkbSetDetectableAutoRepeat(D, True, &Supported);
        FX->AltMask = XkbKeysymToModifiers(D, XK_Alt_L);
        if (FX->AltMask == 0) FX->AltMask = Mod1Mask;
      }
      // The key's symbol in the active group (layout), its first level:
      // the key itself, whatever the modifiers make it type.
      const int Group = XkbGroupForCoreState(K.state);
      const KeySym Sym = K.keycode ? XkbKeycodeToKeysym(D, static_cast<KeyCode>(K.keycode), Group, 0) : NoSymbol;
      std::uint16_t Vk = VirtualKeyOfKeySym(Sym);
      if (Vk == 0 && NonLatinLetter(Sym)) {
        // A letter of another script: the Latin letter of another group.
        for (int G = 0; G < 4 && Vk == 0; ++G) {
          const KeySym Other = XkbKeycodeToKeysym(D, static_cast<KeyCode>(K.keycode), G, 0);
          if ((Other >= XK_a && Other <= XK_z) || (Other >= XK_A && Other <= XK_Z)) Vk = VirtualKeyOfKeySym(Other);
        }
      }
      R.State = ModifierState(K.state, FX->AltMask) + ButtonState(K.state);
      // The state after the event: a modifier key counts itself.
      const TShiftStateItem Self[] = {ssShift, ssCtrl, ssAlt};
      const std::uint16_t SelfKey[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
      for (int I = 0; I < 3; ++I)
        if (Vk == SelfKey[I]) {
          if (E.type == KeyPress)
            R.State.Include(Self[I]);
          else
            R.State.Exclude(Self[I]);
        }
      if (E.type == KeyRelease) {
        if (Vk == 0) return;
        R.Kind = TBackendEventKind::KeyUp;
        R.Key = Vk;
        Push(R);
        return;
      }
      if (Vk != 0) {
        R.Kind = TBackendEventKind::KeyDown;
        R.Key = Vk;
        Push(R);
      }
      // The text the key types: through the input method once one is open
      // (compose sequences, dead keys), else the key's own character.
      std::string Text;
      if (W->Ic) {
        std::array<char, 64> Small{};
        KeySym Got = NoSymbol;
        Status St = 0;
        int N = Xutf8LookupString(W->Ic, &K, Small.data(), static_cast<int>(Small.size()), &Got, &St);
        if (St == XBufferOverflow) {
          std::vector<char> Big(static_cast<std::size_t>(N) + 1);
          N = Xutf8LookupString(W->Ic, &K, Big.data(), static_cast<int>(Big.size()), &Got, &St);
          if (St == XLookupChars || St == XLookupBoth) Text.assign(Big.data(), static_cast<std::size_t>(N));
        } else if (St == XLookupChars || St == XLookupBoth) {
          Text.assign(Small.data(), static_cast<std::size_t>(N));
        }
        // Control characters (Ctrl+A, Backspace, Enter) are keys, not text.
        if (!Text.empty() && (static_cast<unsigned char>(Text[0]) < 0x20 || Text[0] == 0x7F)) Text.clear();
      } else {
        char Buffer[8];
        KeySym Typed = NoSymbol;
        XLookupString(&K, Buffer, sizeof Buffer, &Typed, nullptr);
        Text = KeySymText(Typed);
      }
      if (!Text.empty()) {
        TBackendEvent T;
        T.Kind = TBackendEventKind::TextInput;
        T.Window = W->Id;
        T.Text = std::move(Text);
        T.State = R.State;
        Push(std::move(T));
      }
      return;
    }
    case XEventFocusIn:
    case XEventFocusOut:
      // Not the window manager's grabs (a drag of the frame).
      if (E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyUngrab) return;
      // The keyboard's window, also when it follows the pointer (no window
      // manager): the input method serves it.
      FX->Focus = E.type == XEventFocusIn ? W->X : None;
      if (W->Ic) (E.type == XEventFocusIn ? XSetICFocus : XUnsetICFocus)(W->Ic);
      // Not the focus moving about below the window, nor the pointer's.
      if (E.xfocus.detail == NotifyInferior || E.xfocus.detail == NotifyPointer) return;
      R.Kind = E.type == XEventFocusIn ? TBackendEventKind::FocusIn : TBackendEventKind::FocusOut;
      Push(R);
      return;
    case XEventExpose: {
      // The program presents its kept frame again (nothing is painted anew),
      // unless a whole frame was put there after the server sent this (the
      // first frame of a window mapped without a window manager).
      if (W->Frame->WholeAfter(E.xexpose.serial)) return;
      if (!FEvents.empty() && FEvents.back().Kind == TBackendEventKind::Expose && FEvents.back().Window == W->Id)
        return;
      R.Kind = TBackendEventKind::Expose;
      Push(R);
      return;
    }
    case ConfigureNotify: {
      const XConfigureEvent& C = E.xconfigure;
      W->Bounds.Right = W->Bounds.Left + C.width;
      W->Bounds.Bottom = W->Bounds.Top + C.height;
      // A place on the screen: one the window manager reports (ICCCM
      // 4.1.5), or that of a window of the root; a window in a frame of
      // the window manager's reports its place in the frame.
      if (!C.send_event && W->Parent != FX->Root) return;
      const TPoint At{C.x, C.y};
      W->Bounds = Bounds(At.X, At.Y, C.width, C.height);
      if (W->Placed == At) return;
      if (W->Placed) W->Placed = At;
      R.Kind = TBackendEventKind::Moved;
      R.X = FScale.FromDevice(At.X);
      R.Y = FScale.FromDevice(At.Y);
      Push(R);
      return;
    }
    case ReparentNotify:
      W->Parent = E.xreparent.parent;
      return;
    case MapNotify:
      W->Viewable = true;
      return;
    case UnmapNotify:
      W->Viewable = false;
      return;
    case DestroyNotify:
      // Another client destroyed the window: the program hears a close, as
      // from the window manager (a modal run ends as cancelled), and the
      // window is made again if it is shown again.
      if (E.xdestroywindow.window != W->X) return;
      if (W->Ic) XDestroyIC(W->Ic);
      W->Ic = nullptr;
      W->Frame.reset();
      if (FX->Focus == W->X) FX->Focus = None;
      W->X = None;
      W->Shown = W->Viewable = false;
      W->Placed.reset();
      if (FX->ButtonWindow == E.xdestroywindow.window) {
        FX->ButtonWindow = None;
        FX->ButtonsDown = 0;
      }
      R.Kind = TBackendEventKind::Close;
      Push(R);
      return;
    case ClientMessage:
      switch (FX->Wm.Protocol(E.xclient)) {
        case TX11WindowManager::pDelete:
          R.Kind = TBackendEventKind::Close;
          Push(R);
          return;
        case TX11WindowManager::pPing:
          FX->Wm.Pong(E.xclient);
          return;
        default:
          return;
      }
    case PropertyNotify:
      if (std::optional<bool> Iconic = FX->Wm.IconicChange(W->X, E.xproperty.atom); Iconic && *Iconic != W->Minimized) {
        W->Minimized = *Iconic;
        R.Kind = *Iconic ? TBackendEventKind::Minimized : TBackendEventKind::Restored;
        Push(R);
      }
      return;
    default:
      return;
  }
}

void TX11Backend::SetCapture(TWindowId Window) {
  if (DisplayLost()) return;
  TWin* W = Find(Window);
  if (W && W->X) {
    // While a button is down in the window the pointer is its already.
    if (FX->ButtonWindow == W->X && !FX->Grabbed) return;
    const int Grab = XGrabPointer(
        FX->D, W->X, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
        GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    FX->Grabbed = Grab == GrabSuccess;
  } else if (FX->Grabbed) {
    XUngrabPointer(FX->D, CurrentTime);
    XFlush(FX->D);
    FX->Grabbed = false;
  }
}

TPoint TX11Backend::CursorPos() {
  if (DisplayLost()) return TPoint{};
  Window Root = None, Child = None;
  int X = 0, Y = 0, WinX = 0, WinY = 0;
  unsigned Mask = 0;
  XQueryPointer(FX->D, FX->Root, &Root, &Child, &X, &Y, &WinX, &WinY, &Mask);
  return FScale.FromDevice(TPoint{X, Y});
}

TRect TX11Backend::ScreenRect() {
  if (DisplayLost()) return FScale.FromDevice(Rect(0, 0, 1024, 768));
  const int S = DefaultScreen(FX->D);
  return FScale.FromDevice(Rect(0, 0, DisplayWidth(FX->D, S), DisplayHeight(FX->D, S)));
}

TRect TX11Backend::WorkAreaAt(const TRect& Window) {
  if (DisplayLost()) return WorkArea();
  int Count = 0;
  XRRMonitorInfo* Monitors = XRRGetMonitors(FX->D, FX->Root, True, &Count);
  if (!Monitors) return WorkArea();
  // The monitor that shows the most of Window, else the first.
  const TRect B = FScale.ToDevice(Window);
  TRect Best;
  long long BestShown = -1;
  for (int I = 0; I < Count; ++I) {
    const TRect M = Bounds(Monitors[I].x, Monitors[I].y, Monitors[I].width, Monitors[I].height);
    const TRect Shown = IntersectRect(M, B);
    const long long Area = Shown.IsEmpty() ? 0 : static_cast<long long>(Shown.Width()) * Shown.Height();
    if (Area > BestShown) {
      Best = M;
      BestShown = Area;
    }
  }
  XRRFreeMonitors(Monitors);
  if (Count <= 1 || Best.IsEmpty()) return WorkArea();
  // The desktop's work area spans every monitor: its part on this one.
  const TRect Area = IntersectRect(FScale.ToDevice(WorkArea()), Best);
  return FScale.FromDevice(Area.IsEmpty() ? Best : Area);
}

bool TX11Backend::RegisterHotKey(const std::string& Key, std::string& Error) {
  if (DisplayLost()) {
    Error = "the display is gone";
    return false;
  }
  auto HotKey = std::make_unique<TX11HotKeyThread>([this] {
    FHotKeyPressed = true;
    Wake();
  });
  if (!HotKey->Start(Key, Error)) return false;
  FHotKey = std::move(HotKey);
  return true;
}

bool TX11Backend::PasteInto(const std::string& Keys) { return FHotKey && !DisplayLost() && FHotKey->PasteInto(Keys); }

TRect TX11Backend::WorkArea() {
  const TRect Screen = ScreenRect();
  if (DisplayLost()) return Screen;
  return FScale.FromDevice(FX->Wm.WorkArea(FScale.ToDevice(Screen)));
}

void TX11Backend::BeginBusy(int DelayMs) {
  if (FBusyDepth++ > 0 || DisplayLost()) return;
  if (!FBusyPointer) FBusyPointer = std::make_unique<TX11BusyPointer>();
  std::vector<unsigned long> Windows;
  for (const auto& [Id, W] : FWindows)
    if (W->X) Windows.push_back(W->X);
  FBusyPointer->Begin(std::move(Windows), DelayMs);
}

void TX11Backend::EndBusy() {
  if (FBusyDepth > 0 && --FBusyDepth == 0 && FBusyPointer) FBusyPointer->End();
}

TX11Clipboard* TX11Backend::Clipboard() {
  // Its connection is made when the clipboard is first used, not at start:
  // most starts copy nothing for a while.
  if (!FClipboard && !FClipboardTried && !DisplayLost()) {
    FClipboardTried = true;
    FClipboard =
        std::make_unique<TX11Clipboard>([this](const std::string& DisplayName) { ConnectionLost(DisplayName); });
    FClipboard->SetOwnWindows([this](unsigned long XWindow) { return OwnsXWindow(XWindow); });
  }
  return FClipboard && FClipboard->Valid() ? FClipboard.get() : nullptr;
}

void TX11Backend::SetClipboardText(TSharedText Text) {
  if (TX11Clipboard* C = Clipboard())
    C->SetText(std::move(Text));
  else
    FLocalClipboard = Text ? *Text : std::string();
}

std::string TX11Backend::ClipboardText() {
  if (TX11Clipboard* C = Clipboard()) return C->Text();
  return FLocalClipboard;
}

bool TX11Backend::PlaySoundFile(const std::string& FileName) { return FSound->PlayFile(FileName); }

bool TX11Backend::PlaySoundData(std::span<const std::uint8_t> Wav) { return FSound->PlayData(Wav); }

void TX11Backend::StopSound() { FSound->Stop(); }

std::uint64_t TX11Backend::Now() { return MonotonicMs(); }

void TX11Backend::Shutdown() {
  // The clipboard's own connection may outlive the windows' (a client
  // killed by the window manager); the hand-over tries it and gives up at
  // once when it is gone too.
  if (FClipboard) FClipboard->HandOver();
}
