// Stateless drawing routines of the bevel buttons: integer and rectangle
// helpers, colour-keyed bitmap copies, the four-tone grey-out of a glyph, the
// drop-down mark, the screen's colour depth and the two-pixel system bevel.
#pragma once

#include <cstdint>

#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

int IntMax(int A, int B);
int IntMin(int A, int B);
int RectWidth(const TRect& R);
int RectHeight(const TRect& R);

// Copies the part SrcRect of Bitmap onto DC at (X, Y), scaled to W x H, leaving
// out every pixel of TransparentColor (a plain RGB value) so that the
// destination shows through. An empty part means the whole bitmap; W or H of 0
// means the part's own size. The destination is written once and Bitmap is not
// changed.
void TransparentBlit(TCanvas* DC, const TBitmap* Bitmap, int X, int Y, int W, int H, const TRect& SrcRect,
                     TColor TransparentColor);

// Draws the part SrcRect of Bitmap (the whole bitmap when SrcRect is empty) at
// (X, Y), scaled to W x H when both are non-zero. With TransparentColor clNone
// the part is copied as it is; otherwise pixels of that colour are left out.
void DrawBitmapRect(TCanvas* Canvas, int X, int Y, int W, int H, const TRect& SrcRect, TBitmap* Bitmap,
                    TColor TransparentColor);
// The whole bitmap at its own size at (X, Y), leaving out TransparentColor.
void DrawBitmapTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, TColor TransparentColor);

// Reduces a bitmap of at most 10000 pixels to white, LightColor, ShadowColor
// and black by the brightness of each pixel; pixels of the colour at (0, 0)
// keep their colour. Larger bitmaps are left alone.
void GrayOutBitmap(TBitmap* Bitmap, TColor LightColor, TColor ShadowColor);

// A small triangle pointing down, 4 pixels wide and 3 high, its base on row Y,
// in the canvas font's colour.
void DrawDropDownMark(TCanvas* Canvas, int X, int Y);

// Colour bits per pixel of the screen (low 8 bits of bits x planes), as the
// backend in use reports them.
std::uint8_t ScreenColorBits();

// The two-pixel bevel of a non-flat button around Rect, raised or sunken, in
// the system 3-D colours.
void DrawButtonBevel(TCanvas* Canvas, const TRect& Rect, bool Sunken);
