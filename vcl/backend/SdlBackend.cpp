#include "vcl/backend/SdlBackend.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <errno.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "vcl/backend/SdlWindowManager.h"
#include "vcl/backend/Sound.h"
#include "vcl/backend/X11BusyPointer.h"
#include "vcl/backend/X11Clipboard.h"
#include "vcl/backend/X11Errors.h"

int SdlDisplayFd(SDL_Window* Window);                                                    // SdlDisplay.cpp
bool SdlQueryPointer(SDL_Window* Window, int& X, int& Y);                                // SdlDisplay.cpp
bool SdlEventsQueued(SDL_Window* Window);                                                // SdlDisplay.cpp
std::string XResourceText();                                                             // XResources.cpp
int XScreenBitsPerPixel();                                                               // SdlDisplay.cpp
bool SdlPointerEvent(const void* SysWmMessage, unsigned long& XWindow, TPoint& Screen);  // SdlDisplay.cpp
bool SdlExposure(const void* SysWmMessage, unsigned long& XWindow,
                 unsigned long& Serial);           // SdlDisplay.cpp
unsigned long SdlXWindow(SDL_Window* Window);      // SdlDisplay.cpp
unsigned long SdlNextRequest(SDL_Window* Window);  // SdlDisplay.cpp

namespace {

// The virtual key code of an SDL key (letters and digits are their
// upper-case ASCII codes), or 0 for a key without one.
std::uint16_t VirtualKey(SDL_Keycode K) {
  if (K >= SDLK_a && K <= SDLK_z) return static_cast<std::uint16_t>('A' + (K - SDLK_a));
  if (K >= SDLK_0 && K <= SDLK_9) return static_cast<std::uint16_t>('0' + (K - SDLK_0));
  if (K >= SDLK_F1 && K <= SDLK_F12) return static_cast<std::uint16_t>(VK_F1 + (K - SDLK_F1));
  switch (K) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    default:
      return 0;
  }
}

TShiftState ModState(Uint16 Mod) {
  TShiftState S;
  if (Mod & KMOD_SHIFT) S.Include(ssShift);
  if (Mod & KMOD_ALT) S.Include(ssAlt);
  if (Mod & KMOD_CTRL) S.Include(ssCtrl);
  return S;
}

TShiftState ButtonState(Uint32 Buttons) {
  TShiftState S;
  if (Buttons & SDL_BUTTON_LMASK) S.Include(ssLeft);
  if (Buttons & SDL_BUTTON_RMASK) S.Include(ssRight);
  if (Buttons & SDL_BUTTON_MMASK) S.Include(ssMiddle);
  return S;
}

TMouseButton PointerButton(Uint8 B) {
  return B == SDL_BUTTON_RIGHT ? mbRight : B == SDL_BUTTON_MIDDLE ? mbMiddle : mbLeft;
}

Uint32 SdlFlags(TWindowFlags F) {
  Uint32 Flags = SDL_WINDOW_HIDDEN;
  if (F.Contains(wfBorderless)) Flags |= SDL_WINDOW_BORDERLESS;
  if (F.Contains(wfStayOnTop)) Flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (F.Contains(wfTooltip))
    Flags |= SDL_WINDOW_TOOLTIP;
  else if (F.Contains(wfPopup))
    Flags |= SDL_WINDOW_POPUP_MENU;
  if (F.Contains(wfSkipTaskbar) || F.Contains(wfTooltip) || F.Contains(wfPopup)) Flags |= SDL_WINDOW_SKIP_TASKBAR;
  return Flags;
}

}  // namespace

