// The drawing helpers of the bevel buttons, on small bitmaps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/bibtns/bi_procs.h"
#include "vcl/backend/HeadlessBackend.h"

namespace {

// Checks the drawing helpers of the bevel buttons by letting them draw on small bitmaps and
// reading single pixels back. A test usually fills a bitmap with a background colour, calls a
// helper on the bitmap or its canvas, and compares chosen points, among them points just outside
// the drawn area. Fill has to come before the helper, as it overwrites the whole bitmap. The
// screen depth test draws nothing: it swaps the installed backend and puts the previous one back
// at the end.
struct TPixel {
  int X, Y;
  TColor Expected;
};

// Uses EXPECT, so one wrong pixel does not hide the others in the table.
void ExpectPixels(const TBitmap& B, const std::vector<TPixel>& Table) {
  for (const TPixel& P : Table) EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << "at (" << P.X << ", " << P.Y << ")";
}

void Fill(TBitmap& B, TColor Color) {
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) B.SetPixel(X, Y, Color);
}

// Lists the pixels row by row from the top. The size is not part of the result, so it suits
// comparing a bitmap with its own earlier state.
std::vector<TColor> PixelsOf(const TBitmap& B) {
  std::vector<TColor> Out;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) Out.push_back(B.GetPixel(X, Y));
  return Out;
}

TEST(BiProcs, IntegerAndRectangleHelpers) {
  EXPECT_EQ(IntMax(3, -7), 3);
  EXPECT_EQ(IntMax(-7, 3), 3);
  EXPECT_EQ(IntMin(3, -7), -7);
  EXPECT_EQ(IntMin(-7, 3), -7);
  // Right and bottom edges are exclusive: 10 - 2 = 8 and 4 - 3 = 1.
  EXPECT_EQ(RectWidth(Rect(2, 3, 10, 4)), 8);
  EXPECT_EQ(RectHeight(Rect(2, 3, 10, 4)), 1);
}

TEST(BiProcs, GrayOutThresholdsByBrightness) {
  const TColor Key = RGB(1, 2, 3);
  const TColor Light = RGB(10, 20, 30);
  struct TCase {
    TColor Pixel, Expected;
  };
  // The numbers beside the cases are red + green + blue. Above 550 gives white, 251 to 550 the
  // light colour, 61 to 250 the shadow colour, and 60 or less black. The key sums to 6 and would
  // turn black if it were not spared.
  const std::vector<TCase> Cases{
      {RGB(255, 255, 41), clWhite},                  // 551
      {RGB(255, 255, 40), Light},                    // 550
      {RGB(100, 100, 51), Light},                    // 251
      {RGB(100, 100, 50), ColorToRGB(clBtnShadow)},  // 250
      {RGB(20, 20, 21), ColorToRGB(clBtnShadow)},    // 61
      {RGB(20, 20, 20), clBlack},                    // 60
      {Key, Key},                                    // the key colour stays
  };
  // One column more than there are cases, because column 0 holds the key colour.
  TBitmap B(static_cast<int>(Cases.size()) + 1, 1);
  // GrayOutBitmap is not told the key; it takes it from this corner pixel.
  B.SetPixel(0, 0, Key);
  for (std::size_t I = 0; I < Cases.size(); ++I) B.SetPixel(static_cast<int>(I) + 1, 0, Cases[I].Pixel);
  GrayOutBitmap(&B, Light, clBtnShadow);
  EXPECT_EQ(B.GetPixel(0, 0), Key);
  for (std::size_t I = 0; I < Cases.size(); ++I)
    EXPECT_EQ(B.GetPixel(static_cast<int>(I) + 1, 0), Cases[I].Expected) << "case " << I;
}

TEST(BiProcs, GrayOutOnlySmallBitmaps) {
  struct TCase {
    int W, H;
    TColor Expected;
  };
  // 200 * 3 = 600 lies above 550, so a bitmap that is processed turns white; one column more than
  // 100 and it is left as it was.
  for (const TCase& C : {TCase{100, 100, clWhite}, TCase{101, 100, RGB(200, 200, 200)}}) {
    TBitmap B(C.W, C.H);
    Fill(B, RGB(200, 200, 200));
    // Without a different corner the grey itself would be the key and nothing would change.
    B.SetPixel(0, 0, clBlack);
    GrayOutBitmap(&B, clSilver, clGray);
    EXPECT_EQ(B.GetPixel(50, 50), C.Expected) << C.W << " x " << C.H;
    EXPECT_EQ(B.GetPixel(0, 0), clBlack);
  }
}

// A 16 x 16 glyph: red with a fuchsia (transparent) frame and one fuchsia pixel inside.
void MakeKeyedGlyph(TBitmap& G) {
  G.SetSize(16, 16);
  Fill(G, clRed);
  for (int I = 0; I < 16; ++I) {
    G.SetPixel(I, 0, clFuchsia);
    G.SetPixel(I, 15, clFuchsia);
    G.SetPixel(0, I, clFuchsia);
    G.SetPixel(15, I, clFuchsia);
  }
  // A key pixel away from the frame shows that transparency is decided pixel by pixel, not just at
  // the edges.
  G.SetPixel(8, 8, clFuchsia);
}

