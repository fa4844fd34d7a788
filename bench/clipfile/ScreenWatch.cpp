/*
 * Opens its own X connection, kept until destruction, and compares root-window pixels with
 * expected colours one by one, stopping at the first mismatch; the size and pixel calls use the
 * connection unchecked, so they need Valid() to be true.
 */
#include "ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct TScreenWatch::TImpl {
  Display* D = nullptr;
};

TScreenWatch::TScreenWatch() : FImpl(std::make_unique<TImpl>()) { FImpl->D = XOpenDisplay(nullptr); }

TScreenWatch::~TScreenWatch() {
  if (FImpl->D) XCloseDisplay(FImpl->D);
}

bool TScreenWatch::Valid() const { return FImpl->D != nullptr; }
int TScreenWatch::Width() const { return DisplayWidth(FImpl->D, DefaultScreen(FImpl->D)); }
int TScreenWatch::Height() const { return DisplayHeight(FImpl->D, DefaultScreen(FImpl->D)); }

bool TScreenWatch::Shows(int Left, int Top, const std::vector<TScreenPoint>& Points) const {
  for (const TScreenPoint& P : Points) {
    XImage* Image = XGetImage(FImpl->D, DefaultRootWindow(FImpl->D), Left + P.X, Top + P.Y, 1, 1, AllPlanes, ZPixmap);
    if (!Image) return false;
    // Keeps the low 24 bits, so nothing above RRGGBB affects the comparison.
    const unsigned long Pixel = XGetPixel(Image, 0, 0) & 0xFFFFFF;
    XDestroyImage(Image);
    if (Pixel != P.Pixel) return false;
  }
  return true;
}