TSdlBackend::TSdlBackend(int Scale) {
  // Our frames are software pixels: keep SDL from loading the OpenGL stack
  // for the window surfaces.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // An X display or none: without one, SDL would fall back to another video
  // driver and the windows would open where nobody sees them.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Video alone: the timers are our own, run by the event wait, and SDL's
  // timer subsystem would start a thread that nothing uses.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw Exception(std::string("Cannot open the display: ") + SDL_GetError());
  // The depth is read once: every control made in this run sees the same.
  FScreenBits = XScreenBitsPerPixel();
  if (FScreenBits == 0) {
    SDL_Quit();
    throw Exception("Cannot open the display: the X server does not answer");
  }
  // SDL's connection is the one no route of ours names. SDL installed a
  // handler for protocol errors that restores the screen's video mode (we
  // never change it) and then lets Xlib end the process; ours takes its
  // place. SDL's short-lived handlers around its own requests (shared-memory
  // frames) keep working: they put back whatever they found. An error there
  // would be a fault of ours or SDL's, so it is reported, and the program
  // goes on.
  FErrors = std::make_unique<TX11ErrorRoute>(
      nullptr,
      [](const TX11Error& E) {
        std::fprintf(stderr, "%s: X error ignored: %s (request %d.%d, resource 0x%lx)\n", program_invocation_short_name,
                     E.Text.c_str(), E.Request, E.Minor, E.Resource);
      },
      [this](const std::string& DisplayName) { ConnectionLost(DisplayName); });
  SDL_StartTextInput();
  if (Scale == 0) Scale = DesktopScale(std::getenv("GDK_SCALE"), XResourceText());
  FScale = TDisplayScale(Scale);
  // The X events themselves too: their server times tell the window manager
  // which of our windows the user just asked for.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  FClipboard = std::make_unique<TX11Clipboard>([this](const std::string& DisplayName) { ConnectionLost(DisplayName); });
  FSound = std::make_unique<TSound>();
}

TSdlBackend::~TSdlBackend() {
  FSound.reset();
  if (!DisplayLost())
    for (auto& [Id, W] : FWindows) SDL_DestroyWindow(W);
  FWindows.clear();
  FClipboard.reset();
  FErrors.reset();
  if (!DisplayLost()) SDL_Quit();
  if (FWakeFd >= 0) close(FWakeFd);
}

void TSdlBackend::ConnectionLost(const std::string& DisplayName) {
  EndWithDisplayLost("lost the connection to the X display " + DisplayName +
                     " (the X server ended or closed the connection); ending");
}

void TSdlBackend::Wake() {
  if (FWakeFd < 0) return;
  const std::uint64_t One = 1;
  [[maybe_unused]] const ssize_t N = write(FWakeFd, &One, sizeof One);
}

void TSdlBackend::BeginBusy(int DelayMs) {
  if (FBusyDepth++ > 0 || DisplayLost()) return;
  if (!FBusyPointer) FBusyPointer = std::make_unique<TX11BusyPointer>();
  std::vector<unsigned long> Windows;
  for (const auto& [Id, W] : FWindows) Windows.push_back(SdlXWindow(W));
  FBusyPointer->Begin(std::move(Windows), DelayMs);
}

void TSdlBackend::EndBusy() {
  if (FBusyDepth > 0 && --FBusyDepth == 0 && FBusyPointer) FBusyPointer->End();
}

TWindowId TSdlBackend::WindowOf(unsigned long XWindow) const {
  for (const auto& [Id, W] : FWindows)
    if (SdlXWindow(W) == XWindow) return Id;
  return 0;
}

SDL_Window* TSdlBackend::Find(TWindowId Window) const {
  auto It = FWindows.find(Window);
  return It == FWindows.end() ? nullptr : It->second;
}

TWindowId TSdlBackend::CreateWindow(const TWindowParams& Params) {
  if (DisplayLost()) return 0;
  const TRect B = FScale.ToDevice(Params.Bounds);
  SDL_Window* W = SDL_CreateWindow(Params.Title.c_str(), B.Left, B.Top, std::max(1, B.Width()), std::max(1, B.Height()),
                                   SdlFlags(Params.Flags));
  if (!W) throw Exception(std::string("Cannot create a window: ") + SDL_GetError());
  const TWindowId Id = SDL_GetWindowID(W);
  FWindows[Id] = W;
  FFlags[Id] = Params.Flags;
  FOwners[Id] = Params.Owner;
  return Id;
}

