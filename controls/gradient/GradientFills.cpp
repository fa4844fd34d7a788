// The fills of the gradient styles: the line strip, concentric rectangles,
// ellipses and custom steps.
//
// Painted step by step, each shape step would cover the middle of the
// previous one: a 1920 x 1080 rectangle with LineSize 1 has 540 steps and the
// middle pixels would be written 540 times. The rectangle and ellipse fills
// here find, for every pixel, the last step that covers it and write each
// pixel once, which gives exactly the pixels of painting the steps one after
// the other. The line style writes its rows straight from the strip's colours
// where a plain copy would give the same.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "controls/gradient/DrawMan.h"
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
  // What a canvas reads outside its target or clip.
  static constexpr TColor NoPixel = 0xFFFFFFFF;

  explicit TRunWriter(TCanvas* Canvas) : FCanvas(Canvas), FTarget(Canvas->Target()) {
    if (!FTarget) return;
    FOrigin = Canvas->Origin();
    const TRect TargetArea =
        ::Rect(-FOrigin.X, -FOrigin.Y, FTarget->Width() - FOrigin.X, FTarget->Height() - FOrigin.Y);
    // A canvas made on a bitmap draws over all of it but reports an empty
    // clip rectangle; it tells itself apart from a canvas clipped to nothing
    // by reading a pixel of the target.
    TRect Clip = Canvas->ClipRect();
    if (Clip.IsEmpty() && !TargetArea.IsEmpty() && Canvas->GetPixel(TargetArea.Left, TargetArea.Top) != NoPixel)
      Clip = TargetArea;
    FVisible = IntersectRect(Clip, TargetArea);
  }
  ~TRunWriter() {
    if (!FWritten) return;
    FTarget->Changed();
    if (FCanvas->OnChange) FCanvas->OnChange(FCanvas);
  }
  TRunWriter(const TRunWriter&) = delete;
  TRunWriter& operator=(const TRunWriter&) = delete;

  // Fills write the brush's solid colour: a pattern brush fills through the canvas.
  static bool Usable(TCanvas* Canvas) { return Canvas->Target() && !Canvas->Brush()->Bitmap(); }
  // Plain copies write the source's pixels: any other copy mode goes through the canvas.
  static bool UsableForCopies(TCanvas* Canvas) { return Canvas->Target() && Canvas->CopyMode() == SRCCOPY; }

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

// ---- Ellipses ----
//
// The canvas fills an ellipse drawn without outline over the box one pixel
// inside the ellipse's rectangle. Row K of a W x H box covers the columns
// [Left + I, Right - 1 - I] with I = Inset[min(K, H - 1 - K)]: the rows are
// symmetric about the box's middle, and so are the columns of each row.

// Boxes up to this size on a side are traced with the midpoint rule in exact
// 64-bit integers, as the canvas traces them. Larger ones are left to the
// canvas.
constexpr int MaxTracedSide = 1 << 15;

// The canvas's insets for the upper half of the ellipse in a W x H box, row 0
// through the middle row, plus Left (the box's left edge: the rows' first
// columns) into Inset[0 .. (H - 1) / 2].
//
// The outline is traced by the midpoint method over the quarter from the top
// point to the right point, on pixel centres: the half-axes are (W - 1) / 2
// and (H - 1) / 2. Every coordinate is doubled here (the half-axes become
// A = W - 1 and B = H - 1) so that all values are integers; G(x, y) =
// B^2 x^2 + A^2 y^2 - A^2 B^2 has the sign of the ellipse's implicit function
// at (x / 2, y / 2). Where the slope is shallow the tracer steps across and
// steps down when the midpoint below the next column lies outside; where it
// is steep it steps down and steps across when the midpoint beside the next
// row lies inside. A row's inset comes from its widest traced point.
void TraceEllipseInsets(int W, int H, int Left, int* Inset) {
  const long long A = W - 1;
  const long long B = H - 1;
  const long long A2 = A * A;
  const long long B2 = B * B;
  long long X = A & 1;  // the half-axis' fraction, doubled
  long long Y = B;
  const long long YEnd = B & 1;
  // The shallow part's two tests, kept as differences that change by
  // additions as x and y step:
  //   the next midpoint below lies outside: Out = B^2 (x + 2)^2 - A^2 (B^2 - (y - 1)^2) >= 0;
  //   the slope is steep from here:        Steep = (x + 2) B^2 - (y - 1) A^2 >= 0.
  long long Out = B2 * (X + 2) * (X + 2) - A2 * (B2 - (Y - 1) * (Y - 1));
  long long OutAcross = B2 * (4 * X + 12);  // Out's growth for the next step across
  long long OutDown = A2 * (4 * Y - 8);     // Out's loss for the next step down
  long long Steep = (X + 2) * B2 - (Y - 1) * A2;
  const auto StepAcross = [&] {
    X += 2;
    Out += OutAcross;
    OutAcross += 8 * B2;
    Steep += 2 * B2;
  };
  const auto StepDown = [&] {
    Y -= 2;
    Out -= OutDown;
    OutDown -= 8 * A2;
    Steep += 2 * A2;
  };
  while (Steep < 0) {
    if (Out >= 0) {
      Inset[(B - Y) / 2] = Left + static_cast<int>((A - X) / 2);
      StepAcross();
      StepDown();
    } else {
      StepAcross();
    }
  }
  Inset[(B - Y) / 2] = Left + static_cast<int>((A - X) / 2);
  // The steep part's test, G at the midpoint beside the next row, likewise:
  //   Beside = B^2 (x + 1)^2 + A^2 (y - 2)^2 - A^2 B^2 < 0 steps across too.
  long long Beside = B2 * (X + 1) * (X + 1) + A2 * (Y - 2) * (Y - 2) - A2 * B2;
  long long BesideAcross = B2 * (4 * X + 8);  // growth for the next step across
  long long BesideDown = A2 * (4 * Y - 12);   // loss for the next step down
  while (Y > YEnd) {
    if (Beside < 0) {
      X += 2;
      Beside += BesideAcross;
      BesideAcross += 8 * B2;
    }
    Y -= 2;
    Beside -= BesideDown;
    BesideDown -= 8 * A2;
    Inset[(B - Y) / 2] = Left + static_cast<int>((A - X) / 2);
  }
}

