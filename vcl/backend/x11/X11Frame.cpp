#include "vcl/backend/x11/X11Frame.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>

TX11PixelFormat::TX11PixelFormat(const Visual* V, TAllocFn Alloc) : FAlloc(std::move(Alloc)) {
  FTrue = V && (V->c_class == TrueColor || V->c_class == DirectColor);
  if (!FTrue) return;
  const unsigned long Masks[3] = {V->red_mask, V->green_mask, V->blue_mask};
  for (int I = 0; I < 3; ++I) {
    FMask[I] = Masks[I];
    FShift[I] = Masks[I] ? std::countr_zero(Masks[I]) : 0;
    FBits[I] = std::popcount(Masks[I]);
  }
  FXrgb = Masks[0] == 0xFF0000 && Masks[1] == 0xFF00 && Masks[2] == 0xFF;
}

unsigned long TX11PixelFormat::Pixel(TColor C) {
  const unsigned Channel[3] = {static_cast<unsigned>(GetRValue(C)), static_cast<unsigned>(GetGValue(C)),
                               static_cast<unsigned>(GetBValue(C))};
  if (FTrue) {
    // Each channel keeps its most significant bits, as many as its mask has.
    unsigned long P = 0;
    for (int I = 0; I < 3; ++I) {
      const unsigned long V =
          FBits[I] >= 8 ? static_cast<unsigned long>(Channel[I]) << (FBits[I] - 8) : Channel[I] >> (8 - FBits[I]);
      P |= (V << FShift[I]) & FMask[I];
    }
    return P;
  }
  const TColor Key = C & 0xFFFFFF;
  if (auto It = FAllocated.find(Key); It != FAllocated.end()) return It->second;
  const unsigned long P = FAlloc ? FAlloc(Key) : 0;
  FAllocated.emplace(Key, P);
  return P;
}

TX11Screen::TX11Screen(Display* Dpy, std::function<bool(unsigned long)> Errors)
    : D(Dpy), Number(DefaultScreen(Dpy)), V(DefaultVisual(Dpy, DefaultScreen(Dpy))),
      Depth(DefaultDepth(Dpy, DefaultScreen(Dpy))), Gc(XCreateGC(Dpy, RootWindow(Dpy, DefaultScreen(Dpy)), 0, nullptr)),
      Format(DefaultVisual(Dpy, DefaultScreen(Dpy)),
             [Dpy](TColor C) {
               XColor X{};
               X.red = static_cast<unsigned short>(GetRValue(C) * 257);
               X.green = static_cast<unsigned short>(GetGValue(C) * 257);
               X.blue = static_cast<unsigned short>(GetBValue(C) * 257);
               X.flags = DoRed | DoGreen | DoBlue;
               return XAllocColor(Dpy, DefaultColormap(Dpy, DefaultScreen(Dpy)), &X)
                          ? X.pixel
                          : BlackPixel(Dpy, DefaultScreen(Dpy));
             }),
      ErrorsSince(std::move(Errors)) {
  // Shared memory only with a server on this machine that offers it; the
  // first attach tells for sure.
  const char* Off = std::getenv("PELLOX_NO_SHM");
  if (!(Off && *Off) && XShmQueryExtension(D)) {
    ShmUsable = true;
    Completion = XShmGetEventBase(D) + ShmCompletion;
  }
}

TX11Screen::~TX11Screen() {
  if (Gc) XFreeGC(D, Gc);
}

TX11Frame::~TX11Frame() { Release(); }

void TX11Frame::Release() {
  if (!FImage) return;
  if (FShm.shmaddr) {
    // The server may still read the segment: it lets go of it in turn, after
    // the puts before, and the segment goes with the last user.
    XShmDetach(FS.D, &FShm);
    FImage->data = nullptr;
    XDestroyImage(FImage);
    shmdt(FShm.shmaddr);
    FShm = XShmSegmentInfo{};
  } else {
    XDestroyImage(FImage);  // frees the pixels too
  }
  FImage = nullptr;
  FPending = false;
  FWholeSerial = 0;
}