void TSdlBackend::DestroyWindow(TWindowId Window) {
  if (SDL_Window* W = Find(Window); W && !DisplayLost()) SDL_DestroyWindow(W);
  FWindows.erase(Window);
  FFlags.erase(Window);
  FOwners.erase(Window);
  FServer.erase(Window);
}

void TSdlBackend::ShowWindow(TWindowId Window) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W) return;
  // Hints and popup menus are the program's own business, not the window
  // manager's; any other window gets its whole state again at every map.
  const TWindowFlags Flags = FFlags[Window];
  if (!Flags.Contains(wfTooltip) && !Flags.Contains(wfPopup)) {
    TWmState State;
    State.Owner = Find(FOwners[Window]);
    State.OnTop = Flags.Contains(wfStayOnTop);
    State.SkipTaskbar = Flags.Contains(wfSkipTaskbar);
    State.Modal = Flags.Contains(wfModal);
    WmPrepareMap(W, State, FUserTime);
  }
  SDL_ShowWindow(W);
}

void TSdlBackend::HideWindow(TWindowId Window) {
  if (DisplayLost()) return;
  if (SDL_Window* W = Find(Window)) SDL_HideWindow(W);
  FServer[Window].Placed.reset();
}

void TSdlBackend::SetWindowBounds(TWindowId Window, const TRect& ClientBounds) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W) return;
  const TRect Bounds = FScale.ToDevice(ClientBounds);
  int Wd, Ht;
  SDL_GetWindowSize(W, &Wd, &Ht);
  // Moved unless it stays where it was put (SDL's own record of a hidden or
  // override-redirect window's place can differ from the X server's).
  const TPoint Place = Bounds.TopLeft();
  if (std::optional<TPoint>& Placed = FServer[Window].Placed; Placed != Place) {
    SDL_SetWindowPosition(W, Place.X, Place.Y);
    Placed = Place;
  }
  const int NW = std::max(1, Bounds.Width()), NH = std::max(1, Bounds.Height());
  if (Wd != NW || Ht != NH) SDL_SetWindowSize(W, NW, NH);
}

void TSdlBackend::SetWindowFlags(TWindowId Window, TWindowFlags Flags) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W) return;
  const TWindowFlags Old = FFlags[Window];
  if (Old.Contains(wfBorderless) != Flags.Contains(wfBorderless))
    SDL_SetWindowBordered(W, Flags.Contains(wfBorderless) ? SDL_FALSE : SDL_TRUE);
  if (Old.Contains(wfStayOnTop) != Flags.Contains(wfStayOnTop))
    SDL_SetWindowAlwaysOnTop(W, Flags.Contains(wfStayOnTop) ? SDL_TRUE : SDL_FALSE);
  // Disabled and modal windows are kept from input by the forms; the desktop
  // needs no word of it.
  FFlags[Window] = Flags;
}

void TSdlBackend::SetWindowOwner(TWindowId Window, TWindowId Owner) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W) return;
  FOwners[Window] = Owner;
  WmSetOwner(W, Find(Owner));
}

void TSdlBackend::SetWindowTitle(TWindowId Window, const std::string& Title) {
  if (DisplayLost()) return;
  if (SDL_Window* W = Find(Window)) SDL_SetWindowTitle(W, Title.c_str());
}

