/*
 * Checks colours, bitmaps, brushes and the canvas operations that fill, copy and frame. A typical
 * test draws on a small TBitmap through its canvas and then reads single pixels back, choosing
 * those on both sides of an edge or clip. New pixels are white and reads outside the bitmap give
 * 0xFFFFFFFF, and the expected values build on both. Several tests also check what a call leaves
 * behind, such as the pen width, the brush style or an adjusted rectangle.
 */
#include <gtest/gtest.h>

#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

namespace {
struct TPixelCase {
  int X, Y;
  TColor Expected;
};

// Compares single pixels and names the position of each failure. The checks do not stop the test,
// so one run shows all wrong pixels.
void ExpectPixels(const TBitmap& B, std::initializer_list<TPixelCase> Cases, const char* What = "") {
  for (const TPixelCase& P : Cases) EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << What << " at " << P.X << "," << P.Y;
}
}  // namespace

// Two entries differ only in the top byte, 0x02 and 0x00, and give the same colour, so that byte
// is dropped. clNone is the exception and passes through unchanged.
TEST(Colors, SystemColoursResolveToTheClassicScheme) {
  const struct {
    TColor Color, Rgb;
  } Cases[] = {
      {clBtnFace, RGB(192, 192, 192)}, {clBtnHighlight, clWhite},        {clBtnShadow, RGB(128, 128, 128)},
      {cl3DDkShadow, clBlack},         {cl3DLight, RGB(192, 192, 192)},  {clWindow, clWhite},
      {clWindowText, clBlack},         {clHighlight, RGB(0, 0, 128)},    {clHighlightText, clWhite},
      {clInfoBk, RGB(255, 255, 225)},  {clGrayText, RGB(128, 128, 128)}, {clBtnText, clBlack},
      {0x02123456, 0x123456},          {0x00123456, 0x123456},           {clNone, clNone},
  };
  for (const auto& C : Cases) EXPECT_EQ(ColorToRGB(C.Color), C.Rgb) << std::hex << C.Color;
}

TEST(Colors, NamesAreRegisteredForLayouts) {
  EXPECT_EQ(IdentToInt(ColorIdents(), "clBtnFace"), static_cast<std::int64_t>(clBtnFace));
  // Two names share one value. Both can be read, but the way back from the value has to give
  // clSilver.
  EXPECT_EQ(IdentToInt(ColorIdents(), "clLtGray"), static_cast<std::int64_t>(clSilver));
  EXPECT_EQ(IntToIdent(ColorIdents(), clSilver), "clSilver");
  EXPECT_EQ(IntToIdent(ColorIdents(), clNone), "clNone");
}

TEST(Bitmap, SetSizeKeepsPixelsAndWhitensNewOnes) {
  TBitmap B(2, 2);
  B.SetPixel(1, 1, clRed);
  B.SetSize(3, 3);
  // (3, 0) and (-1, 0) lie just outside the 3 by 3 bitmap and read as 0xFFFFFFFF, which differs
  // from white, 0xFFFFFF.
  ExpectPixels(B, {{1, 1, clRed}, {2, 2, clWhite}, {0, 2, clWhite}, {3, 0, 0xFFFFFFFF}, {-1, 0, 0xFFFFFFFF}});
  B.SetSize(1, 1);
  EXPECT_EQ(B.GetPixel(1, 1), 0xFFFFFFFFu);
  EXPECT_THROW(B.SetSize(-1, 4), EInvalidGraphic);
  // 2^20 by 2^20 is 2^40 pixels, more than 32 bits can count. The refused calls must leave the
  // size alone, as the width check below shows.
  EXPECT_THROW(B.SetSize(1 << 20, 1 << 20), EInvalidGraphic);
  EXPECT_EQ(B.Width(), 1);
}

// Without an explicit colour, the key is the bottom-left pixel, here (0, 1), with
// clPaletteRelative added; a monochrome bitmap uses white instead. An explicit colour wins over
// both until clDefault brings the automatic rule back.
TEST(Bitmap, TransparentColourRules) {
  TBitmap B(2, 2);
  B.SetPixel(0, 1, clLime);
  EXPECT_EQ(B.TransparentColor(), clLime | clPaletteRelative);
  B.SetMonochrome(true);
  EXPECT_EQ(B.TransparentColor(), clWhite);
  B.SetTransparentColor(clRed);
  EXPECT_EQ(B.TransparentColor(), clRed);
  B.SetTransparentColor(clDefault);
  B.SetMonochrome(false);
  EXPECT_EQ(B.TransparentColor(), clLime | clPaletteRelative);
}

