/*
 * Checks the outlines and fills that the canvas draws for ellipses, rectangles, lines, arcs and
 * polygons. Each test draws on a small white bitmap and compares the painted pixels with row
 * tables, single positions or a second drawing. Pen and brush share one colour where only the
 * covered area matters, and differ where outline and fill must be told apart. The last test passes
 * coordinates near the 32-bit limits.
 */
#include <gtest/gtest.h>

#include "vcl/graphics/Graphics.h"

namespace {

// The covered columns of row Y, as "first..last", or "none".
std::string RowSpan(TBitmap& B, int Y, TColor Ink) {
  // The first scan finds the outermost ink pixels, and the second makes sure that no other colour
  // lies between them. A hole gives "gap" instead of a span, so a broken fill cannot pass.
  int First = -1, Last = -1;
  for (int X = 0; X < B.Width(); ++X)
    if (B.GetPixel(X, Y) == Ink) {
      if (First < 0) First = X;
      Last = X;
    }
  if (First < 0) return "none";
  for (int X = First; X <= Last; ++X)
    if (B.GetPixel(X, Y) != Ink) return "gap";
  return std::to_string(First) + ".." + std::to_string(Last);
}

// Makes outline and fill indistinguishable, so a shape shows its whole covered area. B should be
// new: SetSize keeps old pixels, so earlier ink would remain. It returns the same bitmap to allow
// chaining.
TBitmap& BlackShapes(TBitmap& B) {
  B.SetSize(17, 17);
  B.Canvas()->Pen()->SetColor(clBlack);
  B.Canvas()->Brush()->SetColor(clBlack);
  return B;
}

}  // namespace

TEST(Ellipse, SeventeenPixelButtonSpans) {
  // Rows 0..8 of the two ellipses of the round buttons; rows 9..16 mirror them.
  const char* Outer[] = {"6..10", "4..12", "3..13", "2..14", "1..15", "1..15", "0..16", "0..16", "0..16"};
  // The second ellipse is 15 pixels wide and starts at 1, so it misses row 0, and its rows equal
  // the larger one's in only some places.
  const char* Inner[] = {"none", "6..10", "4..12", "3..13", "2..14", "2..14", "1..15", "1..15", "1..15"};
  TBitmap A, B;
  BlackShapes(A).Canvas()->Ellipse(0, 0, 17, 17);
  BlackShapes(B).Canvas()->Ellipse(1, 1, 16, 16);
  for (int Y = 0; Y < 17; ++Y) {
    // Folds the lower half onto the tables: row 9 uses entry 7 and row 16 uses entry 0, with row 8
    // as the middle.
    const int K = Y <= 8 ? Y : 16 - Y;
    EXPECT_EQ(RowSpan(A, Y, clBlack), Outer[K]) << "row " << Y;
    EXPECT_EQ(RowSpan(B, Y, clBlack), Inner[K]) << "row " << Y;
  }
}

TEST(Ellipse, OutlineIsTheRingBetweenTheTwoTables) {
  // Pen red, brush blue: the outline of (0, 0, 17, 17) is exactly the pixels
  // of that ellipse that (1, 1, 16, 16) does not cover.
  TBitmap Ring, Outer, Inner;
  Ring.SetSize(17, 17);
  Ring.Canvas()->Pen()->SetColor(clRed);
  Ring.Canvas()->Brush()->SetColor(clBlue);
  Ring.Canvas()->Ellipse(0, 0, 17, 17);
  BlackShapes(Outer).Canvas()->Ellipse(0, 0, 17, 17);
  BlackShapes(Inner).Canvas()->Ellipse(1, 1, 16, 16);
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) {
      // Inner is tested first because its pixels are covered by Outer too; only pixels outside
      // Inner but inside Outer belong to the outline.
      const TColor Expected = Inner.GetPixel(X, Y) == clBlack   ? clBlue
                              : Outer.GetPixel(X, Y) == clBlack ? clRed
                                                                : clWhite;
      ASSERT_EQ(Ring.GetPixel(X, Y), Expected) << X << "," << Y;
    }
}

