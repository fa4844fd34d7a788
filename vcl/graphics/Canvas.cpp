// TCanvas: target, pixels, rectangle fills and bitmap copies. Shapes are in
// Shapes.cpp, text in Text.cpp.
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

// ---- Pixel access shared by the drawing routines ----

TCanvasAccess::TCanvasAccess(const TCanvas& Canvas) : FBitmap(Canvas.FTarget) {
  // Without a target there are no dimensions to clip against, so the origin and clip keep their
  // defaults.
  if (FBitmap == nullptr) return;
  const TRect Whole = Rect(0, 0, FBitmap->Width(), FBitmap->Height());
  // A canvas made for a bitmap covers it whole, with no origin shift. The size is taken now, so an
  // accessor must not be kept across a resize of the bitmap.
  if (Canvas.FOwnClip) {
    FDeviceClip = Whole;
    return;
  }
  FOrigin = Canvas.FOrigin;
  TRect Clip = Canvas.FClip;
  // The canvas clip moves into bitmap coordinates and is then cut to the bitmap. Origin (10, 5)
  // and clip (0, 0, 100, 50) give (10, 5, 110, 55), which on a 64 by 64 bitmap becomes (10, 5, 64,
  // 55).
  OffsetRect(Clip, FOrigin.X, FOrigin.Y);
  FDeviceClip = IntersectRect(Clip, Whole);
}

void TCanvasAccess::Plot(int X, int Y, TColor Pixel) const {
  const TPoint P{X + FOrigin.X, Y + FOrigin.Y};
  if (!FDeviceClip.Contains(P)) return;
  FBitmap->ScanLine(P.Y)[P.X] = Pixel & PixelMask;
}

TColor TCanvasAccess::Read(int X, int Y) const {
  const TPoint P{X + FOrigin.X, Y + FOrigin.Y};
  // This value marks a point that cannot be read; it lies outside the 24-bit RGB range, so white
  // is not mistaken for it.
  if (FBitmap == nullptr || !FDeviceClip.Contains(P)) return 0xFFFFFFFF;
  return FBitmap->ScanLine(P.Y)[P.X];
}

// Mixes each colour channel by Alpha out of 255, where 0 leaves the pixel alone and 255 or more
// replaces it.
void TCanvasAccess::Blend(int X, int Y, TColor Pixel, unsigned Alpha) const {
  if (Alpha == 0) return;
  const TPoint P{X + FOrigin.X, Y + FOrigin.Y};
  if (!FDeviceClip.Contains(P)) return;
  TColor& D = FBitmap->ScanLine(P.Y)[P.X];
  if (Alpha >= 255) {
    D = Pixel & PixelMask;
    return;
  }
  auto Mix = [&](int Shift) {
    const unsigned S = (Pixel >> Shift) & 0xFF, T = (D >> Shift) & 0xFF;
    // Adding 127 rounds to nearest: source 200 over 100 at Alpha 128 gives (25600 + 12700 + 127) /
    // 255 = 150.
    return ((S * Alpha + T * (255 - Alpha) + 127) / 255) << Shift;
  };
  D = Mix(0) | Mix(8) | Mix(16);
}

// Both X1 and X2 are drawn, unlike the exclusive right side of a rectangle; hence the - 1 on the
// clip. With a clip from 0 to 10, a span from -3 to 20 fills 0 to 9.
void TCanvasAccess::Span(int X1, int X2, int Y, TColor Pixel) const {
  const int DY = Y + FOrigin.Y;
  if (FBitmap == nullptr || DY < FDeviceClip.Top || DY >= FDeviceClip.Bottom) return;
  const int L = std::max(X1 + FOrigin.X, FDeviceClip.Left);
  const int R = std::min(X2 + FOrigin.X, FDeviceClip.Right - 1);
  if (L > R) return;
  std::fill(FBitmap->ScanLine(DY) + L, FBitmap->ScanLine(DY) + R + 1, Pixel & PixelMask);
}

void TCanvasAccess::BrushSpan(int X1, int X2, int Y, const TBrush& Brush) const {
  if (Brush.Style() == bsClear) return;
  const TBitmap* Pattern = Brush.Bitmap();
  // An empty pattern falls back to the plain colour, which also keeps the remainders below from
  // dividing by zero.
  if (Pattern == nullptr || Pattern->Empty()) {
    Span(X1, X2, Y, PixelColor(Brush.Color()));
    return;
  }
  const int DY = Y + FOrigin.Y;
  if (FBitmap == nullptr || DY < FDeviceClip.Top || DY >= FDeviceClip.Bottom) return;
  const int L = std::max(X1 + FOrigin.X, FDeviceClip.Left);
  const int R = std::min(X2 + FOrigin.X, FDeviceClip.Right - 1);
  const int PW = Pattern->Width();
  const int PH = Pattern->Height();
  // The pattern repeats from the target bitmap's origin, so that neighbouring
  // fills join without a seam.
  const TColor* PatternRow = Pattern->ScanLine((DY % PH + PH) % PH);
  TColor* Row = FBitmap->ScanLine(DY);
  for (int X = L; X <= R; ++X) Row[X] = PatternRow[(X % PW + PW) % PW] & PixelMask;
}

// Drawing methods call this once after their last pixel, so the bitmap and then the canvas
// listeners are told about a finished operation.
void CanvasChanged(TCanvas& Canvas) {
  if (Canvas.Target() != nullptr) Canvas.Target()->Changed();
  Canvas.OnChange(&Canvas);
}

