#include "controls/gradient/DrawMan.h"

#include "controls/gradient/NumMan.h"

void DrawTransparentBitmap(TCanvas* Canvas, TBitmap* Bitmap, int X, int Y, TColor TransparentColor) {
  Bitmap->SetTransparent(true);
  Bitmap->SetTransparentColor(TransparentColor);
  Canvas->Draw(X, Y, Bitmap);
}

namespace {

// The remainder in 0..M-1, also for a negative A: the grid stays anchored on
// both sides of its origin.
int FloorMod(int A, int M) {
  const int R = A % M;
  return R < 0 ? R + M : R;
}

// Covers Rect with copies of Bitmap laid on a grid through Anchor, row by row;
// the tiles at Rect's edges show the part of the bitmap that falls inside.
void TileFrom(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Rect, TPoint Anchor) {
  const int W = Bitmap->Width();
  const int H = Bitmap->Height();
  if (W == 0 || H == 0) return;
  TCanvas* Source = Bitmap->Canvas();
  int X = Rect.Left;
  int Y = Rect.Top;
  while (Y < Rect.Bottom && X < Rect.Right) {
    const int SX = FloorMod(X - Anchor.X, W);
    const int SY = FloorMod(Y - Anchor.Y, H);
    const int TileH = MinInt(Rect.Bottom - Y, H - SY);
    const int TileW = MinInt(Rect.Right - X, W - SX);
    Canvas->CopyRect(::Rect(X, Y, X + TileW, Y + TileH), Source, ::Rect(SX, SY, SX + TileW, SY + TileH));
    X += TileW;
    if (X >= Rect.Right) {
      X = Rect.Left;
      Y += TileH;
    }
  }
}

}  // namespace

void TileBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Rect) { TileFrom(Canvas, Bitmap, Rect, Rect.TopLeft()); }

void TileBitmapAligned(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Rect) {
  TileFrom(Canvas, Bitmap, Rect, TPoint{0, 0});
}