TEST(Ellipse, SymmetricAndInsideItsBoxForOtherSizes) {
  // The boxes are even-sided, odd-sided and off the origin, flat, and only 2 by 1 pixels.
  for (const TRect Box : {Rect(0, 0, 16, 16), Rect(2, 1, 11, 20), Rect(0, 0, 30, 7), Rect(3, 3, 5, 4)}) {
    TBitmap B;
    // Growing to 32 by 32 keeps the black pen and brush and leaves room around each box to catch
    // ink outside it.
    BlackShapes(B).SetSize(32, 32);
    B.Canvas()->Ellipse(Box);
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 32; ++X) {
        const bool Ink = B.GetPixel(X, Y) == clBlack;
        if (!Box.Contains(Point(X, Y))) {
          ASSERT_FALSE(Ink) << X << "," << Y;
          continue;
        }
        // Right and Bottom are one past the last pixel, hence the - 1. For the box (2, 1, 11, 20),
        // column 2 mirrors to 2 + 11 - 1 - 2 = 10.
        const int MX = Box.Left + Box.Right - 1 - X;
        const int MY = Box.Top + Box.Bottom - 1 - Y;
        ASSERT_EQ(Ink, B.GetPixel(MX, Y) == clBlack) << X << "," << Y;
        ASSERT_EQ(Ink, B.GetPixel(X, MY) == clBlack) << X << "," << Y;
      }
    // The middle row and column reach the box's edges.
    const int MidY = (Box.Top + Box.Bottom - 1) / 2;
    const int MidX = (Box.Left + Box.Right - 1) / 2;
    EXPECT_EQ(B.GetPixel(Box.Left, MidY), clBlack);
    EXPECT_EQ(B.GetPixel(Box.Right - 1, MidY), clBlack);
    EXPECT_EQ(B.GetPixel(MidX, Box.Top), clBlack);
    EXPECT_EQ(B.GetPixel(MidX, Box.Bottom - 1), clBlack);
  }
}

TEST(Shapes, PenAndBrushRules) {
  struct Case {
    const char* What;
    TPenStyle Pen;
    int PenWidth;
    bool ClearBrush;
    // Pixels on row 5 of Rectangle(2, 2, 9, 9), x = 0..10.
    const char* Row;
  };
  // '.' untouched (white), 'P' pen (red), 'B' brush (blue).
  const Case Cases[] = {
      {"pen and brush", psSolid, 1, false, "..PBBBBBP.."},
      {"clear brush", psSolid, 1, true, "..P.....P.."},
      {"clear pen", psClear, 1, false, "...BBBBB..."},
      {"wide pen centred", psSolid, 2, false, ".PPBBBBBPP."},
      {"wide pen inside", psInsideFrame, 2, false, "..PPBBBPP.."},
  };
  for (const Case& C : Cases) {
    TBitmap B(11, 11);
    TCanvas* Cv = B.Canvas();
    Cv->Pen()->SetColor(clRed);
    Cv->Pen()->SetStyle(C.Pen);
    Cv->Pen()->SetWidth(C.PenWidth);
    Cv->Brush()->SetColor(clBlue);
    // Has to come after SetColor, which would turn a clear brush solid again.
    if (C.ClearBrush) Cv->Brush()->SetStyle(bsClear);
    Cv->Rectangle(2, 2, 9, 9);
    std::string Row;
    for (int X = 0; X < 11; ++X) {
      const TColor P = B.GetPixel(X, 5);
      // A colour that is neither pen, brush nor background becomes '?', which matches no expected
      // row.
      Row += P == clRed ? 'P' : P == clBlue ? 'B' : P == clWhite ? '.' : '?';
    }
    EXPECT_EQ(Row, C.Row) << C.What;
  }
}