void TSdlBackend::SetWindowIcon(TWindowId Window, const TBitmap& Icon) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W || Icon.Empty()) return;
  SDL_Surface* S = SDL_CreateRGBSurfaceWithFormat(0, Icon.Width(), Icon.Height(), 32, SDL_PIXELFORMAT_ABGR8888);
  if (!S) return;
  for (int Y = 0; Y < Icon.Height(); ++Y) {
    auto* Row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(S->pixels) + Y * S->pitch);
    const TColor* Src = Icon.ScanLine(Y);
    // ABGR8888 holds 0xAABBGGRR, our colours with an opaque alpha.
    const TColor Key = Icon.Transparent() ? ColorToRGB(Icon.TransparentColor()) & 0xFFFFFF : 0xFFFFFFFF;
    for (int X = 0; X < Icon.Width(); ++X) Row[X] = (Src[X] & 0xFFFFFF) | (Src[X] == Key ? 0u : 0xFF000000u);
  }
  SDL_SetWindowIcon(W, S);
  SDL_FreeSurface(S);
}

void TSdlBackend::RaiseWindow(TWindowId Window) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W) return;
  const TWindowFlags Flags = FFlags[Window];
  if (Flags.Contains(wfTooltip) || Flags.Contains(wfPopup))
    SDL_RaiseWindow(W);
  else
    WmActivate(W, Find(FOwners[Window]), FUserTime);
}

void TSdlBackend::MinimizeWindow(TWindowId Window) {
  if (DisplayLost()) return;
  if (SDL_Window* W = Find(Window)) SDL_MinimizeWindow(W);
}

void TSdlBackend::RestoreWindow(TWindowId Window) {
  if (DisplayLost()) return;
  if (SDL_Window* W = Find(Window)) SDL_RestoreWindow(W);
}

void TSdlBackend::Present(TWindowId Window, const TBitmap& Frame, const TRect& Dirty) {
  if (DisplayLost()) return;
  SDL_Window* W = Find(Window);
  if (!W) return;
  SDL_Surface* S = SDL_GetWindowSurface(W);
  if (!S) return;
  // Each frame pixel becomes an N x N square of the surface.
  const int N = FScale.Factor();
  const TRect R =
      IntersectRect(Dirty, Rect(0, 0, std::min(Frame.Width(), S->w / N), std::min(Frame.Height(), S->h / N)));
  if (R.IsEmpty()) return;
  if (SDL_MUSTLOCK(S)) SDL_LockSurface(S);
  const SDL_PixelFormat* F = S->format;
  const int Bpp = F->BytesPerPixel;
  const bool Xrgb = Bpp == 4 && F->Rmask == 0xFF0000 && F->Gmask == 0xFF00 && F->Bmask == 0xFF;
  for (int Y = R.Top; Y < R.Bottom; ++Y) {
    const TColor* Src = Frame.ScanLine(Y);
    Uint8* Row = static_cast<Uint8*>(S->pixels) + Y * N * S->pitch;
    if (Xrgb) {
      // 0x00BBGGRR to 0x00RRGGBB: swap red and blue.
      auto* Dst = reinterpret_cast<Uint32*>(Row);
      for (int X = R.Left; X < R.Right; ++X) {
        const TColor C = Src[X];
        std::fill_n(Dst + X * N, N, ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF));
      }
    } else {
      for (int X = R.Left; X < R.Right; ++X) {
        const TColor C = Src[X];
        const Uint32 P = SDL_MapRGB(F, GetRValue(C), GetGValue(C), GetBValue(C));
        for (int K = 0; K < N; ++K) {
          Uint8* D = Row + (X * N + K) * Bpp;
          switch (Bpp) {
            case 4:
              *reinterpret_cast<Uint32*>(D) = P;
              break;
            case 2:
              *reinterpret_cast<Uint16*>(D) = static_cast<Uint16>(P);
              break;
            case 1:
              *D = static_cast<Uint8>(P);
              break;
            default:
              SDL_memcpy(D, &P, 3);
              break;
          }
        }
      }
    }
    // The squares' other rows repeat the first.
    const std::size_t Offset = static_cast<std::size_t>(R.Left) * N * Bpp;
    const std::size_t Bytes = static_cast<std::size_t>(R.Width()) * N * Bpp;
    for (int K = 1; K < N; ++K) std::memcpy(Row + K * S->pitch + Offset, Row + Offset, Bytes);
  }
  if (SDL_MUSTLOCK(S)) SDL_UnlockSurface(S);
  const SDL_Rect Area{R.Left * N, R.Top * N, R.Width() * N, R.Height() * N};
  TServerState& Server = FServer[Window];
  if (Rect(Area.x, Area.y, Area.x + Area.w, Area.y + Area.h) == Rect(0, 0, S->w, S->h))
    Server.WholePresent = SdlNextRequest(W);
  SDL_UpdateWindowSurfaceRects(W, &Area, 1);
  Server.PresentedSize = Point(S->w, S->h);
}

