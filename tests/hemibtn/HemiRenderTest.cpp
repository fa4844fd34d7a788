// The face rendering on its own: look in, three images out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/hemibtn/HemiRender.h"

namespace {

struct TPix {
  int X, Y;
  TColor Expected;
};

TColor Gray(int G) { return RGB(G, G, G); }

// The program's buttons: 17 x 17, orange, one lowered inner bevel of width 1.
THemisphereLook ReferenceLook() {
  THemisphereLook L;
  L.Width = 17;
  L.Height = 17;
  L.FaceR = 255;
  L.FaceG = 128;
  L.FaceB = 64;
  L.BevelInner = hbLowered;
  L.BevelOuter = hbNone;
  L.BevelWidth = 1;
  return L;
}

struct TImages {
  TBitmap Out, In, Mask;
};

std::unique_ptr<TImages> Render(const THemisphereLook& L) {
  auto I = std::make_unique<TImages>();
  EXPECT_TRUE(RenderHemisphere(L, I->Out, I->In, I->Mask));
  return I;
}

void ExpectPixels(const TBitmap& B, const std::vector<TPix>& Table, const char* What) {
  for (const TPix& P : Table)
    EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << What << " at (" << P.X << ", " << P.Y << ")";
}

bool SameImage(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.GetPixel(X, Y) != B.GetPixel(X, Y)) return false;
  return true;
}

// A white strip with black ink at the given points.
std::unique_ptr<TBitmap> InkGlyph(int W, int H, const std::vector<TPoint>& Ink) {
  auto G = std::make_unique<TBitmap>(W, H);
  for (TPoint P : Ink) G->SetPixel(P.X, P.Y, clBlack);
  return G;
}

TEST(HemiRender, ReferenceButtonRows) {
  const auto I = Render(ReferenceLook());
  const std::vector<TColor> OutRow11{
      Gray(150),         Gray(153),         RGB(255, 182, 91), RGB(255, 181, 91), RGB(255, 180, 90), RGB(255, 179, 90),
      RGB(255, 177, 89), RGB(255, 174, 87), RGB(255, 167, 84), RGB(255, 167, 84), RGB(255, 156, 78), RGB(255, 143, 71),
      RGB(253, 127, 64), RGB(221, 111, 55), RGB(188, 94, 47),  Gray(249),         Gray(248)};
  const std::vector<TColor> InRow11{
      Gray(150),         Gray(153),         RGB(148, 74, 37),  RGB(149, 75, 37), RGB(151, 76, 38),  RGB(153, 77, 38),
      RGB(157, 79, 39),  RGB(164, 82, 41),  RGB(177, 89, 44),  RGB(177, 89, 44), RGB(198, 100, 50), RGB(226, 113, 57),
      RGB(255, 129, 64), RGB(255, 145, 73), RGB(255, 162, 81), Gray(249),        Gray(248)};
  const std::vector<int> Column0{-1, -1, 107, 108, 110, 113, 117, 122, 128, 135, 142, 150, 157, 164, 170, -1, -1};
  std::vector<TPix> Out, In;
  for (int X = 0; X < 17; ++X) {
    Out.push_back({X, 11, OutRow11[X]});
    In.push_back({X, 11, InRow11[X]});
  }
  // The evenly lit left half of the equator.
  for (int X = 1; X <= 8; ++X) {
    Out.push_back({X, 8, RGB(255, 202, 101)});
    In.push_back({X, 8, RGB(108, 54, 27)});
  }
  // Ring spill outside the mask, and the darkest and lightest ring pixels.
  for (int Y = 0; Y < 17; ++Y) {
    const TColor C = Column0[Y] < 0 ? clWhite : Gray(Column0[Y]);
    Out.push_back({0, Y, C});
    In.push_back({0, Y, C});
  }
  for (std::vector<TPix>* T : {&Out, &In}) {
    T->push_back({1, 1, Gray(106)});
    T->push_back({14, 14, Gray(254)});
  }
  ExpectPixels(I->Out, Out, "ImageOut");
  ExpectPixels(I->In, In, "ImageIn");
}

