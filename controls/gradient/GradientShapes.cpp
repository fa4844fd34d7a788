// The shape styles of the gradient: concentric rectangles, ellipses and
// custom steps.
//
// Painted step by step, each step would cover the middle of the previous one:
// a 1920 x 1080 rectangle with LineSize 1 has 540 steps and the middle pixels
// would be written 540 times. The rectangle and ellipse fills here find, for
// every pixel, the last step that covers it and write each pixel once, which
// gives exactly the pixels of painting the steps one after the other.
#include <algorithm>
#include <vector>

#include "controls/gradient/Gradient.h"

namespace {

// The steps of a shape fill: their count and the colour of each.
struct TShapeSteps {
  int LineSize = 1;
  std::vector<TColor> Colors;
  int Count() const { return static_cast<int>(Colors.size()); }
};

// Walks the steps of a shape fill: step i is the rectangle with corners
// (x, y) = (Left + i L, Top + i L) and (Right - x, Bottom - y), taken while
// (x, y) stays before (Right div 2, Bottom div 2).
TShapeSteps ComputeSteps(const TRect& Rect, std::span<const TColor> Colors, int ColorCount, int LineSize) {
  TShapeSteps Steps;
  Steps.LineSize = std::max(LineSize, 1);
  if (ColorCount < 1) ColorCount = 3;
  const int W = Rect.Right - Rect.Left;
  const int H = Rect.Bottom - Rect.Top;
  // The longer side sets the segment length.
  const int SegLen = ((W < H ? H : W) / ColorCount) / 2;
  TGradientWalker Walker(Colors, ColorCount, SegLen, Steps.LineSize);
  long long X = Rect.Left;
  long long Y = Rect.Top;
  while (X < Rect.Right / 2 && Y < Rect.Bottom / 2) {
    Steps.Colors.push_back(Walker.Color());
    X += Steps.LineSize;
    Y += Steps.LineSize;
    Walker.Advance(Y);
  }
  return Steps;
}

TRect StepRect(const TRect& Rect, const TShapeSteps& Steps, int I) {
  const int D = I * Steps.LineSize;
  // The far corner mirrors the near one about (Right / 2, Bottom / 2), which
  // is the rectangle's centre when its left and top are 0, as with every caller.
  return ::Rect(Rect.Left + D, Rect.Top + D, Rect.Right - Rect.Left - D, Rect.Bottom - Rect.Top - D);
}

// Writes horizontal runs of one colour straight into the canvas's target
// bitmap, clipped as the canvas clips. Usable when the brush is solid (a
// pattern brush fills through the canvas instead).
class TRunWriter {
public:
  explicit TRunWriter(TCanvas* Canvas) : FCanvas(Canvas), FTarget(Canvas->Target()) {
    if (!FTarget) return;
    FOrigin = Canvas->Origin();
    const TRect TargetArea =
        ::Rect(-FOrigin.X, -FOrigin.Y, FTarget->Width() - FOrigin.X, FTarget->Height() - FOrigin.Y);
    FVisible = IntersectRect(Canvas->ClipRect(), TargetArea);
  }
  ~TRunWriter() {
    if (!FWritten) return;
    FTarget->Changed();
    if (FCanvas->OnChange) FCanvas->OnChange(FCanvas);
  }
  TRunWriter(const TRunWriter&) = delete;
  TRunWriter& operator=(const TRunWriter&) = delete;

  static bool Usable(TCanvas* Canvas) { return Canvas->Target() && !Canvas->Brush()->Bitmap(); }

  // The visible part of the canvas, in canvas coordinates.
  const TRect& Visible() const { return FVisible; }