// ---- TCanvas ----

TCanvas::TCanvas() = default;

TCanvas::TCanvas(TBitmap* Target) : FTarget(Target), FOwnClip(true) {}

TRect TCanvas::ClipRect() const {
  // The size is asked for afresh, so the clip follows a resized bitmap.
  if (FOwnClip) return FTarget ? Rect(0, 0, FTarget->Width(), FTarget->Height()) : TRect{};
  return FClip;
}

TCanvas::~TCanvas() = default;

// Origin is the bitmap position of canvas point (0, 0), and Clip is in canvas coordinates. The
// canvas does not own the target.
void TCanvas::SetTarget(TBitmap* Target, TPoint Origin, const TRect& Clip) {
  FTarget = Target;
  FOrigin = Origin;
  FClip = Clip;
  FOwnClip = false;
}

TColor TCanvas::GetPixel(int X, int Y) const { return TCanvasAccess(*this).Read(X, Y); }

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  TCanvasAccess(*this).Plot(X, Y, PixelColor(Color));
  CanvasChanged(*this);
}

void TCanvas::FillRect(const TRect& R) {
  const TCanvasAccess A(*this);
  if (!A.Valid() || FBrush.Style() == bsClear) return;
  // Clipping first spares the loop from walking rows that cannot be seen.
  const TRect Area = IntersectRect(R, A.CanvasClip());
  for (int Y = Area.Top; Y < Area.Bottom; ++Y) A.BrushSpan(Area.Left, Area.Right - 1, Y, FBrush);
  CanvasChanged(*this);
}

// Draws a border one pixel wide with the brush, not the pen. For (0, 0, 4, 3) that is rows 0 and 2
// in full, then columns 0 and 3 of row 1.
void TCanvas::FrameRect(const TRect& R) {
  const TCanvasAccess A(*this);
  if (!A.Valid() || FBrush.Style() == bsClear || R.IsEmpty()) return;
  A.BrushSpan(R.Left, R.Right - 1, R.Top, FBrush);
  A.BrushSpan(R.Left, R.Right - 1, R.Bottom - 1, FBrush);
  for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
    A.BrushSpan(R.Left, R.Left, Y, FBrush);
    A.BrushSpan(R.Right - 1, R.Right - 1, Y, FBrush);
  }
  CanvasChanged(*this);
}

namespace {

// Copies Graphic's pixels scaled into Dest (canvas coordinates) under a raster
// operation, leaving pixels of the graphic's transparent colour out when it is
// transparent.
void DrawScaled(TCanvas& Canvas, const TRect& Dest, const TBitmap& Graphic, TCopyMode Rop) {
  const TCanvasAccess A(Canvas);
  if (!A.Valid() || Graphic.Empty() || Dest.IsEmpty()) return;
  const TRect Area = IntersectRect(Dest, A.CanvasClip());
  if (Area.IsEmpty()) return;
  // Drawing a bitmap onto itself reads the original pixels.
  std::unique_ptr<TBitmap> Copy;
  const TBitmap* Src = &Graphic;
  if (Src == A.Bitmap()) {
    Copy = std::make_unique<TBitmap>();
    Copy->Assign(Src);
    Src = Copy.get();
  }
  const bool Transparent = Graphic.Transparent();
  const TColor Key = Transparent ? PixelColor(Graphic.TransparentColor()) : 0;
  const long long W = Dest.Width(), H = Dest.Height();
  const long long SW = Src->Width(), SH = Src->Height();
  // A clear brush counts as 0 in the raster operation.
  TColor Pattern = Canvas.Brush()->Style() == bsClear ? 0 : PixelColor(Canvas.Brush()->Color());
  for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
    // Samples at the centre of each destination pixel. Stretching 2 rows to 4 picks 0, 0, 1, 1;
    // shrinking 4 to 2 picks 1 and 3. As Y stays inside Dest, the result stays below SH.
    const int SY = static_cast<int>(((Y - Dest.Top) * 2LL + 1) * SH / (2 * H));
    const TColor* Row = Src->ScanLine(SY);
    for (int X = Area.Left; X < Area.Right; ++X) {
      const int SX = static_cast<int>(((X - Dest.Left) * 2LL + 1) * SW / (2 * W));
      const TColor S = Row[SX];
      // The key is compared with the source pixel before the raster operation changes anything.
      if (Transparent && S == Key) continue;
      A.Plot(X, Y, Rop == SRCCOPY ? S : ApplyRop(Rop, Pattern, S, A.Read(X, Y)));
    }
  }
  CanvasChanged(Canvas);
}

}  // namespace

void TCanvas::Draw(int X, int Y, const TBitmap* Graphic) {
  if (Graphic == nullptr) return;
  // The destination has the graphic's own size, so the scaling maps pixels one to one.
  DrawScaled(*this, Bounds(X, Y, Graphic->Width(), Graphic->Height()), *Graphic, FCopyMode);
}

void TCanvas::StretchDraw(const TRect& R, const TBitmap* Graphic) {
  if (Graphic == nullptr) return;
  DrawScaled(*this, R, *Graphic, FCopyMode);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src) {
  StretchBlt(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source, Src.Left, Src.Top, Src.Width(),
             Src.Height(), FCopyMode);
}