// Concentric ellipses, one pixel write per pixel. All the steps' boxes share
// one centre, so the picture is symmetric about the middle column and the
// middle row: each row of the upper half is built once, from the steps' left
// edges, and copied to its mirror row. Returns false, having drawn
// nothing, when a box is too large to trace here.
bool WriteEllipseSteps(TCanvas* Canvas, const TRect& Rect, const TShapeSteps& Steps) {
  const int L = Steps.LineSize;
  // The fill boxes, one pixel inside each step; they shrink with the steps,
  // so the first empty one ends the visible steps.
  std::vector<TRect> Boxes;
  for (int I = 0; I < Steps.Count(); ++I) {
    TRect Box = StepRect(Rect, Steps, I);
    InflateRect(Box, -1, -1);
    if (Box.IsEmpty()) break;
    if (Box.Width() > MaxTracedSide || Box.Height() > MaxTracedSide) return false;
    Boxes.push_back(Box);
  }
  TRunWriter Writer(Canvas);
  const TRect Vis = Writer.Visible();
  if (Boxes.empty() || Vis.IsEmpty()) return true;

  // The first column of each row of every step's upper half, one table
  // after the other; a step's rows are found at its Offset plus the row.
  struct TStepRows {
    std::ptrdiff_t Offset;
    std::array<TColor, 8> Block;  // the step's colour, as many times as a short run takes
  };
  std::vector<TStepRows> StepRows(Boxes.size());
  std::size_t Total = 0;
  for (std::size_t I = 0; I < Boxes.size(); ++I) {
    StepRows[I].Offset = static_cast<std::ptrdiff_t>(Total) - Boxes[I].Top;
    StepRows[I].Block.fill(Steps.Colors[I]);
    Total += static_cast<std::size_t>((Boxes[I].Height() - 1) / 2 + 1);
  }
  std::vector<int> Lefts(Total);
  for (std::size_t I = 0; I < Boxes.size(); ++I)
    TraceEllipseInsets(Boxes[I].Width(), Boxes[I].Height(), Boxes[I].Left,
                       Lefts.data() + (StepRows[I].Offset + Boxes[I].Top));

  const TRect Outer = Boxes.front();
  const long long MirrorX = static_cast<long long>(Rect.Right) - 1;   // X <-> MirrorX - X
  const long long MirrorY = static_cast<long long>(Rect.Bottom) - 1;  // Y <-> MirrorY - Y
  // Rows wholly visible are built in place; others in a buffer, then copied.
  std::vector<TColor> Buffer(static_cast<std::size_t>(Outer.Width()));
  TColor* const BufferRow = Buffer.data() - Outer.Left;
  const bool AllColumnsShown = Outer.Left >= Vis.Left && Outer.Right <= Vis.Right;
  constexpr int Block = static_cast<int>(std::tuple_size_v<decltype(TStepRows::Block)>);
  const int Last = static_cast<int>(Boxes.size()) - 1;

  for (int Y = Outer.Top; Y <= MirrorY - Y; ++Y) {
    const int Y2 = static_cast<int>(MirrorY - Y);
    const bool Shown = Y >= Vis.Top && Y < Vis.Bottom;
    const bool Shown2 = Y2 != Y && Y2 >= Vis.Top && Y2 < Vis.Bottom;
    if (!Shown && !Shown2) continue;
    const bool InPlace = Shown && AllColumnsShown;
    TColor* const Row = InPlace ? Writer.Row(Y) : BufferRow;
    // The steps' spans share their middle, so each holds the deeper ones or
    // lies within them. From the outermost step reaching this row inwards,
    // each paints the columns of its span that the next step leaves: [Left,
    // Next) and its mirror. A short run is written as a whole block, which
    // stays inside the step's own span; deeper steps paint over the rest.
    const int Deepest = std::min(Last, static_cast<int>((static_cast<long long>(Y) - Rect.Top - 1) / L));
    int Left = Lefts[static_cast<std::size_t>(StepRows[0].Offset + Y)];
    int Lo = Left;
    for (int I = 0;; ++I) {
      const TStepRows& Step = StepRows[static_cast<std::size_t>(I)];
      const int Hi = static_cast<int>(MirrorX - Left) + 1;  // the span is [Left, Hi)
      if (I == Deepest) {
        std::fill(Row + Left, Row + Hi, Step.Block[0]);
        break;
      }
      const int Next = Lefts[static_cast<std::size_t>(StepRows[static_cast<std::size_t>(I) + 1].Offset + Y)];
      if (Next > Left) {
        const int Count = Next - Left;
        if (Count <= Block && Hi - Left >= 2 * Block) {
          std::memcpy(Row + Left, Step.Block.data(), sizeof Step.Block);
          std::memcpy(Row + Hi - Block, Step.Block.data(), sizeof Step.Block);
        } else {
          std::fill_n(Row + Left, Count, Step.Block[0]);
          std::fill_n(Row + Hi - Count, Count, Step.Block[0]);
        }
      }
      Left = Next;
      Lo = std::min(Lo, Left);
    }
    // The row covers [Lo, Hi).
    const int Hi = static_cast<int>(MirrorX - Lo) + 1;
    const int From = std::max(Lo, Vis.Left);
    const int To = std::min(Hi, Vis.Right);
    if (From >= To) continue;
    if (Shown && !InPlace) std::copy(Row + From, Row + To, Writer.Row(Y) + From);
    if (Shown2) std::copy(Row + From, Row + To, Writer.Row(Y2) + From);
  }
  return true;
}

