// The rectangle and ellipse fills write each pixel once; painting the steps
// one after the other with the canvas, each over the middle of the previous
// one, must give exactly the same pixels.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "controls/gradient/DrawMan.h"
#include "controls/gradient/Gradient.h"

namespace {

// Fills both targets before drawing, so a pixel that only one of the two methods paints shows up
// as a difference.
constexpr TColor Marker = RGB(1, 2, 3);

// The shape styles step by step, straight from their description.
void ReferenceShapes(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount, int LineSize,
                     bool Ellipse) {
  if (Rect.Right == 0 || Rect.Bottom == 0) return;
  // A step of 0 would never move the insets, and the loop below would not end.
  if (LineSize < 1) LineSize = 1;
  const int W = Rect.Right - Rect.Left;
  const int H = Rect.Bottom - Rect.Top;
  // The third argument is half the longer side shared among the colours, in whole numbers: 225 x
  // 201 with 2 colours gives 225 / 2 / 2 = 56. The division means that ColorCount must not be 0
  // here.
  TGradientWalker Walker(Colors, ColorCount, ((W < H ? H : W) / ColorCount) / 2, LineSize);
  if (Ellipse) {
    // Without a clear pen each ellipse would also get an outline in the pen's colour.
    Canvas->Pen()->SetWidth(0);
    Canvas->Pen()->SetStyle(psClear);
  }
  int X = Rect.Left, Y = Rect.Top;
  // The loop ends as soon as one inset reaches half of its side. For a 31 x 8 rectangle at the
  // origin and a line size of 3, the insets 0 and 3 are drawn and 6 is not, because 8 / 2 is 4.
  while (X < Rect.Right / 2 && Y < Rect.Bottom / 2) {
    Canvas->Brush()->SetColor(Walker.Color());
    const TRect S = ::Rect(X, Y, Rect.Right - X, Rect.Bottom - Y);
    if (Ellipse)
      Canvas->Ellipse(S);
    else
      Canvas->FillRect(S);
    X += LineSize;
    Y += LineSize;
    // The walker gets the position of the step about to be drawn, so this has to follow the
    // increments.
    Walker.Advance(Y);
  }
}

// A target bitmap and a canvas on it: the bitmap's own canvas, or a canvas
// with an origin and a clip rectangle as a control's canvas has.
struct TTarget {
  std::unique_ptr<TBitmap> Bitmap;
  // Set only when a clip is given. It is declared after Bitmap and so destroyed before it, because
  // it draws into that bitmap.
  std::unique_ptr<TCanvas> Own;
  // The canvas to draw with, not owned: either the bitmap's own or the one in Own.
  TCanvas* Canvas = nullptr;

