// A probe of the X11 backend's scale on a real X server:
//   scale_probe DPI [SCALE]
// sets the desktop's Xft.dpi to DPI (the RESOURCE_MANAGER property of the
// root window, as xrdb does), opens the backend with SCALE (default 0: the
// desktop's), shows a 100 x 120 frame of distinct colours in a window at
// (100, 100) and reads the window back from the X server; then covers the
// window with one of another client's, takes that away, and reads the window
// back again once the exposure is answered (the frame presented anew, as a
// form does). It prints the scale taken and "ok" when the window is
// 100N x 120N at (100N, 100N) and shows every pixel as an N x N square, both
// times; else what differs, and exits 1. At scale 3 the frame goes to the
// server in several bands of rows.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// The backend's header before Xlib's, whose macros (Expose, ...) would clash
// with it.
// clang-format off
#include "vcl/backend/x11/X11Backend.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#undef Expose  // Xlib's event number, not TBackendEventKind's

namespace {

constexpr int W = 100, H = 120;

TColor Pattern(int X, int Y) {
  return RGB(static_cast<std::uint8_t>(30 * X + 5), static_cast<std::uint8_t>(50 * Y), 200);
}

// What differs from the expected window, or "" when nothing does.
std::string Check(Display* D, int N) {
  // The window, found by its title.
  Window Root, Parent, *Children = nullptr;
  unsigned Count = 0;
  XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Children, &Count);
  Window Found = 0;
  for (unsigned I = 0; I < Count && !Found; ++I) {
    char* Name = nullptr;
    if (XFetchName(D, Children[I], &Name) && Name) {
      if (std::string(Name) == "ScaleProbe") Found = Children[I];
      XFree(Name);
    }
  }
  if (Children) XFree(Children);
  if (!Found) return "no window titled ScaleProbe";
  XWindowAttributes A;
  XGetWindowAttributes(D, Found, &A);
  if (A.x != 100 * N || A.y != 100 * N || A.width != W * N || A.height != H * N)
    return "window at " + std::to_string(A.x) + "," + std::to_string(A.y) + " size " + std::to_string(A.width) + "x" +
           std::to_string(A.height);
  XImage* Image = XGetImage(D, Found, 0, 0, W * N, H * N, AllPlanes, ZPixmap);
  if (!Image) return "cannot read the window";
  std::string Result;
  for (int Y = 0; Y < H * N && Result.empty(); ++Y)
    for (int X = 0; X < W * N && Result.empty(); ++X) {
      const unsigned long Got = XGetPixel(Image, X, Y) & 0xFFFFFF;
      const TColor C = Pattern(X / N, Y / N);
      const unsigned long Want = (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
      if (Got != Want) {
        char Text[80];
        std::snprintf(Text, sizeof Text, "device pixel %d,%d is %06lx, not %06lx", X, Y, Got, Want);
        Result = Text;
      }
    }
  XDestroyImage(Image);
  return Result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: scale_probe DPI [SCALE]\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "scale_probe: no display\n");
    return 1;
  }
  const std::string Resources = std::string("Xft.dpi:\t") + argv[1] + "\n";
  XChangeProperty(D, DefaultRootWindow(D), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Resources.data()), static_cast<int>(Resources.size()));
  XSync(D, False);
  std::string Result = "not run";
  try {
    TX11Backend B(argc == 3 ? std::atoi(argv[2]) : 0);
    const int N = B.Scale();
    std::printf("scale %d\n", N);
    TWindowParams P;
    P.Bounds = Bounds(100, 100, W, H);
    P.Flags = TWindowFlags{wfBorderless};
    P.Title = "ScaleProbe";
    const TWindowId Id = B.CreateWindow(P);
    TBitmap Frame(W, H);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) Frame.SetPixel(X, Y, Pattern(X, Y));
    B.ShowWindow(Id);
    // Present until the window is on the screen and shows the frame (up to
    // 10 s): the X server maps it at its own pace.
    for (int Try = 0; Try < 200 && !Result.empty(); ++Try) {
      B.Present(Id, Frame, Rect(0, 0, W, H));
      while (B.WaitEvent(50)) {
      }
      Result = Check(D, N);
    }
    // Another client's window over it, then gone: the backend asks for the
    // frame again where it was covered (up to 10 s).
    if (Result.empty()) {
      const Window Cover = XCreateSimpleWindow(D, DefaultRootWindow(D), 100 * N, 100 * N, W * N, H * N, 0, 0, 0);
      XSetWindowAttributes A{};
      A.override_redirect = True;
      XChangeWindowAttributes(D, Cover, CWOverrideRedirect, &A);
      XMapRaised(D, Cover);
      XSync(D, False);
      while (B.WaitEvent(100)) {
      }
      XDestroyWindow(D, Cover);
      XSync(D, False);
      Result = "the covered window was not presented again";
      for (int Try = 0; Try < 100 && !Result.empty(); ++Try) {
        while (const std::optional<TBackendEvent> E = B.WaitEvent(100))
          if (E->Kind == TBackendEventKind::Expose) B.Present(Id, Frame, Rect(0, 0, W, H));
        Result = Check(D, N);
        if (!Result.empty()) Result = "after an exposure: " + Result;
      }
    }
  } catch (const std::exception& E) {
    Result = E.what();
  }
  XDeleteProperty(D, DefaultRootWindow(D), XA_RESOURCE_MANAGER);
  XCloseDisplay(D);
  std::printf("%s\n", Result.empty() ? "ok" : Result.c_str());
  return Result.empty() ? 0 : 1;
}
