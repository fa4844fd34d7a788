// Internal to the graphics layer: the pixel-level access that every drawing
// routine of the canvas shares. Not part of the layer's interface.
#pragma once

#include <algorithm>

#include "vcl/graphics/Graphics.h"

// The pixel format keeps the top byte zero.
constexpr TColor PixelMask = 0x00FFFFFF;

// The colour a drawing call puts into pixels.
inline TColor PixelColor(TColor C) { return ColorToRGB(C) & PixelMask; }

// What a canvas may write to: its target bitmap, the target position of the
// canvas's (0, 0), and the writable area in target (device) coordinates, which
// is the canvas's clip moved by the origin and cut to the bitmap.
class TCanvasAccess {
public:
  explicit TCanvasAccess(const TCanvas& Canvas);

  bool Valid() const { return FBitmap != nullptr && !FDeviceClip.IsEmpty(); }
  TBitmap* Bitmap() const { return FBitmap; }
  TPoint Origin() const { return FOrigin; }
  // Writable (and readable) area in device coordinates.
  const TRect& DeviceClip() const { return FDeviceClip; }
  // The same area in canvas coordinates.
  TRect CanvasClip() const {
    TRect R = FDeviceClip;
    OffsetRect(R, -FOrigin.X, -FOrigin.Y);
    return R;
  }

  // Narrows the writable area to a rectangle in canvas coordinates.
  void Restrict(const TRect& CanvasRect) {
    TRect R = CanvasRect;
    OffsetRect(R, FOrigin.X, FOrigin.Y);
    FDeviceClip = IntersectRect(FDeviceClip, R);
  }

  // Canvas-coordinate pixel access, dropped or 0xFFFFFFFF outside.
  void Plot(int X, int Y, TColor Pixel) const;
  TColor Read(int X, int Y) const;
  // Mixes Pixel into the pixel at (X, Y) by Alpha (0 keeps it, 255 replaces it).
  void Blend(int X, int Y, TColor Pixel, unsigned Alpha) const;
  // Fills columns X1..X2 (inclusive) of row Y with one colour.
  void Span(int X1, int X2, int Y, TColor Pixel) const;
  // Fills columns X1..X2 of row Y with a brush (solid or pattern). Does
  // nothing for a clear brush.
  void BrushSpan(int X1, int X2, int Y, const TBrush& Brush) const;

private:
  TBitmap* FBitmap = nullptr;
  TPoint FOrigin;
  TRect FDeviceClip;
};

// Tells the target bitmap and the canvas that something was drawn.
void CanvasChanged(TCanvas& Canvas);

// The bitwise result of a ternary raster operation on pattern, source and
// destination pixels (all 0x00BBGGRR); the top byte of the result is zero.
TColor ApplyRop(TCopyMode Rop, TColor Pattern, TColor Source, TColor Dest);
// Whether a raster operation reads the source, or the pattern.
bool RopUsesSource(TCopyMode Rop);
bool RopUsesPattern(TCopyMode Rop);