  TTarget(int W, int H, TPoint Origin, const TRect& Clip, bool Pattern) : Bitmap(std::make_unique<TBitmap>(W, H)) {
    // The marker goes through the bitmap's own canvas, so it also covers the area outside a clip.
    Bitmap->Canvas()->Brush()->SetColor(Marker);
    Bitmap->Canvas()->FillRect(::Rect(0, 0, W, H));
    if (Clip.IsEmpty()) {
      Canvas = Bitmap->Canvas();
    } else {
      Own = std::make_unique<TCanvas>();
      Own->SetTarget(Bitmap.get(), Origin, Clip);
      Canvas = Own.get();
    }
    // The pattern comes last because the marker fill above needs a solid brush, and it has to be
    // set on the canvas that the test draws with.
    if (Pattern) {
      TBitmap Tile(2, 2);
      Tile.SetPixel(0, 0, clBlack);
      Tile.SetPixel(1, 1, clBlack);
      Canvas->Brush()->SetBitmap(&Tile);
    }
  }
};

struct TCase {
  int W, H;    // the bitmap
  TRect Rect;  // the gradient's rectangle, in canvas coordinates
  TPoint Origin;
  TRect Clip;  // empty: the bitmap's own canvas
  bool Pattern;
};

std::string Describe(const TCase& C, int ColorCount, int LineSize) {
  return "bitmap " + std::to_string(C.W) + "x" + std::to_string(C.H) + " rect (" + std::to_string(C.Rect.Left) + "," +
         std::to_string(C.Rect.Top) + "," + std::to_string(C.Rect.Right) + "," + std::to_string(C.Rect.Bottom) +
         ") origin (" + std::to_string(C.Origin.X) + "," + std::to_string(C.Origin.Y) + ") count " +
         std::to_string(ColorCount) + " line " + std::to_string(LineSize) + (C.Pattern ? " pattern" : "");
}

TEST(GradientFast, ShapesEqualPaintingStepByStep) {
  // The colour arrays in these tests hold one entry more than the largest ColorCount used with
  // them. Keep that margin when adding a count.
  const std::array<TColor, 5> Colors = {RGB(206, 103, 0), RGB(0, 255, 128), RGB(20, 30, 250), RGB(255, 255, 0),
                                        RGB(64, 0, 64)};
  // The sizes mix odd and even, wide and tall. In the 1 x 1 case half a side is 0, so no step is
  // drawn and both bitmaps must keep the marker.
  const TCase Cases[] = {
      {1, 1, Rect(0, 0, 1, 1), {}, {}, false},
      {3, 3, Rect(0, 0, 3, 3), {}, {}, false},
      {4, 5, Rect(0, 0, 4, 5), {}, {}, false},
      {17, 17, Rect(0, 0, 17, 17), {}, {}, false},
      {31, 8, Rect(0, 0, 31, 8), {}, {}, false},
      {8, 31, Rect(0, 0, 8, 31), {}, {}, false},
      {64, 63, Rect(0, 0, 64, 63), {}, {}, false},
      {101, 37, Rect(0, 0, 101, 37), {}, {}, false},
      {290, 19, Rect(0, 0, 290, 19), {}, {}, false},
      {225, 201, Rect(0, 0, 225, 201), {}, {}, false},
      // A rectangle that does not start at the origin, and one larger than the bitmap.
      {60, 50, Rect(7, 4, 57, 47), {}, {}, false},
      {40, 30, Rect(0, 0, 71, 53), {}, {}, false},
      // A control's canvas: an origin inside a larger bitmap and a clip.
      {80, 60, Rect(0, 0, 50, 41), Point(13, 9), Rect(3, 2, 45, 40), false},
      {80, 60, Rect(0, 0, 70, 70), Point(-5, -8), Rect(0, 0, 70, 70), false},
      // A pattern brush fills through the canvas.
      {33, 29, Rect(0, 0, 33, 29), {}, {}, true},
  };
  for (const TCase& C : Cases)
    for (int ColorCount : {1, 2, 4})
      for (int LineSize : {1, 2, 3, 7})
        for (bool Ellipse : {false, true}) {
          // Drawing changes both the pixels and the brush, so each combination starts with two new
          // targets.
          TTarget Fast(C.W, C.H, C.Origin, C.Clip, C.Pattern);
          TTarget Slow(C.W, C.H, C.Origin, C.Clip, C.Pattern);
          if (Ellipse)
            DrawEllipseGradient(Fast.Canvas, C.Rect, Colors, ColorCount, LineSize);
          else
            DrawRectGradient(Fast.Canvas, C.Rect, Colors, ColorCount, LineSize);
          ReferenceShapes(Slow.Canvas, C.Rect, Colors, ColorCount, LineSize, Ellipse);
          const std::string What = (Ellipse ? "ellipse " : "rect ") + Describe(C, ColorCount, LineSize);
          // The fast fill must also leave the canvas as the step loop does, with the brush in the
          // colour of the last step.
          EXPECT_EQ(Fast.Canvas->Brush()->Color(), Slow.Canvas->Brush()->Color()) << What;
          // Ends the comparison at the first wrong pixel, so one combination reports one failure
          // while the others still run. An ASSERT would leave the whole test.
          bool Same = true;
          for (int Y = 0; Y < C.H && Same; ++Y)
            for (int X = 0; X < C.W && Same; ++X)
              if (Fast.Bitmap->GetPixel(X, Y) != Slow.Bitmap->GetPixel(X, Y)) {
                ADD_FAILURE() << What << ": pixel " << X << "," << Y << " is " << std::hex
                              << Fast.Bitmap->GetPixel(X, Y) << ", painting step by step gives "
                              << Slow.Bitmap->GetPixel(X, Y);
                Same = false;
              }
        }
}

// The line style as described: a strip 8 pixels thick filled with bands,
// tiled over the rectangle.
void ReferenceLines(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                    TDirection Direction, int LineSize) {
  const bool Vertical = Direction == diVertical;
  // The strip spans the rectangle in full along the direction in which the colours change and is 8
  // pixels thick across it. Across the bands the colour stays the same, so repeating the strip
  // shows no seam.
  TBitmap Strip(Vertical ? Rect.Width() : 8, Vertical ? 8 : Rect.Height());
  FillLinearGradient(Strip.Canvas(), ::Rect(0, 0, Strip.Width(), Strip.Height()), Colors, ColorCount, Direction,
                     LineSize);
  // The tiles start at the rectangle's corner, so the strip's first band lands on its edge even
  // when the rectangle does not begin at (0, 0).
  TileBitmap(Canvas, &Strip, Rect);
}

TEST(GradientFast, LinesEqualTheTiledStrip) {
  const std::array<TColor, 5> Colors = {clYellow, RGB(255, 128, 64), RGB(206, 103, 0), RGB(0, 0, 64), RGB(90, 10, 200)};
  const TCase Cases[] = {
      {30, 19, Rect(0, 0, 30, 19), {}, {}, false},
      {17, 41, Rect(0, 0, 17, 41), {}, {}, false},
      {60, 50, Rect(7, 4, 57, 47), {}, {}, false},
      {40, 30, Rect(-3, -5, 71, 53), {}, {}, false},
      {80, 60, Rect(0, 0, 50, 41), Point(13, 9), Rect(3, 2, 45, 40), false},
  };
  for (const TCase& C : Cases)
    for (TCopyMode Mode : {SRCCOPY, SRCINVERT})
      for (TDirection Direction : {diHorizonal, diVertical})
        for (int ColorCount : {0, 1, 2, 4})
          for (int LineSize : {1, 2, 3, 7}) {
            TTarget Fast(C.W, C.H, C.Origin, C.Clip, false);
            TTarget Slow(C.W, C.H, C.Origin, C.Clip, false);
            // SRCINVERT combines the source with what is already there by exclusive or. The marker
            // then takes part in the result, and a pixel written twice would return to its old
            // value and be noticed.
            Fast.Canvas->SetCopyMode(Mode);
            Slow.Canvas->SetCopyMode(Mode);
            DrawLineGradient(Fast.Canvas, C.Rect, Colors, ColorCount, Direction, LineSize);
            ReferenceLines(Slow.Canvas, C.Rect, Colors, ColorCount, Direction, LineSize);
            for (int Y = 0; Y < C.H; ++Y)
              for (int X = 0; X < C.W; ++X)
                ASSERT_EQ(Fast.Bitmap->GetPixel(X, Y), Slow.Bitmap->GetPixel(X, Y))
                    << (Direction == diVertical ? "vertical " : "horizontal ") << Describe(C, ColorCount, LineSize)
                    << " copy mode " << std::hex << Mode << " at " << std::dec << X << "," << Y;
          }
}

TEST(GradientFast, EverySingleEllipseMatchesTheCanvas) {
  // A LineSize larger than the rectangle leaves one step: the ellipse of the
  // whole rectangle, drawn without outline.
  const std::array<TColor, 2> Colors = {clNavy, clNavy};
  std::vector<TPoint> Sizes = {{600, 7}, {7, 600}, {513, 200}, {200, 513}, {1001, 64}};
  // Sides start at 2 because half of 1 is 0: the gradient would draw no step, while the canvas
  // call below always draws an ellipse.
  for (int H = 2; H <= 40; ++H)
    for (int W = 2; W <= 40; ++W) Sizes.push_back({W, H});
  for (const TPoint Size : Sizes) {
    const int W = Size.X, H = Size.Y;
    TBitmap Fast(W, H), Slow(W, H);
    // Both colours are equal, so blending cannot change the navy. After the step at inset 0 the
    // next inset is 1000, past half of even the longest side, 1001 / 2 = 500.
    DrawEllipseGradient(Fast.Canvas(), Rect(0, 0, W, H), Colors, 1, 1000);
    Slow.Canvas()->Pen()->SetStyle(psClear);
    Slow.Canvas()->Brush()->SetColor(clNavy);
    Slow.Canvas()->Ellipse(Rect(0, 0, W, H));
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        ASSERT_EQ(Fast.GetPixel(X, Y), Slow.GetPixel(X, Y)) << W << "x" << H << " at " << X << "," << Y;
  }
}

TEST(GradientFast, ACanvasMadeOnABitmapDrawsOverAllOfIt) {
  const std::array<TColor, 3> Colors = {clBlack, clWhite, clRed};
  for (bool Ellipse : {false, true}) {
    TBitmap Fast(21, 16), Slow(21, 16);
    // Neither canvas is given an origin or a clip, so the constructor alone must make the whole
    // bitmap reachable.
    TCanvas FastCanvas(&Fast), SlowCanvas(&Slow);
    if (Ellipse)
      DrawEllipseGradient(&FastCanvas, Rect(0, 0, 21, 16), Colors, 2, 1);
    else
      DrawRectGradient(&FastCanvas, Rect(0, 0, 21, 16), Colors, 2, 1);
    ReferenceShapes(&SlowCanvas, Rect(0, 0, 21, 16), Colors, 2, 1, Ellipse);
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 21; ++X)
        ASSERT_EQ(Fast.GetPixel(X, Y), Slow.GetPixel(X, Y)) << Ellipse << " " << X << "," << Y;
    // Two untouched bitmaps would also be equal. A new bitmap is white, so a centre of another
    // colour proves that the comparison had something to compare.
    EXPECT_NE(Fast.GetPixel(10, 8), clWhite);  // the centre was drawn
  }
}

}  // namespace
