/*
 * Checks gradient drawing pixel by pixel, then the TGradient object that describes a gradient. The
 * drawing tests paint into a small TBitmap, either through DrawGradient with a TGradient or
 * through the functions that take a colour array and a segment count, and compare the result with
 * fixed colours. The expected blends follow one walker: a step at distance P from the start adds
 * its share of the difference of segment P / SegLen to the running colour, and past the last
 * segment it adds nothing. The later tests cover defaults, change reports and copying.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "controls/gradient/Gradient.h"

namespace {

// Filled in before drawing, so a pixel that still holds it was not painted. White could not serve,
// because new bitmaps are white already and some gradients use it.
constexpr TColor Marker = RGB(1, 2, 3);  // a colour no gradient below produces

// Paints the whole bitmap through its own canvas, so that canvas keeps Color in its brush
// afterwards.
void Fill(TBitmap& B, TColor Color) {
  B.Canvas()->Brush()->SetColor(Color);
  B.Canvas()->FillRect(Rect(0, 0, B.Width(), B.Height()));
}

// Height 19 over 2 segments gives SegLen 9. Row 0 is the start colour, rows 1 to 8 each add a
// ninth of the first difference, and rows 9 to 17 a ninth of the second. Green is 255 - 8 * 127 /
// 9 = 142 at row 8, and nine steps of -25 / 9 take it to 117.
TEST(Gradient, LineGradientOfNineteenRows) {
  // Yellow, orange, orange-brown over two segments of 9 rows: the walker
  // never passes through the middle colour and ends at green 117, not 103.
  const std::array<TColor, 5> Colors = {clYellow, RGB(255, 128, 64), RGB(206, 103, 0), RGB(0, 0, 64), RGB(0, 0, 64)};
  // Row 18 lies past the second segment and repeats row 17. Blue rises by 8 * 64 / 9 and then
  // falls by 9 * 64 / 9, which would end at -7, so it is held at 0.
  const TColor Rows[19] = {RGB(255, 255, 0),  RGB(255, 241, 7),  RGB(255, 227, 14), RGB(255, 213, 21),
                           RGB(255, 199, 28), RGB(255, 184, 36), RGB(255, 170, 43), RGB(255, 156, 50),
                           RGB(255, 142, 57), RGB(250, 139, 50), RGB(244, 137, 43), RGB(239, 134, 36),
                           RGB(233, 131, 28), RGB(228, 128, 21), RGB(222, 125, 14), RGB(217, 123, 7),
                           RGB(211, 120, 0),  RGB(206, 117, 0),  RGB(206, 117, 0)};
  TGradient G;
  G.SetLineSize(1);
  G.SetColor1(Colors[0]);
  G.SetColor2(Colors[1]);
  G.SetColor3(Colors[2]);
  G.SetColor4(Colors[3]);
  G.SetColor5(Colors[4]);
  // Two segments use the first three colours; the fourth and fifth must not show.
  G.SetColorCount(2);
  // With this direction the bands lie across the rectangle and the colour changes from top to
  // bottom.
  G.SetLineDirection(diHorizonal);
  TBitmap Strip(274, 19);
  DrawGradient(Strip.Canvas(), Rect(0, 0, 274, 19), &G);
  TBitmap Bands(5, 19);
  // The same gradient drawn without a TGradient has to match the same table, which ties both entry
  // points together.
  FillLinearGradient(Bands.Canvas(), Rect(0, 0, 5, 19), Colors, 2, diHorizonal, 1);
  for (int Y = 0; Y < 19; ++Y) {
    for (int X : {0, 7, 8, 150, 273}) EXPECT_EQ(Strip.GetPixel(X, Y), Rows[Y]) << X << "," << Y;
    EXPECT_EQ(Bands.GetPixel(2, Y), Rows[Y]) << Y;
  }
  // The brush is left with the colour of the last band, so whatever is drawn next on this canvas
  // inherits it.
  EXPECT_EQ(Bands.Canvas()->Brush()->Color(), Rows[18]);
}

TEST(Gradient, VerticalBandsChangeFromLeftToRight) {
  // The middle colour is never reached. Column 3 adds half of the first difference; column 6
  // already belongs to the second segment and adds half of (60, 20, -20), which gives (50, 50,
  // 50).
  const std::array<TColor, 3> Colors = {clBlack, RGB(40, 80, 120), RGB(100, 100, 100)};
  TBitmap B(12, 3);
  DrawLineGradient(B.Canvas(), Rect(0, 0, 12, 3), Colors, 2, diVertical, 3);
  // SegLen 6, bands of 3 columns: half of the first segment per band, then
  // half of the second, starting from where the first left off.
  const TColor Bands[4] = {RGB(0, 0, 0), RGB(20, 40, 60), RGB(50, 50, 50), RGB(80, 60, 40)};
  for (int X = 0; X < 12; ++X)
    for (int Y = 0; Y < 3; ++Y) EXPECT_EQ(B.GetPixel(X, Y), Bands[X / 3]) << X << "," << Y;
}

// A band starts at each multiple of LineSize up to and including the bottom, 10, and keeps its
// full height. With LineSize 3 the last band starts at 9 and covers rows 9 to 11, two of them
// below the edge; with 5 it starts at 10 and covers rows 10 to 14.
TEST(Gradient, TheLastBandReachesPastTheRectangle) {
  const std::array<TColor, 2> Colors = {clBlack, clWhite};
  const struct {
    int LineSize;
    int PaintedBelow;  // rows under the rectangle's bottom (10) that a band covers
  } Cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 5}};
  for (const auto& C : Cases) {
    // Six spare rows below the rectangle hold the longest overrun, 5, and one row that has to stay
    // untouched.
    TBitmap B(4, 16);
    Fill(B, Marker);
    FillLinearGradient(B.Canvas(), Rect(0, 0, 4, 10), Colors, 1, diHorizonal, C.LineSize);
    for (int Y = 10; Y < 16; ++Y)
      EXPECT_EQ(B.GetPixel(1, Y) != Marker, Y < 10 + C.PaintedBelow) << "LineSize " << C.LineSize << " row " << Y;
  }
}

// Step i moves each side in by i, and 216 / 2 = 108 steps fit into the height. SegLen comes from
// the width: 274 / 2 / 4 = 34. Steps 1 to 33 use the first segment, so red ends at 206 - 33 * 206
// / 34 = 6; the later segments run from black to black and add nothing.
TEST(Gradient, RectGradientDraws108Rectangles) {
  // The main window's background: orange-brown into black over four segments
  // of 34 steps; the walker stops at (6, 3, 0), which the centre keeps.
  TGradient G;
  G.SetGradientStyle(gsCustomRect);
  G.SetLineSize(1);
  G.SetColor1(RGB(206, 103, 0));
  G.SetColor2(clBlack);
  G.SetColor3(clBlack);
  G.SetColor4(clBlack);
  G.SetColor5(clBlack);
  G.SetColorCount(4);
  struct TStep {
    TRect R;
    TColor Color;
  };
  std::vector<TStep> Steps;
  // The colour has to be read during the call, because the next step sets the brush again.
  G.OnDrawRect = TDrawRectEvent([&](TObject*, TCanvas* C, TRect R) { Steps.push_back({R, C->Brush()->Color()}); });
  TBitmap B(274, 216);
  DrawGradient(B.Canvas(), Rect(0, 0, 274, 216), &G);
  // Has to end the test on a mismatch, since the cases below index Steps up to 107.
  ASSERT_EQ(Steps.size(), 108u);
  const struct {
    int Index;
    TRect R;
    TColor Color;
  } Cases[] = {{0, Rect(0, 0, 274, 216), RGB(206, 103, 0)},   {1, Rect(1, 1, 273, 215), RGB(200, 100, 0)},
               {16, Rect(16, 16, 258, 200), RGB(109, 55, 0)}, {33, Rect(33, 33, 241, 183), RGB(6, 3, 0)},
               {34, Rect(34, 34, 240, 182), RGB(6, 3, 0)},    {107, Rect(107, 107, 167, 109), RGB(6, 3, 0)}};
  for (const auto& C : Cases) {
    EXPECT_EQ(Steps[static_cast<std::size_t>(C.Index)].R, C.R) << C.Index;
    EXPECT_EQ(Steps[static_cast<std::size_t>(C.Index)].Color, C.Color) << C.Index;
  }
  for (std::size_t I = 33; I < Steps.size(); ++I) EXPECT_EQ(Steps[I].Color, RGB(6, 3, 0)) << I;

  // The same as rings of pixels: step i's ring shows at (i, i).
  G.SetGradientStyle(gsRect);
  DrawGradient(B.Canvas(), Rect(0, 0, 274, 216), &G);
  for (const auto& C : Cases) EXPECT_EQ(B.GetPixel(C.Index, C.Index), C.Color) << C.Index;
  EXPECT_EQ(B.GetPixel(137, 108), RGB(6, 3, 0));
  // The corner opposite the origin belongs to ring 0, so the outermost ring must reach the last
  // column and the last row.
  EXPECT_EQ(B.GetPixel(273, 215), RGB(206, 103, 0));
}

// One segment is drawn without blending, so Color2 must not show anywhere. The ellipse style may
// leave pixels of the rectangle unpainted, hence its exception for Marker.
TEST(Gradient, OneSegmentShowsTheFirstColourAloneInEveryStyle) {
  const std::array<TColor, 5> Colors = {RGB(10, 200, 30), clWhite, clBlack, clRed, clBlue};
  for (TGradientStyle Style : {gsLine, gsEllipse, gsRect, gsCustomRect}) {
    for (TDirection Direction : {diHorizonal, diVertical}) {
      TGradient G;
      G.SetGradientStyle(Style);
      G.SetLineDirection(Direction);
      G.SetLineSize(2);
      G.SetColor1(Colors[0]);
      G.SetColor2(Colors[1]);
      G.SetColorCount(1);
      TBitmap B(37, 23);
      Fill(B, Marker);
      DrawGradient(B.Canvas(), Rect(0, 0, 37, 23), &G);
      int Painted = 0;
      for (int Y = 0; Y < 23; ++Y)
        for (int X = 0; X < 37; ++X) {
          const TColor P = B.GetPixel(X, Y);
          ASSERT_TRUE(P == Colors[0] || (Style == gsEllipse && P == Marker)) << Style << " " << X << "," << Y;
          Painted += P == Colors[0];
        }
      // The check above would accept an ellipse that painted nothing, so more than 425 of the 851
      // pixels must hold the colour.
      EXPECT_GT(Painted, 37 * 23 / 2) << Style;
    }
  }
}

// With no OnDrawRect bound, the custom style has to paint the rings itself. Neither 61 nor 40 is a
// multiple of the line size 3, so the remainder in the middle is compared as well.
TEST(Gradient, CustomStyleWithoutHandlerEqualsRectStyle) {
  TGradient G;
  G.SetColorCount(4);
  G.SetLineSize(3);
  TBitmap A(61, 40), B(61, 40);
  G.SetGradientStyle(gsRect);
  DrawGradient(A.Canvas(), Rect(0, 0, 61, 40), &G);
  G.SetGradientStyle(gsCustomRect);
  DrawGradient(B.Canvas(), Rect(0, 0, 61, 40), &G);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 61; ++X) ASSERT_EQ(A.GetPixel(X, Y), B.GetPixel(X, Y)) << X << "," << Y;
}

// Steps start at 0, 4 and 8, the multiples of 4 below half the side, so the handler runs three
// times and last gets (8, 8, 12, 12).
TEST(Gradient, CustomHandlerGetsANullSenderTheStepsBrushAndAClearPen) {
  const std::array<TColor, 3> Colors = {clBlack, clWhite, clWhite};
  TBitmap B(20, 20);
  Fill(B, Marker);
  // A width other than 0, so that the handler's check proves the pen was set for it.
  B.Canvas()->Pen()->SetWidth(3);
  // SegLen 5, 4 per step: 0, then 4/5 of white, then the second segment
  // (white to white) adds nothing.
  const TColor StepColors[3] = {RGB(0, 0, 0), RGB(204, 204, 204), RGB(204, 204, 204)};
  int Calls = 0;
  DrawCustomRectGradient(B.Canvas(), Rect(0, 0, 20, 20), Colors, 2, 4,
                         TDrawRectEvent([&](TObject* Sender, TCanvas* C, TRect R) {
                           EXPECT_EQ(Sender, nullptr);
                           EXPECT_EQ(C, B.Canvas());
                           EXPECT_EQ(C->Pen()->Style(), psClear);
                           EXPECT_EQ(C->Pen()->Width(), 0);
                           // Calls doubles as the step index: step 1 expects (4, 4, 16, 16).
                           EXPECT_EQ(R, Rect(Calls * 4, Calls * 4, 20 - Calls * 4, 20 - Calls * 4));
                           EXPECT_EQ(C->Brush()->Color(), StepColors[Calls]);
                           ++Calls;
                         }));
  EXPECT_EQ(Calls, 3);
  // The handler draws nothing, so an unchanged bitmap shows that the function leaves all painting
  // to it.
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X) ASSERT_EQ(B.GetPixel(X, Y), Marker);
}

// The rule looks at Right and Bottom themselves, not at the width and height: Rect(-10, -10, 0,
// 10) is 10 by 20 and still draws nothing.
TEST(Gradient, ARectangleWithRightOrBottomZeroDrawsNothing) {
  const std::array<TColor, 5> Colors = {clRed, clBlue, clLime, clWhite, clBlack};
  for (TRect R : {Rect(0, 0, 0, 10), Rect(0, 0, 10, 0), Rect(-10, -10, 0, 10), Rect(-10, -10, 10, 0)}) {
    for (TGradientStyle Style : {gsLine, gsEllipse, gsRect, gsCustomRect}) {
      TGradient G;
      G.SetGradientStyle(Style);
      // This handler would paint if it were called, so the custom style cannot pass merely by
      // having an idle handler.
      G.OnDrawRect = TDrawRectEvent([](TObject*, TCanvas* C, TRect S) { C->FillRect(S); });
      TCanvas C;
      TBitmap B(20, 20);
      Fill(B, Marker);
      // A canvas whose origin is in the middle of the bitmap shows negative coordinates too.
      C.SetTarget(&B, Point(10, 10), Rect(-10, -10, 10, 10));
      DrawGradient(&C, R, &G);
      FillLinearGradient(&C, R, Colors, 2, diHorizonal, 1);
      FillLinearGradient(&C, R, Colors, 2, diVertical, 1);
      for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 20; ++X) ASSERT_EQ(B.GetPixel(X, Y), Marker) << Style << " " << X << "," << Y;
    }
  }
}

TEST(Gradient, TooSmallForOnePixelPerSegmentStepsOneSegmentPerStep) {
  // Three rows for four segments: SegLen would be 0 and counts as 1, so each
  // band moves the walker on by a whole segment.
  const std::array<TColor, 5> Colors = {RGB(100, 0, 0), RGB(110, 0, 0), RGB(130, 0, 0), RGB(160, 0, 0), RGB(200, 0, 0)};
  // With SegLen 1 the step to row P uses segment P. Row 1 adds the second difference, 20, and row
  // 2 the third, 30; the first difference, 10, is never added.
  TBitmap B(4, 3);
  FillLinearGradient(B.Canvas(), Rect(0, 0, 4, 3), Colors, 4, diHorizonal, 1);
  EXPECT_EQ(B.GetPixel(0, 0), RGB(100, 0, 0));
  EXPECT_EQ(B.GetPixel(0, 1), RGB(120, 0, 0));
  EXPECT_EQ(B.GetPixel(0, 2), RGB(150, 0, 0));
  // The shape styles and the line strip survive tiny rectangles too.
  for (TGradientStyle Style : {gsLine, gsEllipse, gsRect}) {
    for (int Size : {1, 2, 3, 5, 7}) {
      TGradient G;
      G.SetGradientStyle(Style);
      G.SetColorCount(4);
      G.SetLineSize(1);
      TBitmap T(Size, Size);
      DrawGradient(T.Canvas(), Rect(0, 0, Size, Size), &G);
      // GetPixel gives 0xFFFFFFFF outside the bitmap, so a top byte of 0 means a plain colour was
      // read. Sizes 1 to 3 are smaller than the four segments, where a plain division would give a
      // segment length of 0.
      EXPECT_EQ(T.GetPixel(0, 0) >> 24, 0u) << Style << " " << Size;
    }
  }
}

TEST(Gradient, ALineSizeBelowOneCountsAsOne) {
  const std::array<TColor, 3> Colors = {clBlack, RGB(90, 90, 90), RGB(90, 90, 90)};
  TBitmap A(3, 9), B(3, 9);
  FillLinearGradient(A.Canvas(), Rect(0, 0, 3, 9), Colors, 2, diHorizonal, 1);
  FillLinearGradient(B.Canvas(), Rect(0, 0, 3, 9), Colors, 2, diHorizonal, -4);
  for (int Y = 0; Y < 9; ++Y) EXPECT_EQ(A.GetPixel(1, Y), B.GetPixel(1, Y)) << Y;
  // SegLen is 9 / 2 = 4, so row 2 holds two quarters of 90. The fixed value keeps two equally
  // blank bitmaps from passing.
  EXPECT_EQ(A.GetPixel(1, 2), RGB(45, 45, 45));
}

// ---- The description ----

TEST(TGradient, DefaultsAndStoredProperties) {
  TGradient G;
  EXPECT_EQ(G.GradientStyle(), gsLine);
  EXPECT_EQ(G.LineSize(), 3);
  EXPECT_EQ(G.Color1(), clGray);
  EXPECT_EQ(G.Color2(), clWhite);
  EXPECT_EQ(G.Color3(), clSilver);
  EXPECT_EQ(G.Color4(), clWhite);
  EXPECT_EQ(G.Color5(), clBlack);
  EXPECT_EQ(G.ColorCount(), 3);
  EXPECT_EQ(G.LineDirection(), diHorizonal);
  // The names are compared as a list, so the order of the properties is checked along with their
  // presence, events last.
  std::vector<std::string> Names;
  for (const TPropInfo* P : G.ClassInfo().Properties()) {
    Names.emplace_back(P->Name);
    // None declares a default (events are stored when bound).
    if (P->Kind != TPropKind::Event) {
      EXPECT_TRUE(P->IsStored(G)) << P->Name;
    }
  }
  const std::vector<std::string> Expected = {"GradientStyle", "LineSize",   "Color1",  "Color2",
                                             "Color3",        "Color4",     "Color5",  "ColorCount",
                                             "LineDirection", "OnDrawRect", "OnChange"};
  EXPECT_EQ(Names, Expected);
  // Text and value must map to each other in both directions, with exactly this spelling.
  EXPECT_EQ(IntToIdent(DirectionIdents(), diHorizonal), "diHorizonal");
  EXPECT_EQ(IdentToInt(DirectionIdents(), "diHorizonal"), diHorizonal);
  EXPECT_EQ(IdentToInt(GradientStyleIdents(), "gsCustomRect"), gsCustomRect);
}

// The cases share one G and run in order, each starting from what the earlier ones left. The
// "same" cases at the top rely on the defaults, and the out-of-range case on the count of 4 set
// just before it.
TEST(TGradient, SettersReportOnlyRealChanges) {
  TGradient G;
  int Changes = 0;
  TObject* Sender = nullptr;
  G.OnChange = TNotifyEvent([&](TObject* S) {
    ++Changes;
    Sender = S;
  });
  const struct {
    const char* Name;
    void (*Set)(TGradient&);
    int Expected;
  } Cases[] = {
      {"same style", [](TGradient& X) { X.SetGradientStyle(gsLine); }, 0},
      {"new style", [](TGradient& X) { X.SetGradientStyle(gsEllipse); }, 1},
      {"same line size", [](TGradient& X) { X.SetLineSize(3); }, 0},
      {"new line size", [](TGradient& X) { X.SetLineSize(1); }, 1},
      {"same colour", [](TGradient& X) { X.SetColor1(clGray); }, 0},
      {"new colours",
       [](TGradient& X) {
         X.SetColor1(clRed);
         X.SetColor2(clRed);
         X.SetColor3(clRed);
         X.SetColor4(clRed);
         X.SetColor5(clRed);
       },
       5},
      {"same count", [](TGradient& X) { X.SetColorCount(3); }, 0},
      {"new count", [](TGradient& X) { X.SetColorCount(4); }, 1},
      {"count out of range",
       [](TGradient& X) {
         X.SetColorCount(0);
         X.SetColorCount(5);
       },
       0},
      {"same direction", [](TGradient& X) { X.SetLineDirection(diHorizonal); }, 0},
      {"new direction", [](TGradient& X) { X.SetLineDirection(diVertical); }, 1},
  };
  for (const auto& C : Cases) {
    Changes = 0;
    C.Set(G);
    EXPECT_EQ(Changes, C.Expected) << C.Name;
  }
  EXPECT_EQ(Sender, &G);
  // Values outside 1 to 4 are ignored, not clamped: clamping would have taken the count from 4 to
  // 1 and back to 4 and reported twice.
  EXPECT_EQ(G.ColorCount(), 4);
}

// Five values differ from the defaults of Dest, yet one report is expected, so the copy must not
// notify once per property.
TEST(TGradient, CopyFromCopiesTheValuesAndReportsOnce) {
  TGradient Source, Dest;
  Source.SetGradientStyle(gsRect);
  Source.SetLineSize(7);
  Source.SetColor3(clNavy);
  Source.SetColorCount(1);
  Source.SetLineDirection(diVertical);
  Source.OnDrawRect = TDrawRectEvent([](TObject*, TCanvas*, TRect) {});
  int SourceChanges = 0;
  Source.OnChange = TNotifyEvent([&](TObject*) { ++SourceChanges; });
  int Changes = 0;
  Dest.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Dest.CopyFrom(&Source);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Dest.GradientStyle(), gsRect);
  EXPECT_EQ(Dest.LineSize(), 7);
  EXPECT_EQ(Dest.Color3(), clNavy);
  EXPECT_EQ(Dest.ColorCount(), 1);
  EXPECT_EQ(Dest.LineDirection(), diVertical);
  EXPECT_FALSE(Dest.OnDrawRect);  // the events stay
  Dest.CopyFrom(&Source);         // nothing differs, and it still reports
  EXPECT_EQ(Changes, 2);
  // The handler was bound after the source was set up, so it would count only reports caused by
  // CopyFrom, which must leave the source silent.
  EXPECT_EQ(SourceChanges, 0);
}

}  // namespace