TEST(BiProcs, TransparentDrawingKeepsDestinationAtKeyPixelsAndSourceUnchanged) {
  // The palette-relative flag of the transparent colour does not matter.
  for (TColor Key : {clFuchsia, clFuchsia | clPaletteRelative}) {
    TBitmap Glyph;
    MakeKeyedGlyph(Glyph);
    const std::vector<TColor> Before = PixelsOf(Glyph);
    TBitmap Dest(24, 24);
    Fill(Dest, clBlue);
    // Glyph pixel (x, y) lands on (x + 3, y + 2), so the inner key pixel (8, 8) is looked up at
    // (11, 10).
    DrawBitmapTransparent(Dest.Canvas(), 3, 2, &Glyph, Key);
    ExpectPixels(Dest, {
                           {3, 2, clBlue},    // key frame: destination shows
                           {18, 17, clBlue},  // last key pixel of the glyph
                           {4, 3, clRed},     // first opaque pixel
                           {17, 16, clRed},   // last opaque pixel
                           {11, 10, clBlue},  // the key pixel inside
                           {10, 10, clRed},
                           {2, 2, clBlue},  // outside the glyph
                           {19, 18, clBlue},
                       });
    EXPECT_EQ(PixelsOf(Glyph), Before);
  }
}

TEST(BiProcs, DrawBitmapRectWithoutTransparencyCopiesThePart) {
  TBitmap Source(8, 8);
  Fill(Source, clGreen);
  // The yellow part is ringed with green, so reading outside the given rectangle would show.
  for (int Y = 2; Y < 6; ++Y)
    for (int X = 2; X < 6; ++X) Source.SetPixel(X, Y, clYellow);
  TBitmap Dest(12, 12);
  Fill(Dest, clBlue);
  // W = 0 draws the part unscaled even though H is not 0.
  DrawBitmapRect(Dest.Canvas(), 1, 1, 0, 9, Rect(2, 2, 6, 6), &Source, clNone);
  // The 4 x 4 part covers 1 to 4 both ways. (4, 8) would be yellow if the height of 9 had been
  // used.
  ExpectPixels(Dest, {{1, 1, clYellow}, {4, 4, clYellow}, {5, 5, clBlue}, {0, 0, clBlue}, {4, 8, clBlue}});
  // Both sizes given: scaled into W x H.
  DrawBitmapRect(Dest.Canvas(), 0, 0, 8, 8, Rect(2, 2, 6, 6), &Source, clNone);
  ExpectPixels(Dest, {{0, 0, clYellow}, {7, 7, clYellow}, {8, 8, clBlue}});
}

TEST(BiProcs, DropDownMarkIsASmallTriangleInTheFontColour) {
  TBitmap B(8, 6);
  Fill(B, clWhite);
  B.Canvas()->Font()->SetColor(clNavy);
  DrawDropDownMark(B.Canvas(), 2, 1);
  ExpectPixels(B, {{2, 1, clNavy},
                   {5, 1, clNavy},
                   {4, 3, clNavy},
                   {1, 1, clWhite},
                   {6, 1, clWhite},
                   {4, 4, clWhite},
                   {3, 0, clWhite}});
}

TEST(BiProcs, ScreenColorBitsFromTheBackend) {
  struct TCase {
    int Bits;
    int Expected;
  };
  auto Owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend* H = Owned.get();
  // The displaced backend comes back to the caller, who keeps it to restore it later.
  std::unique_ptr<TBackend> Previous = InstallBackend(std::move(Owned));
  EXPECT_EQ(ScreenColorBits(), 32);  // the headless backend's own depth
  // 264 is 256 + 8 and has to come out as 8, as if just the low eight bits counted.
  for (const TCase& C : {TCase{32, 32}, TCase{16, 16}, TCase{8, 8}, TCase{264, 8}}) {
    H->SetScreenBitsPerPixel(C.Bits);
    EXPECT_EQ(ScreenColorBits(), C.Expected);
  }
  InstallBackend(nullptr);
  EXPECT_EQ(ScreenColorBits(), 32);  // no backend: drawn as for true colour
  InstallBackend(std::move(Previous));
}

TEST(BiProcs, ButtonBevelIsTwoPixelsDeepInSystemColours) {
  const TColor Face = RGB(1, 2, 3);
  const TColor DkShadow = ColorToRGB(cl3DDkShadow);
  const TColor Highlight = ColorToRGB(clBtnHighlight);
  const TColor Shadow = ColorToRGB(clBtnShadow);
  TBitmap B(6, 6);

  Fill(B, Face);
  DrawButtonBevel(B.Canvas(), Rect(0, 0, 6, 6), false);
  ExpectPixels(B, {
                      {2, 5, DkShadow},   // outer bottom
                      {5, 2, DkShadow},   // outer right
                      {2, 0, Highlight},  // top
                      {0, 2, Highlight},  // left
                      {2, 4, Shadow},     // inner bottom
                      {4, 2, Shadow},     // inner right
                      {2, 1, Face},       // no inner top or left line
                      {1, 2, Face},
                      {2, 2, Face},
                  });

  // Repainting the face is needed: the pressed bevel leaves (2, 4) and (4, 2) alone, and they
  // still hold the shadow of the raised one.
  Fill(B, Face);
  DrawButtonBevel(B.Canvas(), Rect(0, 0, 6, 6), true);
  ExpectPixels(B, {
                      {2, 0, DkShadow},   // outer top
                      {0, 2, DkShadow},   // outer left
                      {2, 5, Highlight},  // outer bottom
                      {5, 2, Highlight},  // outer right
                      {2, 1, Shadow},     // inner top
                      {1, 2, Shadow},     // inner left
                      {2, 4, Face},       // no inner bottom or right line
                      {4, 2, Face},
                      {3, 3, Face},
                  });
}

}  // namespace
