// A whole-number scale between the pixels that forms and controls paint and
// the device pixels of the display. Painting never sees it: a frame is
// magnified where it is presented (each pixel an N x N square), window
// places and sizes are multiplied on their way to the display, and pointer
// positions are divided on their way back.
#pragma once

#include <string_view>

#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Types.h"

// The largest scale taken.
constexpr int MaxScale = 8;

class TDisplayScale {
public:
  // Factors outside 1..MaxScale are taken as 1.
  explicit TDisplayScale(int Factor = 1) : FFactor(Factor >= 1 && Factor <= MaxScale ? Factor : 1) {}
  int Factor() const { return FFactor; }

  int ToDevice(int Value) const { return Value * FFactor; }
  TRect ToDevice(const TRect& R) const {
    return TRect{ToDevice(R.Left), ToDevice(R.Top), ToDevice(R.Right), ToDevice(R.Bottom)};
  }
  // Rounds down, so that device pixels [N * X, N * X + N) all map to X, on
  // either side of 0.
  int FromDevice(int Value) const { return Value >= 0 ? Value / FFactor : -((-Value + FFactor - 1) / FFactor); }
  TPoint FromDevice(TPoint P) const { return TPoint{FromDevice(P.X), FromDevice(P.Y)}; }
  TRect FromDevice(const TRect& R) const {
    return TRect{FromDevice(R.Left), FromDevice(R.Top), FromDevice(R.Right), FromDevice(R.Bottom)};
  }

private:
  int FFactor;
};

// Writes the pixels of Source within Area (clipped to Source) into Target
// magnified by Factor: pixel (X, Y) fills the square at (Factor X, Factor Y).
// Target must hold Source's size times Factor.
void MagnifyRect(const TBitmap& Source, const TRect& Area, int Factor, TBitmap& Target);

// A scale a user gave ("2"): 1..MaxScale, or 0 when the text is not such a
// whole number.
int ParseScale(std::string_view Text);

// The scale the desktop asks for, or 0 when it says nothing: GdkScale (the
// value of GDK_SCALE, nullptr when unset) when it is a scale, else the
// Xft.dpi setting of the X resource database's text XResources: 144 dpi and
// more gives 2, 240 and more 3, less 1.
int DesktopScale(const char* GdkScale, std::string_view XResources);