TEST(HemiRender, ReferenceMaskIsTheFilledCircle) {
  const auto I = Render(ReferenceLook());
  ASSERT_EQ(I->Mask.Width(), 17);
  ASSERT_EQ(I->Mask.Height(), 17);
  // Black columns of each row of the ellipse (0, 0, 17, 17).
  const int From[17] = {6, 4, 3, 2, 1, 1, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 6};
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) {
      const bool Inside = X >= From[Y] && X <= 16 - From[Y];
      EXPECT_EQ(I->Mask.GetPixel(X, Y), Inside ? clBlack : clWhite) << "(" << X << ", " << Y << ")";
    }
}

TEST(HemiRender, FlatGlyphIsCentredAndBlackStaysBlack) {
  const auto Plain = Render(ReferenceLook());
  // An 8 x 10 glyph: its column 0 lands on x = 5 and its row 0 on y = 4.
  const std::vector<TPoint> Ink{{0, 0}, {7, 0}, {3, 5}, {0, 8}, {7, 9}};
  const auto Glyph = InkGlyph(8, 10, Ink);
  THemisphereLook L = ReferenceLook();
  L.Glyph = Glyph.get();
  L.GlyphValid = true;
  const auto I = Render(L);
  for (const TBitmap* B : {&I->Out, &I->In})
    for (TPoint P : Ink) EXPECT_EQ(B->GetPixel(P.X + 5, P.Y + 4), clBlack) << P.X << ", " << P.Y;
  // Everywhere else the white of the glyph is transparent: the plain face shows.
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) {
      bool IsInk = false;
      for (TPoint P : Ink) IsInk |= (P.X + 5 == X && P.Y + 4 == Y);
      if (IsInk) continue;
      EXPECT_EQ(I->Out.GetPixel(X, Y), Plain->Out.GetPixel(X, Y)) << X << ", " << Y;
      EXPECT_EQ(I->In.GetPixel(X, Y), Plain->In.GetPixel(X, Y)) << X << ", " << Y;
    }
}

TEST(HemiRender, UnshadedLooksPressNothing) {
  const auto Glyph = InkGlyph(8, 10, {{2, 2}, {5, 6}});
  THemisphereLook Flat = ReferenceLook();
  Flat.AttenControl = 0;
  THemisphereLook Unshaded = ReferenceLook();
  Unshaded.FaceShaded = false;
  Unshaded.GlyphShaded = false;
  for (THemisphereLook* L : {&Flat, &Unshaded}) {
    L->Glyph = Glyph.get();
    L->GlyphValid = true;
    const auto I = Render(*L);
    EXPECT_TRUE(SameImage(I->Out, I->In));
    EXPECT_EQ(I->Out.GetPixel(8, 12), RGB(255, 128, 64));
    EXPECT_EQ(I->Out.GetPixel(4, 5), RGB(255, 128, 64));
  }
}

TEST(HemiRender, ShadeColor) {
  struct {
    TColor In;
    double S;
    TColor Out;
  } const Cases[] = {
      {RGB(255, 128, 64), 0.5773502692, RGB(255, 202, 101)},
      {RGB(255, 128, 64), -0.5773502692, RGB(108, 54, 27)},
      {RGB(0, 10, 0), 5.0, RGB(0, 60, 0)},       // a channel of 0 stays 0
      {RGB(100, 100, 100), -2.0, RGB(0, 0, 0)},  // clamped at 0
      {RGB(2, 6, 10), 0.25, RGB(2, 8, 12)},      // 0.5 and 2.5 round to even
      {RGB(255, 128, 64), 0.0, RGB(255, 128, 64)},
  };
  for (const auto& C : Cases) EXPECT_EQ(ShadeColor(C.In, C.S), C.Out) << std::hex << C.In << " by " << C.S;
}