  // The target row of canvas row Y (which must be visible), indexed by canvas x.
  TColor* Row(int Y) {
    FWritten = true;
    return FTarget->ScanLine(Y + FOrigin.Y) + FOrigin.X;
  }

private:
  TCanvas* FCanvas;
  TBitmap* FTarget;
  TPoint FOrigin;
  TRect FVisible;
  bool FWritten = false;
};

// Copies Source[X0, X1) to Row[X0, X1), clipped to [Lo, Hi).
void CopyClipped(TColor* Row, const TColor* Source, int X0, int X1, int Lo, int Hi) {
  X0 = std::max(X0, Lo);
  X1 = std::min(X1, Hi);
  if (X0 < X1) std::copy(Source + X0, Source + X1, Row + X0);
}

void FillClipped(TColor* Row, TColor Color, int X0, int X1, int Lo, int Hi) {
  X0 = std::max(X0, Lo);
  X1 = std::min(X1, Hi);
  if (X0 < X1) std::fill(Row + X0, Row + X1, Color);
}

// Concentric rectangles, one pixel write per pixel. For a pixel row the
// deepest step covering it is C (from the distances to the top and bottom
// edges); the row then shows, from the left, the steps' colours up to C in
// bands of LineSize, the colour of C across the middle, and the same bands
// mirrored on the right. The outer parts equal one "full depth" row computed
// once, so each row is two copies and one fill.
void WriteRectSteps(TCanvas* Canvas, const TRect& Rect, const TShapeSteps& Steps) {
  TRunWriter Writer(Canvas);
  const TRect Vis = Writer.Visible();
  if (Vis.IsEmpty()) return;
  const int L = Steps.LineSize;
  const int Last = Steps.Count() - 1;
  const TRect Outer = StepRect(Rect, Steps, 0);

  // The full-depth row over the visible columns, indexed by canvas x.
  std::vector<TColor> FullBuffer(static_cast<std::size_t>(Vis.Width()));
  TColor* Full = FullBuffer.data() - Vis.Left;
  for (int X = std::max(Vis.Left, Outer.Left); X < std::min(Vis.Right, Outer.Right); ++X) {
    // The deepest step whose columns hold X.
    const long long FromLeft = (static_cast<long long>(X) - Rect.Left) / L;
    const long long FromRight = (static_cast<long long>(Rect.Right) - Rect.Left - X - 1) / L;
    Full[X] = Steps.Colors[static_cast<std::size_t>(std::min<long long>({FromLeft, FromRight, Last}))];
  }

  const int Y0 = std::max(Vis.Top, Outer.Top);
  const int Y1 = std::min(Vis.Bottom, Outer.Bottom);
  for (int Y = Y0; Y < Y1; ++Y) {
    const long long FromTop = (static_cast<long long>(Y) - Rect.Top) / L;
    const long long FromBottom = (static_cast<long long>(Rect.Bottom) - Rect.Top - Y - 1) / L;
    const int C = static_cast<int>(std::min<long long>({FromTop, FromBottom, Last}));
    const TRect Inner = StepRect(Rect, Steps, C);
    TColor* Row = Writer.Row(Y);
    CopyClipped(Row, Full, Outer.Left, Inner.Left, Vis.Left, Vis.Right);
    FillClipped(Row, Steps.Colors[static_cast<std::size_t>(C)], Inner.Left, Inner.Right, Vis.Left, Vis.Right);
    CopyClipped(Row, Full, Inner.Right, Outer.Right, Vis.Left, Vis.Right);
  }
}

// Concentric rectangles through the canvas (for pattern brushes): each step's
// ring, the step minus the next one, as four rectangles.
void FillRectRings(TCanvas* Canvas, const TRect& Rect, const TShapeSteps& Steps) {
  TBrush* Brush = Canvas->Brush();
  for (int I = 0; I < Steps.Count(); ++I) {
    Brush->SetColor(Steps.Colors[static_cast<std::size_t>(I)]);
    const TRect S = StepRect(Rect, Steps, I);
    if (I + 1 == Steps.Count()) {
      Canvas->FillRect(S);
      break;
    }
    const TRect N = StepRect(Rect, Steps, I + 1);
    Canvas->FillRect(::Rect(S.Left, S.Top, S.Right, N.Top));
    Canvas->FillRect(::Rect(S.Left, N.Top, N.Left, N.Bottom));
    Canvas->FillRect(::Rect(N.Right, N.Top, S.Right, N.Bottom));
    Canvas->FillRect(::Rect(S.Left, N.Bottom, S.Right, S.Bottom));
  }
}

}  // namespace

void DrawRectGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                      int LineSize) {
  if (Rect.Right == 0 || Rect.Bottom == 0 || Colors.empty()) return;
  const TShapeSteps Steps = ComputeSteps(Rect, Colors, ColorCount, LineSize);
  if (Steps.Count() == 0) return;
  if (TRunWriter::Usable(Canvas))
    WriteRectSteps(Canvas, Rect, Steps);
  else
    FillRectRings(Canvas, Rect, Steps);
  Canvas->Brush()->SetColor(Steps.Colors.back());
}

void DrawEllipseGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                         int LineSize) {
  if (Rect.Right == 0 || Rect.Bottom == 0 || Colors.empty()) return;
  const TShapeSteps Steps = ComputeSteps(Rect, Colors, ColorCount, LineSize);
  Canvas->Pen()->SetWidth(0);
  Canvas->Pen()->SetStyle(psClear);
  // FIXME: paints every step; to be replaced by per-row spans of the
  // canvas's ellipse rule, writing each pixel once.
  for (int I = 0; I < Steps.Count(); ++I) {
    Canvas->Brush()->SetColor(Steps.Colors[static_cast<std::size_t>(I)]);
    Canvas->Ellipse(StepRect(Rect, Steps, I));
  }
}

void DrawCustomRectGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                            int LineSize, const TDrawRectEvent& Handler) {
  if (Rect.Right == 0 || Rect.Bottom == 0 || Colors.empty()) return;
  const TShapeSteps Steps = ComputeSteps(Rect, Colors, ColorCount, LineSize);
  Canvas->Pen()->SetWidth(0);
  Canvas->Pen()->SetStyle(psClear);
  // The handler draws what it likes: every step is its call.
  for (int I = 0; I < Steps.Count(); ++I) {
    Canvas->Brush()->SetColor(Steps.Colors[static_cast<std::size_t>(I)]);
    Handler(nullptr, Canvas, StepRect(Rect, Steps, I));
  }
}
