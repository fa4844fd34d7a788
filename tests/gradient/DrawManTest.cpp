/*
 * Tests the two bitmap tilers and the transparent drawing of a glyph, pixel by pixel. The tiler
 * tests record the area that each canvas operation changes, so they fix the order and the cuts of
 * the copies as well as the final picture. One tiler starts its grid at the rectangle's corner and
 * the other at the canvas origin, so the same rectangle is cut differently.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/gradient/DrawMan.h"

namespace {

// An 8 x 8 tile whose every pixel differs from the others and from white.
TColor TilePixel(int X, int Y) { return RGB(X * 16 + 1, Y * 16 + 1, 77); }

void MakeTile(TBitmap& Tile) {
  Tile.SetSize(8, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) Tile.SetPixel(X, Y, TilePixel(X, Y));
}

// Runs Draw on a white 40 x 40 bitmap and returns the area each drawing
// operation changed, in order.
std::vector<TRect> RecordCopies(TBitmap& Dest, const std::function<void(TCanvas*)>& Draw) {
  Dest.SetSize(40, 40);
  // Holds the last known pixels. It starts white like the new bitmap, otherwise the first
  // operation would be charged with the difference.
  std::vector<TColor> Before(40 * 40, clWhite);
  std::vector<TRect> Areas;
  Dest.Canvas()->OnChange = TNotifyEvent([&](TObject*) {
    // Starts empty, and a union with an empty rectangle gives the other one. An operation that
    // changes no pixel still adds an empty area, so it counts as a drawing.
    TRect Changed{};
    for (int Y = 0; Y < 40; ++Y)
      for (int X = 0; X < 40; ++X) {
        TColor& Old = Before[static_cast<std::size_t>(Y * 40 + X)];
        if (Dest.GetPixel(X, Y) == Old) continue;
        Old = Dest.GetPixel(X, Y);
        Changed = UnionRect(Changed, Rect(X, Y, X + 1, Y + 1));
      }
    Areas.push_back(Changed);
  });
  Draw(Dest.Canvas());
  // The handler refers to local variables, and Dest outlives them.
  Dest.Canvas()->OnChange = nullptr;
  return Areas;
}

TEST(DrawMan, TileBitmapLaysTilesFromTheRectanglesCorner) {
  TBitmap Tile, Dest;
  MakeTile(Tile);
  const auto Areas = RecordCopies(Dest, [&](TCanvas* C) { TileBitmap(C, &Tile, Rect(10, 10, 30, 30)); });
  // A side of 20 holds two whole tiles and a rest of 4, which gives cuts at 10, 18, 26 and 30.
  const std::vector<TRect> Expected = {Rect(10, 10, 18, 18), Rect(18, 10, 26, 18), Rect(26, 10, 30, 18),  //
                                       Rect(10, 18, 18, 26), Rect(18, 18, 26, 26), Rect(26, 18, 30, 26),  //
                                       Rect(10, 26, 18, 30), Rect(18, 26, 26, 30), Rect(26, 26, 30, 30)};
  EXPECT_EQ(Areas, Expected);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 40; ++X) {
      const bool Inside = Rect(10, 10, 30, 30).Contains(Point(X, Y));
      ASSERT_EQ(Dest.GetPixel(X, Y), Inside ? TilePixel((X - 10) % 8, (Y - 10) % 8) : clWhite) << X << "," << Y;
    }
}

TEST(DrawMan, TileBitmapAlignedAnchorsTheGridAtTheOrigin) {
  TBitmap Tile, Dest;
  MakeTile(Tile);
  const auto Areas = RecordCopies(Dest, [&](TCanvas* C) { TileBitmapAligned(C, &Tile, Rect(10, 10, 30, 30)); });
  // The grid lines lie at multiples of 8, so the first tile begins at 8 and shows only its part
  // from pixel 2 on: 6 pixels, from 10 to 16.
  const std::vector<TRect> Expected = {Rect(10, 10, 16, 16), Rect(16, 10, 24, 16), Rect(24, 10, 30, 16),  //
                                       Rect(10, 16, 16, 24), Rect(16, 16, 24, 24), Rect(24, 16, 30, 24),  //
                                       Rect(10, 24, 16, 30), Rect(16, 24, 24, 30), Rect(24, 24, 30, 30)};
  EXPECT_EQ(Areas, Expected);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 40; ++X) {
      const bool Inside = Rect(10, 10, 30, 30).Contains(Point(X, Y));
      ASSERT_EQ(Dest.GetPixel(X, Y), Inside ? TilePixel(X % 8, Y % 8) : clWhite) << X << "," << Y;
    }
}

TEST(DrawMan, TilersDrawNothingForAnEmptyBitmapOrRectangle) {
  // Flat has a width but no height, so checking the width alone is not enough: stepping down by a
  // height of 0 would never end.
  TBitmap Tile, Empty, Flat(8, 0);
  MakeTile(Tile);
  using TTiler = void (*)(TCanvas*, TBitmap*, const TRect&);
  for (TTiler Tiler : {static_cast<TTiler>(TileBitmap), static_cast<TTiler>(TileBitmapAligned)}) {
    TBitmap Dest;
    EXPECT_TRUE(RecordCopies(Dest, [&](TCanvas* C) {
                  Tiler(C, &Empty, Rect(0, 0, 20, 20));
                  Tiler(C, &Flat, Rect(0, 0, 20, 20));
                  Tiler(C, &Tile, Rect(5, 5, 5, 20));
                  Tiler(C, &Tile, Rect(5, 20, 20, 5));
                }).empty());
  }
}

TEST(DrawMan, DrawTransparentBitmapLeavesTheTransparentColourOut) {
  constexpr TColor Key = clFuchsia;
  TBitmap Glyph(3, 2), Dest(10, 10);
  const TColor Pixels[2][3] = {{clRed, Key, clBlue}, {Key, clGreen, Key}};
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) Glyph.SetPixel(X, Y, Pixels[Y][X]);
  DrawTransparentBitmap(Dest.Canvas(), &Glyph, 4, 5, Key);
  // The call changes the glyph itself, which stays transparent with this key colour afterwards.
  EXPECT_TRUE(Glyph.Transparent());
  EXPECT_EQ(Glyph.TransparentColor(), Key);
  // The glyph covers columns 4 to 6 and rows 5 to 6; the last two probes lie beside it.
  const struct {
    int X, Y;
    TColor Expected;
  } Cases[] = {{4, 5, clRed},   {5, 5, clWhite}, {6, 5, clBlue},  {4, 6, clWhite},
               {5, 6, clGreen}, {6, 6, clWhite}, {3, 5, clWhite}, {7, 6, clWhite}};
  for (const auto& C : Cases) EXPECT_EQ(Dest.GetPixel(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
}

}  // namespace