bool TX11Frame::Reserve(int Width, int Height) {
  if (FImage && FImage->width >= Width && FImage->height >= Height) return true;
  // Grown to the larger of each side, so that a window that shrinks and
  // grows again (rolled up and down) keeps its band.
  if (FImage) {
    Width = std::max(Width, FImage->width);
    Height = std::max(Height, FImage->height);
  }
  Release();
  if (FS.ShmUsable) {
    XImage* I = XShmCreateImage(FS.D, FS.V, static_cast<unsigned>(FS.Depth), ZPixmap, nullptr, &FShm,
                                static_cast<unsigned>(Width), static_cast<unsigned>(Height));
    if (I) {
      FShm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(I->bytes_per_line) * I->height, IPC_CREAT | 0600);
      void* Address = FShm.shmid >= 0 ? shmat(FShm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (Address != reinterpret_cast<void*>(-1)) {
        FShm.shmaddr = I->data = static_cast<char*>(Address);
        FShm.readOnly = False;
        const unsigned long Serial = NextRequest(FS.D);
        FS.Attaching = true;
        XShmAttach(FS.D, &FShm);
        XSync(FS.D, False);
        FS.Attaching = false;
        // Removed now: it goes when both sides have let go, also if we crash.
        shmctl(FShm.shmid, IPC_RMID, nullptr);
        if (!FS.ErrorsSince(Serial)) {
          FImage = I;
          return true;
        }
        shmdt(FShm.shmaddr);
      } else if (FShm.shmid >= 0) {
        shmctl(FShm.shmid, IPC_RMID, nullptr);
      }
      I->data = nullptr;
      XDestroyImage(I);
      FShm = XShmSegmentInfo{};
    }
    // A server that cannot reach our memory (on another machine): plain
    // requests from now on.
    FS.ShmUsable = false;
  }
  XImage* I = XCreateImage(FS.D, FS.V, static_cast<unsigned>(FS.Depth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(Width), static_cast<unsigned>(Height), 32, 0);
  if (!I) return false;
  I->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(I->bytes_per_line) * I->height, 1));
  if (!I->data) {
    XDestroyImage(I);
    return false;
  }
  FImage = I;
  return true;
}

void TX11Frame::AwaitCompletion(Window W) {
  using TClock = std::chrono::steady_clock;
  const TClock::time_point Deadline = TClock::now() + std::chrono::milliseconds(100);
  while (FPending) {
    XEvent E;
    if (XCheckTypedWindowEvent(FS.D, W, FS.Completion, &E)) break;
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    // A window destroyed meanwhile gets no completion: the wait ends.
    if (Left <= 0) break;
    XFlush(FS.D);
    pollfd P{ConnectionNumber(FS.D), POLLIN, 0};
    if (poll(&P, 1, static_cast<int>(Left)) > 0) XEventsQueued(FS.D, QueuedAfterReading);
  }
  FPending = false;
}

void TX11Frame::Present(Window W, const TBitmap& Frame, const TRect& Dirty, int N) {
  if (Frame.Empty() || N < 1) return;
  const TRect R = IntersectRect(Dirty, Rect(0, 0, Frame.Width(), Frame.Height()));
  if (R.IsEmpty()) return;
  // Whole frame rows of the window's width, as many as BandBytes holds (one
  // at least), also for a smaller change: the band is made once.
  const int Width = Frame.Width() * N;
  const int RowBytes = Width * 4 * N;
  const int Rows = std::clamp(BandBytes / RowBytes, 1, Frame.Height());
  if (!Reserve(Width, Rows * N)) return;
  const int Bpp = FImage->bits_per_pixel;
  const bool Fast = FS.Format.Xrgb() && Bpp == 32 && FImage->byte_order == LSBFirst;
  if (R == Rect(0, 0, Frame.Width(), Frame.Height())) FWholeSerial = NextRequest(FS.D);
  for (int Top = R.Top; Top < R.Bottom; Top += Rows) {
    const int Bottom = std::min(Top + Rows, R.Bottom);
    AwaitCompletion(W);
    for (int Y = Top; Y < Bottom; ++Y) {
      const TColor* Src = Frame.ScanLine(Y);
      char* Row = FImage->data + static_cast<std::ptrdiff_t>(Y - Top) * N * FImage->bytes_per_line;
      if (Fast) {
        // 0x00BBGGRR to 0x00RRGGBB: red and blue swap.
        auto* Dst = reinterpret_cast<std::uint32_t*>(Row);
        for (int X = R.Left; X < R.Right; ++X) {
          const TColor C = Src[X];
          std::fill_n(Dst + X * N, N, ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF));
        }
        // The squares' other rows repeat the first.
        const std::size_t Offset = static_cast<std::size_t>(R.Left) * N * 4;
        const std::size_t Bytes = static_cast<std::size_t>(R.Width()) * N * 4;
        for (int K = 1; K < N; ++K) std::memcpy(Row + K * FImage->bytes_per_line + Offset, Row + Offset, Bytes);
      } else {
        for (int X = R.Left; X < R.Right; ++X) {
          const unsigned long P = FS.Format.Pixel(Src[X]);
          for (int KY = 0; KY < N; ++KY)
            for (int KX = 0; KX < N; ++KX) XPutPixel(FImage, X * N + KX, (Y - Top) * N + KY, P);
        }
      }
    }
    const unsigned Wide = static_cast<unsigned>(R.Width() * N), High = static_cast<unsigned>((Bottom - Top) * N);
    if (FShm.shmaddr) {
      XShmPutImage(FS.D, W, FS.Gc, FImage, R.Left * N, 0, R.Left * N, Top * N, Wide, High, True);
      FPending = true;
    } else {
      // Xlib copies the pixels into the request: the band is free again.
      XPutImage(FS.D, W, FS.Gc, FImage, R.Left * N, 0, R.Left * N, Top * N, Wide, High);
    }
  }
  XFlush(FS.D);
}
