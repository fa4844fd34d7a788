/*
 * Checks the colour arithmetic: splitting a colour into bytes, rounding and clamping, graying, the
 * light or dark decision and shifting all components, plus one small integer helper. Most tests
 * run a table of rows through one function, so a new case is one more row, and the streamed value
 * names the row that fails. The tables also pin which functions work on the raw bytes of a system
 * colour and which resolve it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ios>

#include "controls/gradient/ColorMan.h"
#include "controls/gradient/NumMan.h"

namespace {

TEST(ColorMan, GetRGBSplitsTheRawBytes) {
  int R, G, B;
  GetRGB(0x12345678, R, G, B);  // the top byte is ignored, system colours are not resolved
  EXPECT_EQ(R, 0x78);
  EXPECT_EQ(G, 0x56);
  EXPECT_EQ(B, 0x34);
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Converting 1e30, an infinity or
// NaN straight to int is undefined in C++, so the range has to be settled before the conversion.
TEST(ColorMan, ClampToByteRoundsHalfToEvenThenClamps) {
  const struct {
    float Value;
    int Expected;
  } Cases[] = {{2.5f, 2},     {3.5f, 4},  {127.5f, 128}, {-0.5f, 0},  {-7.0f, 0},      {255.5f, 255}, {300.0f, 255},
               {254.6f, 255}, {0.49f, 0}, {1e30f, 255},  {-1e30f, 0}, {INFINITY, 255}, {NAN, 0}};
  for (const auto& C : Cases) EXPECT_EQ(ClampToByte(C.Value), C.Expected) << C.Value;
  EXPECT_EQ(RGBFromReals(2.5f, 128.5f, -3.0f), RGB(2, 128, 0));
}

// Pure green is 127.5 and rounds to 128, while pure blue is 76.5 and rounds to 76.
TEST(ColorMan, GrayColorWeighsTwentyFiftyThirty) {
  const struct {
    TColor Color;
    int Gray;
  } Cases[] = {
      {RGB(255, 0, 0), 51}, {RGB(0, 255, 0), 128},   {RGB(0, 0, 255), 76}, {clWhite, 255},
      {clBlack, 0},         {RGB(255, 255, 0), 178}, {RGB(1, 1, 1), 1},    {RGB(0, 1, 0), 0},  // 0.5 -> 0
      {RGB(0, 3, 0), 2},                                                                       // 1.5 -> 2
      {RGB(0, 5, 0), 2},                                                                       // 2.5 -> 2
      {RGB(0, 7, 0), 4},                                                                       // 3.5 -> 4
      {RGB(1, 0, 2), 1},                                                                       // 0.8 -> 1
      {clBtnFace, 3},  // the raw bytes of a system colour: red 15 gives 3
  };
  for (const auto& C : Cases) EXPECT_EQ(GrayColor(C.Color), RGB(C.Gray, C.Gray, C.Gray)) << std::hex << C.Color;
}

// The threshold applies to the rounded gray: pure green weighs 127.5 and counts as light only
// because it rounds to 128.
TEST(ColorMan, IsLightColorIsGrayAtLeast128) {
  const struct {
    TColor Color;
    bool Light;
  } Cases[] = {{RGB(0, 255, 0), true},  {RGB(128, 128, 128), true}, {RGB(127, 127, 127), false},
               {RGB(0, 0, 255), false}, {RGB(255, 255, 0), true},   {clWhite, true},
               {clBlack, false}};
  for (const auto& C : Cases) EXPECT_EQ(IsLightColor(C.Color), C.Light) << std::hex << C.Color;
}

// The two extreme amounts would overflow a plain int sum or negation, yet must still end at white
// or black.
TEST(ColorMan, BrightenAndDarkenClampEachComponent) {
  const struct {
    TColor Color;
    int Amount;
    TColor Brighter;
    TColor Darker;
  } Cases[] = {
      {RGB(200, 100, 20), 48, RGB(248, 148, 68), RGB(152, 52, 0)},
      {RGB(250, 5, 128), 10, RGB(255, 15, 138), RGB(240, 0, 118)},
      {clBtnFace, 24, RGB(216, 216, 216), RGB(168, 168, 168)},  // resolved first: (192, 192, 192)
      {clBtnFace | clPaletteRelative, 0, RGB(192, 192, 192), RGB(192, 192, 192)},
      {RGB(1, 2, 3), 2147483647, clWhite, clBlack},
      {RGB(1, 2, 3), -2147483647 - 1, clBlack, clWhite},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(BrightenColor(C.Color, C.Amount), C.Brighter) << std::hex << C.Color << " " << std::dec << C.Amount;
    EXPECT_EQ(DarkenColor(C.Color, C.Amount), C.Darker) << std::hex << C.Color << " " << std::dec << C.Amount;
  }
}

TEST(NumMan, MinInt) {
  EXPECT_EQ(MinInt(3, -2), -2);
  EXPECT_EQ(MinInt(-2, 3), -2);
  EXPECT_EQ(MinInt(7, 7), 7);
}

}  // namespace