TEST(Bitmap, ChangesAreReported) {
  TBitmap B(4, 4);
  int Count = 0;
  B.OnChange = TNotifyEvent([&](TObject*) { ++Count; });
  TCanvas* C = B.Canvas();
  int CanvasCount = 0;
  // Binding a handler to the canvas must not cut off the bitmap's own reports. The two drawing
  // calls reach both counters, while SetSize reaches only the bitmap's, hence 3 and 2.
  C->OnChange = TNotifyEvent([&](TObject*) { ++CanvasCount; });
  C->FillRect(Rect(0, 0, 2, 2));
  C->Ellipse(0, 0, 4, 4);
  B.SetSize(5, 5);
  EXPECT_EQ(Count, 3);
  EXPECT_EQ(CanvasCount, 2);
}

TEST(Brush, ColourStyleAndPatternRules) {
  TBrush B;
  B.SetStyle(bsClear);
  EXPECT_EQ(B.Color(), clWhite);
  // Setting a colour on a clear brush also makes it solid, so code that wants a clear brush must
  // set the style after the colour.
  B.SetColor(clRed);
  EXPECT_EQ(B.Style(), bsSolid);
  TBitmap P(2, 2);
  B.SetBitmap(&P);
  ASSERT_NE(B.Bitmap(), nullptr);
  EXPECT_NE(B.Bitmap(), &P);  // its own copy
  // Removing the pattern resets the brush to solid white; the red set earlier does not come back.
  B.SetBitmap(nullptr);
  EXPECT_EQ(B.Bitmap(), nullptr);
  EXPECT_EQ(B.Style(), bsSolid);
  EXPECT_EQ(B.Color(), clWhite);
}

TEST(Canvas, FillRectClipsAndRepeatsPatternsFromTheBitmapOrigin) {
  TBitmap Target(10, 10);
  TCanvas C;
  // A control's canvas at (3, 2) of the frame, 4 x 4 pixels visible.
  C.SetTarget(&Target, Point(3, 2), Rect(0, 0, 4, 4));
  TBitmap Pattern(2, 2);
  Pattern.SetPixel(0, 0, clBlack);
  Pattern.SetPixel(1, 1, clBlack);
  C.Brush()->SetBitmap(&Pattern);
  // Far larger than the clip on each side. The pattern repeats from the target's corner, not the
  // canvas origin: canvas (0, 0) is frame (3, 2), which takes pattern pixel (1, 0), white.
  C.FillRect(Rect(-5, -5, 20, 20));
  ExpectPixels(Target, {
                           {2, 2, clWhite},  // left of the clip
                           {3, 2, clWhite},  // frame (3, 2): pattern (1, 0)
                           {4, 2, clBlack},  // frame (4, 2): pattern (0, 0)
                           {4, 3, clWhite},
                           {3, 3, clBlack},
                           {6, 4, clBlack},  // last visible column
                           {5, 5, clBlack},  // last visible row
                           {7, 4, clWhite},
                           {5, 6, clWhite},
                       });
  // Canvas (1, 0) is frame (4, 2), so reading is shifted by the origin just as drawing is.
  EXPECT_EQ(C.GetPixel(1, 0), clBlack);
  EXPECT_EQ(C.GetPixel(4, 0), 0xFFFFFFFFu);  // outside the clip
  C.Brush()->SetBitmap(nullptr);
  C.Brush()->SetStyle(bsClear);
  C.Brush()->SetColor(clRed);
  C.FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(Target.GetPixel(3, 2), clRed);
  // A clear brush must paint nothing, so the red pixel from the fill before survives.
  C.Brush()->SetStyle(bsClear);
  C.FillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(Target.GetPixel(3, 2), clRed);
}