// ---- Lines ----

// The colour of every pixel of a strip Extent pixels long filled with bands,
// as FillLinearGradient fills the strip (0 .. Extent) along its length.
std::vector<TColor> StripColors(int Extent, std::span<const TColor> Colors, int ColorCount, int LineSize) {
  if (LineSize < 1) LineSize = 1;
  if (ColorCount < 1) ColorCount = 3;
  std::vector<TColor> Strip(static_cast<std::size_t>(Extent));
  TGradientWalker Walker(Colors, ColorCount, Extent / ColorCount, LineSize);
  for (long long P = 0; P < Extent; P += LineSize) {
    const long long End = std::min<long long>(P + LineSize, Extent);
    std::fill(Strip.begin() + P, Strip.begin() + End, Walker.Color());
    Walker.Advance(P + LineSize);
  }
  return Strip;
}

// The line style with plain copies: the strip's colours go straight to the
// rows (horizontal bands) or to every row (vertical bands).
void WriteLineRows(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                   TDirection Direction, int LineSize) {
  TRunWriter Writer(Canvas);
  const TRect Area = IntersectRect(Rect, Writer.Visible());
  if (Area.IsEmpty()) return;
  if (Direction == diHorizonal) {
    const std::vector<TColor> Strip = StripColors(Rect.Height(), Colors, ColorCount, LineSize);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
      TColor* Row = Writer.Row(Y);
      std::fill(Row + Area.Left, Row + Area.Right, Strip[static_cast<std::size_t>(Y - Rect.Top)]);
    }
  } else {
    const std::vector<TColor> Strip = StripColors(Rect.Width(), Colors, ColorCount, LineSize);
    const TColor* Source = Strip.data() - Rect.Left;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
      std::copy(Source + Area.Left, Source + Area.Right, Writer.Row(Y) + Area.Left);
  }
}

}  // namespace

void DrawLineGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                      TDirection Direction, int LineSize) {
  const int W = Rect.Right - Rect.Left;
  const int H = Rect.Bottom - Rect.Top;
  if (W < 0 || H < 0) return;
  // Every pixel of Rect is a copy of the strip's pixel in its row (or
  // column): with plain copies the strip's colours can be written directly.
  if (TRunWriter::UsableForCopies(Canvas) && !Colors.empty()) {
    WriteLineRows(Canvas, Rect, Colors, ColorCount, Direction, LineSize);
    return;
  }
  // The bands are computed once in a strip 8 pixels thick and tiled along
  // their direction.
  constexpr int StripThickness = 8;
  TBitmap Strip(Direction == diVertical ? W : StripThickness, Direction == diVertical ? StripThickness : H);
  FillLinearGradient(Strip.Canvas(), ::Rect(0, 0, Strip.Width(), Strip.Height()), Colors, ColorCount, Direction,
                     LineSize);
  TileBitmap(Canvas, &Strip, Rect);
}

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
  if (Steps.Count() == 0) return;
  if (!TRunWriter::Usable(Canvas) || !WriteEllipseSteps(Canvas, Rect, Steps)) {
    for (int I = 0; I < Steps.Count(); ++I) {
      Canvas->Brush()->SetColor(Steps.Colors[static_cast<std::size_t>(I)]);
      Canvas->Ellipse(StepRect(Rect, Steps, I));
    }
  }
  Canvas->Brush()->SetColor(Steps.Colors.back());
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