int TSdlBackend::DisplayFd() {
  if (FDisplayFd >= 0 || FWindows.empty()) return FDisplayFd;
  FDisplayFd = SdlDisplayFd(FWindows.begin()->second);
  return FDisplayFd;
}

std::optional<TBackendEvent> TSdlBackend::WaitEvent(int TimeoutMs) {
  const Uint64 Deadline = TimeoutMs < 0 ? UINT64_MAX : SDL_GetTicks64() + static_cast<Uint64>(TimeoutMs);
  for (;;) {
    if (TakePostedQuit() || DisplayLost()) {
      TBackendEvent Quit;
      Quit.Kind = TBackendEventKind::Quit;
      Quit.Time = SDL_GetTicks64();
      return Quit;
    }
    if (FClipboard) FClipboard->Pump();
    SDL_Event E;
    while (SDL_PollEvent(&E))
      if (std::optional<TBackendEvent> Event = Translate(&E)) return Event;
    const Uint64 Now = SDL_GetTicks64();
    if (Now >= Deadline) return std::nullopt;
    const int Left = Deadline == UINT64_MAX ? -1 : static_cast<int>(std::min<Uint64>(Deadline - Now, INT_MAX));
    // Events that Xlib read while waiting for a reply are not on the socket
    // any more: take them before sleeping on it.
    if (!FWindows.empty() && SdlEventsQueued(FWindows.begin()->second)) continue;
    // Sleep until the display or the clipboard's connection has something.
    // Without the display's descriptor, wake now and then to look.
    // Besides, the descriptors the application watches (a file watch):
    // one readable ends the wait without an event.
    if (WatchedReady()) return std::nullopt;
    std::vector<pollfd> Fds(3 + WatchedDescriptors().size());
    int Count = 0;
    if (FWakeFd >= 0) Fds[Count++] = pollfd{FWakeFd, POLLIN, 0};
    const int Display = DisplayFd();
    if (Display >= 0) Fds[Count++] = pollfd{Display, POLLIN, 0};
    if (FClipboard && FClipboard->Valid()) Fds[Count++] = pollfd{FClipboard->Fd(), POLLIN, 0};
    int Slice = Display >= 0 ? Left : (Left < 0 ? 50 : std::min(Left, 50));
    // Wake in time to end the clipboard transfers that were abandoned.
    if (const int Pump = FClipboard ? FClipboard->PumpTimeout() : -1; Pump >= 0)
      Slice = Slice < 0 ? Pump : std::min(Slice, Pump);
    for (const int Fd : WatchedDescriptors()) Fds[Count++] = pollfd{Fd, POLLIN, 0};
    poll(Fds.data(), static_cast<nfds_t>(Count), Slice);
    if (FWakeFd >= 0 && (Fds[0].revents & POLLIN)) {
      std::uint64_t Wakes = 0;
      [[maybe_unused]] const ssize_t N = read(FWakeFd, &Wakes, sizeof Wakes);
    }
  }
}