TEST(Canvas, RasterOperations) {
  // One pixel copied from a source of 0x0000F0F0 onto a destination of 0x00CCAA33.
  constexpr TColor S = 0x00F0F0, D = 0xCCAA33;
  // ~ also sets the top byte, so results that invert something are masked to 24 bits. With these
  // values SRCINVERT gives 0xCC5AC3 and SRCERASE gives 0x0050C0.
  const struct {
    TCopyMode Rop;
    TColor Expected;
  } Cases[] = {
      {SRCCOPY, S},
      {SRCPAINT, S | D},
      {SRCAND, S & D},
      {SRCINVERT, S ^ D},
      {SRCERASE, S & ~D & 0xFFFFFF},
      {NOTSRCCOPY, ~S & 0xFFFFFF},
      {NOTSRCERASE, ~(S | D) & 0xFFFFFF},
      {MERGEPAINT, (~S | D) & 0xFFFFFF},
      {DSTINVERT, ~D & 0xFFFFFF},
      {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
      {0x00F00021 /* pattern copy */, clRed},
      {0x005A0049 /* pattern XOR dest */, clRed ^ D},
  };
  TBitmap Src(2, 1), Dst(2, 1);
  Src.SetPixel(0, 0, S);
  for (const auto& C : Cases) {
    // Both pixels are reset for each case. The second lies outside the one-pixel target and must
    // keep D whatever the operation does.
    Dst.SetPixel(0, 0, D);
    Dst.SetPixel(1, 0, D);
    Dst.Canvas()->Brush()->SetColor(clRed);
    BitBlt(Dst.Canvas(), 0, 0, 1, 1, Src.Canvas(), 0, 0, C.Rop);
    EXPECT_EQ(Dst.GetPixel(0, 0), C.Expected) << std::hex << C.Rop;
    EXPECT_EQ(Dst.GetPixel(1, 0), D) << std::hex << C.Rop;
  }
}

TEST(Canvas, CopyRectLeavesPixelsOutsideTheSourceAlone) {
  TBitmap Src(2, 2), Dst(4, 4);
  Src.Canvas()->Brush()->SetColor(clBlue);
  Src.Canvas()->FillRect(Rect(0, 0, 2, 2));
  // The source rectangle starts at (1, 1) of a 2 by 2 bitmap, so only one of its nine pixels
  // exists. That one lands on (0, 0); the others must not be painted.
  Dst.Canvas()->CopyRect(Rect(0, 0, 3, 3), Src.Canvas(), Rect(1, 1, 4, 4));
  ExpectPixels(Dst, {{0, 0, clBlue}, {1, 0, clWhite}, {0, 1, clWhite}, {1, 1, clWhite}});
  // Overlapping copy within one bitmap sees the original pixels.
  TBitmap B(4, 1);
  B.SetPixel(0, 0, clRed);
  // Copying left to right in place would carry the red pixel on through columns 2 and 3.
  B.Canvas()->CopyRect(Rect(1, 0, 4, 1), B.Canvas(), Rect(0, 0, 3, 1));
  ExpectPixels(B, {{1, 0, clRed}, {2, 0, clWhite}, {3, 0, clWhite}});
}

TEST(Canvas, DrawLeavesTheTransparentColourOut) {
  TBitmap G(2, 2), Dst(4, 4);
  G.SetPixel(0, 0, clRed);  // the bottom-left pixel (0, 1) stays white: the key
  Dst.Canvas()->Brush()->SetColor(clBlue);
  Dst.Canvas()->FillRect(Rect(0, 0, 4, 4));
  G.SetTransparent(true);
  // Drawn at (1, 1), so pixel (0, 0) lands on (1, 1). The three white pixels equal the key, and
  // the blue below them stays.
  Dst.Canvas()->Draw(1, 1, &G);
  ExpectPixels(Dst, {{1, 1, clRed}, {2, 1, clBlue}, {1, 2, clBlue}, {0, 0, clBlue}});
  G.SetTransparent(false);
  Dst.Canvas()->Draw(1, 1, &G);
  ExpectPixels(Dst, {{2, 1, clWhite}, {2, 2, clWhite}, {3, 3, clBlue}});
  // StretchDraw doubles each pixel.
  Dst.Canvas()->StretchDraw(Rect(0, 0, 4, 4), &G);
  ExpectPixels(Dst, {{0, 0, clRed}, {1, 1, clRed}, {2, 1, clWhite}, {1, 2, clWhite}});
}

// Two nested frames of one pixel each are drawn, and R moves in by 2 per side, from (0, 0, 6, 5)
// to (2, 2, 4, 3). The second colour is drawn over both corners it shares with the first, top
// right and bottom left.
TEST(Frame3D, CornersAndShrinking) {
  TBitmap B(6, 5);
  TRect R = Rect(0, 0, 6, 5);
  B.Canvas()->Pen()->SetWidth(3);
  Frame3D(B.Canvas(), R, clWhite - 1, clBlack, 2);
  // One less than white, so the frame can be told from pixels that were never painted.
  const TColor T = clWhite - 1;
  EXPECT_EQ(R, Rect(2, 2, 4, 3));
  // The pen had width 3 before the call and is left at 1, not restored.
  EXPECT_EQ(B.Canvas()->Pen()->Width(), 1);
  ExpectPixels(B, {
                      {0, 0, T},
                      {4, 0, T},
                      {5, 0, clBlack},  // top row, top-right corner
                      {0, 3, T},
                      {0, 4, clBlack},
                      {5, 4, clBlack},  // left column, bottom-left corner
                      {1, 1, T},
                      {4, 1, clBlack},
                      {1, 3, clBlack},  // second frame
                      {3, 1, T},
                      {2, 2, clWhite},  // inside untouched
                  });
  TRect Z = Rect(0, 0, 6, 5);
  // Width 0 draws no frame and must not move the rectangle.
  Frame3D(B.Canvas(), Z, clRed, clRed, 0);
  EXPECT_EQ(Z, Rect(0, 0, 6, 5));
}

TEST(DrawEdge, EdgeColoursAndSides) {
  // The inner columns are sampled one pixel in, at (1, 2) and (2, 4). A single edge draws just one
  // line at the border, so there the inner samples stay red.
  const struct {
    unsigned Edge, Flags;
    TColor Left, Top, Right, Bottom, InnerLeft, InnerBottom;
  } Cases[] = {
      {EDGE_RAISED, BF_RECT, RGB(192, 192, 192), RGB(192, 192, 192), clBlack, clBlack, clWhite, RGB(128, 128, 128)},
      {EDGE_SUNKEN, BF_RECT, RGB(128, 128, 128), RGB(128, 128, 128), clWhite, clWhite, clBlack, RGB(192, 192, 192)},
      {BDR_SUNKENINNER, BF_TOPLEFT, clBlack, clBlack, clRed, clRed, clRed, clRed},
      {BDR_RAISEDOUTER, BF_BOTTOMRIGHT, clRed, clRed, clBlack, clBlack, clRed, clRed},
  };
  for (const auto& C : Cases) {
    TBitmap B(6, 6);
    B.Canvas()->Brush()->SetColor(clRed);
    B.Canvas()->FillRect(Rect(0, 0, 6, 6));
    TRect R = Rect(0, 0, 6, 6);
    DrawEdge(B.Canvas(), R, C.Edge, C.Flags | BF_ADJUST);
    // The text made from the edge number is a temporary that lives until this call ends, long
    // enough for the messages.
    ExpectPixels(
        B,
        {{0, 2, C.Left}, {2, 0, C.Top}, {5, 2, C.Right}, {2, 5, C.Bottom}, {1, 2, C.InnerLeft}, {2, 4, C.InnerBottom}},
        std::to_string(C.Edge).c_str());
  }
  TRect R = Rect(0, 0, 6, 6);
  TBitmap B(6, 6);
  DrawEdge(B.Canvas(), R, EDGE_RAISED, BF_RECT | BF_ADJUST);
  // A raised edge is an outer and an inner line, so BF_ADJUST moves each side in by 2.
  EXPECT_EQ(R, Rect(2, 2, 4, 4));
}

TEST(Canvas, BitmapCanvasClipsToTheWholeBitmap) {
  TBitmap B(5, 3);
  EXPECT_EQ(B.Canvas()->ClipRect(), Rect(0, 0, 5, 3));
  // The canvas was already in use before the resize, so its clip has to follow the new size.
  B.SetSize(8, 9);
  EXPECT_EQ(B.Canvas()->ClipRect(), Rect(0, 0, 8, 9));
}
