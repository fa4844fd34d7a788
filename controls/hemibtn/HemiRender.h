// The face rendering of the hemisphere button: from the button's look to its
// released, pressed and mask images, pixel by pixel.
//
// The routines are free of any control so that the pixel work can be run and
// checked on its own; THemisphereButton::RebuildImages fills a look from its
// properties and calls RenderHemisphere.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/controls/Controls.h"
#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

// A bevel ring of the button: none, sloping inward, or sloping outward.
enum THemisphereBevel : std::uint8_t { hbNone = 0, hbLowered = 1, hbRaised = 2 };

const TIdentMap& HemisphereBevelIdents();

// The light comes from the upper left front along (-1, -1, 1) scaled by this
// factor in each component. It is kept at these ten decimals, not the exact
// 1/sqrt(3), because the stored images were computed with it.
constexpr long double LightK = 0.5773502692L;
// 1/pi, for the angle-to-cell mapping of a wrapped glyph.
constexpr long double InvPi = 0.31830988618379067L;

// Everything that shapes the three images.
struct THemisphereLook {
  int Width = 0;
  int Height = 0;
  int FaceR = 128;
  int FaceG = 128;
  int FaceB = 128;
  bool FaceShaded = true;
  bool FaceTransparent = false;
  double AttenControl = 1.0;
  THemisphereBevel BevelOuter = hbLowered;
  THemisphereBevel BevelInner = hbNone;
  int BevelWidth = 2;
  TBorderStyle BorderStyle = bsNone;
  TColor BorderColor = clGray;
  std::string Caption;
  const TFont* Font = nullptr;  // the caption's font; nullptr draws with the canvas's default font
  // The glyph strip, used only while GlyphValid.
  const TBitmap* Glyph = nullptr;
  bool GlyphValid = false;
  int NumGlyphs = 1;
  int GlyphIndex = 1;
  bool GlyphShaded = true;
  bool GlyphMapped = false;
  bool GlyphTransparent = true;
};

// Each of red, green and blue c becomes c + Round(c * S), clamped to 0..255.
TColor ShadeColor(TColor Colour, double S);

// The gray (0..255) of a ring pixel whose slope faces the direction (P1, P2, P3).
int RingGray(double P1, double P2, double P3);

// Recomputes ImageOut (released), ImageIn (pressed) and ImageMask (black
// where the button is opaque) for a Look.Width by Look.Height button. Returns
// false and leaves the images alone when the width or height is below 2.
// Every work image is freed on every path, exceptions included.
bool RenderHemisphere(const THemisphereLook& Look, TBitmap& ImageOut, TBitmap& ImageIn, TBitmap& ImageMask);

// Draws one gray ring into Image: a quarter ellipse inscribed in (Left, Top,
// Right, Bottom) traced by the midpoint method, stamped with squares of
// shaded pixels at every traced point and mirrored into the four quarters.
void DrawBevelRing(TBitmap& Image, int Left, int Top, int Right, int Bottom, int BevelWidth, bool Raised);