TEST(HemiRender, RaisedRingOfWidthTwo) {
  TBitmap Ring(17, 17);
  DrawBevelRing(Ring, 1, 1, 16, 16, 2, true);
  int Lightest = 0, Darkest = 255;
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) {
      const TColor C = Ring.GetPixel(X, Y);
      if (C == clWhite) continue;
      ASSERT_EQ(GetRValue(C), GetGValue(C));
      Lightest = std::max(Lightest, GetRValue(C));
      Darkest = std::min(Darkest, GetRValue(C));
    }
  EXPECT_EQ(Lightest, 254);
  EXPECT_EQ(Darkest, 106);
  // Light at the upper left, dark at the lower right.
  EXPECT_GT(GetRValue(Ring.GetPixel(3, 3)), 200);
  EXPECT_LT(GetRValue(Ring.GetPixel(13, 13)), 150);
}

TEST(HemiRender, RingCentreOffsetFacesUp) {
  // A ring whose half-axes (2) are no larger than the stamp reach (2) covers
  // its own centre, which takes the upright gray.
  TBitmap Ring(5, 5);
  DrawBevelRing(Ring, 0, 0, 5, 5, 1, true);
  EXPECT_EQ(Ring.GetPixel(2, 2), Gray(202));
}

TEST(HemiRender, TransparentKeyIsTheStripsBottomLeft) {
  // Two 8 x 8 cells. The strip's bottom-left (in cell 1) is red, the key;
  // cell 2 is red with a white bottom-left corner and one black pixel.
  TBitmap Strip(16, 8);
  Strip.Canvas()->Brush()->SetColor(clRed);
  Strip.Canvas()->FillRect(Rect(0, 0, 16, 8));
  Strip.SetPixel(8, 7, clWhite);
  Strip.SetPixel(11, 2, clBlack);
  THemisphereLook L = ReferenceLook();
  L.Glyph = &Strip;
  L.GlyphValid = true;
  L.NumGlyphs = 2;
  L.GlyphIndex = 2;
  const auto Plain = Render(ReferenceLook());
  const auto I = Render(L);
  // Cell pixel (gx, gy) lands on (gx + 5, gy + 5).
  EXPECT_EQ(I->Out.GetPixel(8, 7), clBlack);
  EXPECT_EQ(I->Out.GetPixel(6, 6), Plain->Out.GetPixel(6, 6));    // red: transparent
  EXPECT_NE(I->Out.GetPixel(5, 12), Plain->Out.GetPixel(5, 12));  // white: opaque
}

TEST(HemiRender, CellPastTheStripIsOpaqueWhite) {
  const auto Glyph = InkGlyph(8, 8, {});
  THemisphereLook L = ReferenceLook();
  L.Glyph = Glyph.get();
  L.GlyphValid = true;
  L.NumGlyphs = 2;
  L.GlyphIndex = 3;  // cells of 4: the third starts past the strip
  const auto I = Render(L);
  EXPECT_EQ(I->Out.GetPixel(8, 8), clWhite);
  EXPECT_EQ(I->In.GetPixel(8, 8), Gray(108));
}

TEST(HemiRender, GlyphCountBelowOneIsOneCell) {
  const auto Glyph = InkGlyph(8, 10, {{1, 1}, {6, 8}});
  THemisphereLook One = ReferenceLook();
  One.Glyph = Glyph.get();
  One.GlyphValid = true;
  THemisphereLook Zero = One;
  Zero.NumGlyphs = 0;
  Zero.GlyphIndex = 3;
  THemisphereLook Negative = One;
  Negative.NumGlyphs = -2;
  const auto Expected = Render(One);
  for (const THemisphereLook* L : {&Zero, &Negative}) {
    const auto I = Render(*L);
    EXPECT_TRUE(SameImage(I->Out, Expected->Out));
    EXPECT_TRUE(SameImage(I->In, Expected->In));
  }
}

