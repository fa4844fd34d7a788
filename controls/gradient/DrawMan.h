// Bitmap drawing helpers shared by the painted controls: transparent drawing
// and two ways of tiling a bitmap over a rectangle. The canvas and the bitmap
// belong to the caller.
#pragma once

#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

// Draws Bitmap with its top-left corner at (X, Y), leaving out every pixel of
// TransparentColor. The bitmap keeps Transparent = true and the given
// TransparentColor afterwards.
void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, int X, int Y, TColor TransparentColor);

// Fills Rect with copies of Bitmap laid from Rect's top-left corner, row by
// row; the last column and row of tiles are cut to the rectangle.
void TileBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Rect);

// Fills Rect with copies of Bitmap laid on a grid anchored at the canvas
// origin: canvas pixel (x, y) shows bitmap pixel (x mod W, y mod H), so
// rectangles tiled separately join without a seam.
void TileBitmapAligned(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Rect);