TEST(Shapes, LinesLeaveOutTheirLastPoint) {
  TBitmap B(8, 8);
  TCanvas* C = B.Canvas();
  C->Pen()->SetColor(clBlack);
  C->MoveTo(1, 1);
  C->LineTo(5, 1);
  // The pen still moves to the end point it did not paint, so a following LineTo would start there
  // and close the gap.
  EXPECT_EQ(C->PenPos(), Point(5, 1));
  // The corner (1, 6) is left out by the first stretch but painted as the start of the second;
  // only the final point (4, 6) stays white.
  C->Polyline({Point(1, 3), Point(1, 6), Point(4, 6)});
  struct {
    int X, Y;
    TColor Expected;
  } const Pixels[] = {
      {1, 1, clBlack}, {4, 1, clBlack}, {5, 1, clWhite},                   // LineTo
      {1, 3, clBlack}, {1, 6, clBlack}, {3, 6, clBlack}, {4, 6, clWhite},  // Polyline
  };
  for (const auto& P : Pixels) EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << P.X << "," << P.Y;
}

// A corner size of 3 removes just one pixel per corner, so rows 0 and 7 lose one at each end and
// rows 1 and 6 are full.
TEST(Shapes, RoundRectCutsThreeByThreeCorners) {
  TBitmap B(10, 8);
  B.Canvas()->Pen()->SetColor(clBlack);
  B.Canvas()->Brush()->SetColor(clBlack);
  B.Canvas()->RoundRect(0, 0, 10, 8, 3, 3);
  EXPECT_EQ(RowSpan(B, 0, clBlack), "1..8");
  EXPECT_EQ(RowSpan(B, 1, clBlack), "0..9");
  EXPECT_EQ(RowSpan(B, 6, clBlack), "0..9");
  EXPECT_EQ(RowSpan(B, 7, clBlack), "1..8");
}

TEST(Shapes, ArcRunsCounterClockwiseBetweenTheRays) {
  // The upper-left half of a circle: from the ray toward the upper right to
  // the ray toward the lower left.
  TBitmap B(17, 17);
  TCanvas* C = B.Canvas();
  C->Pen()->SetColor(clBlack);
  // The centre is (8, 8). The first ray points to (16, 0) and the second to (0, 16), so the arc
  // passes over the top and the left side. Swapping the two points would draw the other half.
  C->Arc(0, 0, 17, 17, 16, 0, 0, 16);
  struct {
    int X, Y;
    TColor Expected;
  } const Pixels[] = {
      {8, 0, clBlack},  {0, 8, clBlack},  {3, 2, clBlack},    // on the upper-left half
      {16, 8, clWhite}, {8, 16, clWhite}, {13, 14, clWhite},  // on the lower-right half
      {8, 8, clWhite},                                        // no fill
  };
  for (const auto& P : Pixels) EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << P.X << "," << P.Y;
}

TEST(Shapes, PolygonFillsAndOutlines) {
  TBitmap B(8, 8);
  TCanvas* C = B.Canvas();
  C->Pen()->SetColor(clRed);
  C->Brush()->SetColor(clBlue);
  // The outline closes itself from the last point back to the first. Each edge leaves out its end,
  // but the next one starts there, so all corners are painted, (6, 6) included.
  C->Polygon({Point(1, 1), Point(6, 1), Point(6, 6), Point(1, 6)});
  EXPECT_EQ(B.GetPixel(1, 1), clRed);
  EXPECT_EQ(B.GetPixel(6, 6), clRed);
  EXPECT_EQ(B.GetPixel(3, 3), clBlue);
  EXPECT_EQ(B.GetPixel(7, 3), clWhite);
}

// The drawing cost must depend on the 20 by 20 bitmap and not on the shape, since walking billions
// of rows would not finish in reasonable time.
TEST(Shapes, HugeShapesDrawOnlyTheirVisiblePart) {
  TBitmap B(20, 20);
  TCanvas* C = B.Canvas();
  C->Pen()->SetColor(clRed);
  C->Brush()->SetColor(clBlue);
  C->Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(B.GetPixel(10, 10), clBlue);
  // The width is 4000000000, more than a signed 32-bit integer can hold, so sizes have to be
  // computed in a wider type.
  C->RoundRect(-2000000000, 5, 2000000000, 2000000000, 2000000000, 2000000000);
  C->Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(B.GetPixel(10, 10), clBlue);
  C->Pen()->SetWidth(1 << 30);
  C->Ellipse(2, 2, 8, 8);
  // The outline is far wider than the ellipse itself and covers its inside, so the centre shows
  // the pen colour, not the brush.
  EXPECT_EQ(B.GetPixel(5, 5), clRed);
}