std::optional<TBackendEvent> TSdlBackend::Translate(const void* Raw) {
  const SDL_Event& E = *static_cast<const SDL_Event*>(Raw);
  TBackendEvent R;
  R.Time = SDL_GetTicks64();
  // Positions in the window arrive in device pixels.
  auto Pointer = [&](Uint32 WindowId, int X, int Y) {
    R.Window = WindowId;
    R.X = FScale.FromDevice(X);
    R.Y = FScale.FromDevice(Y);
    // The place on the screen, from the window's last X pointer event: the
    // one the SDL event was made of, as its message comes just before it.
    // (A button event carries SDL's last known place in the window, which
    // is stale once the window moved under a still pointer, as in a drag.)
    // Failing that, from the window's place.
    TPoint Global;
    if (FPointerRoot.Window == WindowId) {
      Global = FScale.FromDevice(FPointerRoot.Screen);
    } else if (SDL_Window* W = Find(WindowId)) {
      SDL_GetWindowPosition(W, &Global.X, &Global.Y);
      Global = FScale.FromDevice(TPoint{Global.X + X, Global.Y + Y});
    }
    R.ScreenX = Global.X;
    R.ScreenY = Global.Y;
    R.State = ModState(SDL_GetModState()) + ButtonState(SDL_GetMouseState(nullptr, nullptr));
  };
  switch (E.type) {
    case SDL_MOUSEMOTION:
      R.Kind = TBackendEventKind::MouseMove;
      Pointer(E.motion.windowID, E.motion.x, E.motion.y);
      R.State = ModState(SDL_GetModState()) + ButtonState(E.motion.state);
      return R;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      R.Kind = E.type == SDL_MOUSEBUTTONDOWN ? TBackendEventKind::MouseDown : TBackendEventKind::MouseUp;
      Pointer(E.button.windowID, E.button.x, E.button.y);
      R.Button = PointerButton(E.button.button);
      if (R.Kind == TBackendEventKind::MouseDown)
        R.State.Include(ButtonShift(R.Button));
      else
        R.State.Exclude(ButtonShift(R.Button));
      return R;
    }
    case SDL_MOUSEWHEEL: {
      R.Kind = TBackendEventKind::MouseWheel;
      int X = 0, Y = 0;
      SDL_GetMouseState(&X, &Y);
      Pointer(E.wheel.windowID, X, Y);
      R.WheelDelta = E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -E.wheel.y : E.wheel.y;
      return R;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      R.Kind = E.type == SDL_KEYDOWN ? TBackendEventKind::KeyDown : TBackendEventKind::KeyUp;
      R.Window = E.key.windowID;
      R.Key = VirtualKey(E.key.keysym.sym);
      R.State = ModState(E.key.keysym.mod);
      if (R.Key == 0) return std::nullopt;
      return R;
    case SDL_TEXTINPUT:
      R.Kind = TBackendEventKind::TextInput;
      R.Window = E.text.windowID;
      R.Text = E.text.text;
      R.State = ModState(SDL_GetModState());
      return R;
    case SDL_QUIT:
      R.Kind = TBackendEventKind::Quit;
      return R;
    case SDL_SYSWMEVENT: {
      if (const std::uint32_t Time = WmUserTime(E.syswm.msg)) FUserTime = Time;
      unsigned long XWindow = 0;
      TPoint Screen;
      unsigned long Serial = 0;
      if (SdlPointerEvent(E.syswm.msg, XWindow, Screen)) {
        FPointerRoot = TPointerRoot{WindowOf(XWindow), Screen};
      } else if (SdlExposure(E.syswm.msg, XWindow, Serial)) {
        FExposure = TExposure{WindowOf(XWindow), Serial};
      }
      return std::nullopt;
    }
    case SDL_WINDOWEVENT:
      R.Window = E.window.windowID;
      switch (E.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          R.Kind = TBackendEventKind::Close;
          return R;
        case SDL_WINDOWEVENT_EXPOSED: {
          // An exposure the server made before it drew the window's last
          // whole present (a window just mapped, then presented) is covered.
          const std::optional<TExposure> X = std::exchange(FExposure, std::nullopt);
          const auto It = FServer.find(R.Window);
          if (X && X->Window == R.Window && It != FServer.end() && X->Serial < It->second.WholePresent)
            return std::nullopt;
          R.Kind = TBackendEventKind::Expose;
          return R;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // The X server keeps what a window shows when it shrinks, and a
          // window that grows is exposed: a new size that the window had
          // when it was last presented (the program's own resize, reported
          // by the server after the program painted) asks for nothing.
          const auto It = FServer.find(R.Window);
          if (It != FServer.end() && It->second.PresentedSize == Point(E.window.data1, E.window.data2))
            return std::nullopt;
          R.Kind = TBackendEventKind::Expose;
          return R;
        }
        case SDL_WINDOWEVENT_MOVED:
          R.Kind = TBackendEventKind::Moved;
          R.X = FScale.FromDevice(E.window.data1);
          R.Y = FScale.FromDevice(E.window.data2);
          if (auto It = FServer.find(R.Window); It != FServer.end() && It->second.Placed)
            It->second.Placed = Point(E.window.data1, E.window.data2);
          return R;
        case SDL_WINDOWEVENT_MINIMIZED:
          R.Kind = TBackendEventKind::Minimized;
          return R;
        case SDL_WINDOWEVENT_RESTORED:
          R.Kind = TBackendEventKind::Restored;
          return R;
        case SDL_WINDOWEVENT_LEAVE:
          R.Kind = TBackendEventKind::MouseLeave;
          return R;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          R.Kind = TBackendEventKind::FocusIn;
          return R;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          R.Kind = TBackendEventKind::FocusOut;
          return R;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

void TSdlBackend::SetCapture(TWindowId Window) {
  if (!DisplayLost()) SDL_CaptureMouse(Window ? SDL_TRUE : SDL_FALSE);
}

TPoint TSdlBackend::CursorPos() {
  if (DisplayLost()) return TPoint{};
  int X = 0, Y = 0;
  if (FWindows.empty() || !SdlQueryPointer(FWindows.begin()->second, X, Y)) SDL_GetGlobalMouseState(&X, &Y);
  return FScale.FromDevice(TPoint{X, Y});
}

TRect TSdlBackend::ScreenRect() {
  SDL_Rect R{0, 0, 1024, 768};
  if (!DisplayLost()) SDL_GetDisplayBounds(0, &R);
  return FScale.FromDevice(Bounds(R.x, R.y, R.w, R.h));
}

TRect TSdlBackend::WorkArea() {
  const TRect Screen = ScreenRect();
  if (FWindows.empty() || DisplayLost()) return Screen;
  return FScale.FromDevice(WmWorkArea(FWindows.begin()->second, FScale.ToDevice(Screen)));
}

void TSdlBackend::SetClipboardText(const std::string& Text) {
  if (FClipboard && FClipboard->Valid())
    FClipboard->SetText(Text);
  else
    FLocalClipboard = Text;
}

std::string TSdlBackend::ClipboardText() {
  if (FClipboard && FClipboard->Valid()) return FClipboard->Text();
  return FLocalClipboard;
}

bool TSdlBackend::PlaySoundFile(const std::string& FileName) { return FSound->PlayFile(FileName); }

bool TSdlBackend::PlaySoundData(std::span<const std::uint8_t> Wav) { return FSound->PlayData(Wav); }

void TSdlBackend::StopSound() { FSound->Stop(); }

std::uint64_t TSdlBackend::Now() { return SDL_GetTicks64(); }

void TSdlBackend::Shutdown() {
  // The clipboard's own connection may outlive SDL's (a client killed by
  // the window manager); the hand-over tries it and gives up at once when
  // it is gone too.
  if (FClipboard) FClipboard->HandOver();
}