TEST(HemiRender, MappedGlyphCentre) {
  // At the face's centre the wrapped cell shows its pixel
  // (Floor((cw - 1) / 2), Floor((gh - 1) / 2)).
  const auto Glyph = InkGlyph(8, 10, {{3, 4}});
  THemisphereLook L = ReferenceLook();
  L.Glyph = Glyph.get();
  L.GlyphValid = true;
  L.GlyphMapped = true;
  const auto I = Render(L);
  EXPECT_EQ(I->Out.GetPixel(8, 8), clBlack);
  EXPECT_EQ(I->In.GetPixel(8, 8), clBlack);
}

TEST(HemiRender, TransparentFaceOpensTheMask) {
  THemisphereLook L = ReferenceLook();
  L.FaceTransparent = true;
  const auto I = Render(L);
  ExpectPixels(I->Mask,
               {{8, 8, clWhite},
                {8, 2, clWhite},
                {3, 11, clWhite},
                {14, 8, clWhite},  // face: see-through
                {0, 8, clBlack},
                {16, 8, clBlack},
                {1, 4, clBlack},
                {8, 0, clBlack},  // ring band: opaque
                {0, 0, clWhite}},
               "ImageMask");
}

TEST(HemiRender, CaptionOnBothFacesAndOpaqueOnATransparentFace) {
  TFont Font;
  Font.SetName("Arial");
  Font.SetHeight(-13);
  Font.SetColor(clBlack);
  THemisphereLook L = ReferenceLook();
  L.Width = 31;
  L.Height = 31;
  L.Caption = "H";
  L.Font = &Font;
  L.FaceTransparent = true;
  const auto I = Render(L);
  // The letter is written into both faces and keeps the mask dark under it
  // (black where the font covers a pixel whole), while the plain face around
  // it turns see-through.
  int Letter = 0;
  for (int Y = 8; Y < 23; ++Y)
    for (int X = 8; X < 23; ++X) {
      if (I->Mask.GetPixel(X, Y) == clWhite) continue;
      ++Letter;
      EXPECT_EQ(I->Out.GetPixel(X, Y), I->In.GetPixel(X, Y)) << X << ", " << Y;
    }
  EXPECT_GT(Letter, 8);
  EXPECT_EQ(I->Mask.GetPixel(8, 15), clWhite);
  EXPECT_EQ(I->Mask.GetPixel(15, 8), clWhite);
}

TEST(HemiRender, SingleBorderOnTheInnerEllipse) {
  THemisphereLook L = ReferenceLook();
  L.BorderStyle = bsSingle;
  L.BorderColor = clRed;
  const auto I = Render(L);
  const std::vector<TPix> Border{{8, 1, clRed}, {1, 8, clRed}, {15, 8, clRed}, {8, 15, clRed}};
  ExpectPixels(I->Out, Border, "ImageOut");
  ExpectPixels(I->In, Border, "ImageIn");
}

TEST(HemiRender, TooSmallLeavesImagesAlone) {
  TBitmap Out(3, 3), In(3, 3), Mask(3, 3);
  Out.SetPixel(1, 1, clRed);
  THemisphereLook L = ReferenceLook();
  for (auto [W, H] : {std::pair{1, 17}, std::pair{17, 1}, std::pair{0, 0}}) {
    L.Width = W;
    L.Height = H;
    EXPECT_FALSE(RenderHemisphere(L, Out, In, Mask));
    EXPECT_EQ(Out.Width(), 3);
    EXPECT_EQ(Out.GetPixel(1, 1), clRed);
  }
}

TEST(HemiRender, BevelsWiderThanTheButton) {
  // No face pixels and degenerate rings; nothing is written outside.
  THemisphereLook L = ReferenceLook();
  L.Width = 6;
  L.Height = 5;
  L.BevelOuter = hbRaised;
  L.BevelInner = hbRaised;
  L.BevelWidth = 9;
  L.Caption = "";
  const auto I = Render(L);
  EXPECT_EQ(I->Out.Width(), 6);
  EXPECT_EQ(I->Mask.Height(), 5);
}

}  // namespace
