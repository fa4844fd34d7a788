// The face styles drawn on plain bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "controls/colorbtns/ButtonFace.h"
#include "vcl/core/Resources.h"

namespace {

// One expected pixel. The tests list these as tables, so a bevel is checked at chosen points and
// not by comparing whole images.
struct TPix {
  int X, Y;
  TColor Expected;
};

// What lies beneath the button before it paints.
constexpr TColor Beneath = 0x123456;

// Sets the size and then overwrites every pixel, so a bitmap reused for several draws keeps
// nothing from the one before. The reference returned is B itself.
TBitmap& Fresh(TBitmap& B, int W, int H) {
  B.SetSize(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) B.SetPixel(X, Y, Beneath);
  return B;
}

// Resets the bitmap to Beneath, draws one face over its whole area and returns the content
// rectangle that DrawButtonFace fills in. Pixels that still equal Beneath afterwards were left
// alone by the style.
TRect Draw(TBitmap& B, int W, int H, TClr95ButtonStyle Style, bool Pressed, TColor Color, bool Hover = false) {
  Fresh(B, W, H);
  TRect Content;
  DrawButtonFace(B.Canvas(), Rect(0, 0, W, H), Style, false, Pressed, Hover, Color, Content);
  return Content;
}

// Uses EXPECT and not ASSERT, so one run reports all wrong pixels of a table.
void ExpectPixels(const TBitmap& B, const std::vector<TPix>& Table, const char* What) {
  for (const TPix& P : Table)
    EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << What << " at (" << P.X << ", " << P.Y << ")";
}

// The two rings of a bsNew face of 75 x 25: corners and mid-points of each side.
std::vector<TPix> NewRings(TColor OuterTL, TColor OuterBR, TColor InnerTL, TColor InnerBR, TColor Inside) {
  // The last column is 74 and the last row 24. The top right and bottom left corners belong to the
  // bottom-right colour in both rings: (73, 0) is still OuterTL but (74, 0) is OuterBR, and (73,
  // 1) and (1, 23) are InnerBR. The inside runs from (2, 2) to (72, 22).
  return {
      {0, 0, OuterTL},   {37, 0, OuterTL},  {0, 12, OuterTL}, {73, 0, OuterTL},  {74, 0, OuterBR},
      {74, 12, OuterBR}, {37, 24, OuterBR}, {0, 24, OuterBR}, {74, 24, OuterBR}, {1, 1, InnerTL},
      {37, 1, InnerTL},  {1, 12, InnerTL},  {72, 1, InnerTL}, {73, 1, InnerBR},  {73, 12, InnerBR},
      {37, 23, InnerBR}, {1, 23, InnerBR},  {2, 2, Inside},   {37, 12, Inside},  {72, 22, Inside},
  };
}

TEST(ButtonFace, NewStyleRingsReleasedAndPressed) {
  struct TCase {
    bool Pressed;
    TColor OuterTL, OuterBR, InnerTL, InnerBR;
    TRect Content;
  };
  // Each channel of the face is 0xC0 = 192. Released, the outer ring is 192 + 12 = 0xCC and 192 -
  // 100 = 0x5C, the inner one 192 + 60 = 0xFC and 192 - 48 = 0x90. The right and bottom of Content
  // are exclusive, so 73 means that column 72 is the last one inside; pressing insets each side by
  // one more.
  const TCase Cases[] = {
      {false, 0xCCCCCC, 0x5C5C5C, 0xFCFCFC, 0x909090, Rect(2, 2, 73, 23)},
      {true, 0x606060, 0xFFFFFF, 0x909090, 0xF0F0F0, Rect(3, 3, 72, 22)},
  };
  for (const TCase& C : Cases) {
    TBitmap B;
    const TRect Content = Draw(B, 75, 25, bsNew, C.Pressed, 0xC0C0C0);
    EXPECT_EQ(Content, C.Content) << "pressed " << C.Pressed;
    ExpectPixels(B, NewRings(C.OuterTL, C.OuterBR, C.InnerTL, C.InnerBR, 0xC0C0C0), C.Pressed ? "pressed" : "released");
  }
}

TEST(ButtonFace, BlackAndWhiteClampEveryBevelColour) {
  TBitmap B;
  // Black: every dark colour is black, Br 12 and Br 60 are greys.
  Draw(B, 75, 25, bsNew, false, clBlack);
  // Channels stop at 0 instead of wrapping: 0 - 100 stays 0, where a wrapped byte would give 156.
  ExpectPixels(B, NewRings(0x0C0C0C, clBlack, 0x3C3C3C, clBlack, clBlack), "black released");
  // White: every bright colour is white.
  Draw(B, 75, 25, bsNew, false, clWhite);
  // The dark sides still move freely: 255 - 100 = 155 = 0x9B outside and 255 - 48 = 207 = 0xCF
  // inside.
  ExpectPixels(B, NewRings(clWhite, 0x9B9B9B, clWhite, 0xCFCFCF, clWhite), "white released");
  Draw(B, 75, 25, bsNew, true, clWhite);
  // Pressed, the dark colours change to the top left, and the outer one is 255 - 96 = 159 = 0x9F.
  ExpectPixels(B, NewRings(0x9F9F9F, clWhite, 0xCFCFCF, clWhite, clWhite), "white pressed");
}

TEST(ButtonFace, ContentRectanglePerStyle) {
  const int W = 40, H = 30;
  struct TCase {
    TClr95ButtonStyle Style;
    TRect Released, Pressed;
  };
  // In each row the pressed rectangle is one pixel smaller on all four sides, so it shrinks and
  // does not shift. For bsWin31 in 40 x 30, (3, 3, 37, 27) becomes (4, 4, 36, 26). bsMicroposeGame
  // is the one uneven style, with 4 at the left and top but 5 at the right and bottom.
  const TCase Cases[] = {
      {bsWin31, Rect(3, 3, W - 3, H - 3), Rect(4, 4, W - 4, H - 4)},
      {bsGlass, Rect(3, 3, W - 3, H - 3), Rect(4, 4, W - 4, H - 4)},
      {bsNew, Rect(2, 2, W - 2, H - 2), Rect(3, 3, W - 3, H - 3)},
      {bsEllipse, Rect(2, 2, W - 2, H - 2), Rect(3, 3, W - 3, H - 3)},
      {bsTab, Rect(2, 2, W - 2, H - 2), Rect(3, 3, W - 3, H - 3)},
      {bsSideDownTab, Rect(2, 2, W - 2, H - 2), Rect(3, 3, W - 3, H - 3)},
      {bsGradient, Rect(2, 2, W - 2, H - 2), Rect(3, 3, W - 3, H - 3)},
      {bsIE4, Rect(1, 1, W - 1, H - 1), Rect(2, 2, W - 2, H - 2)},
      {bsFlat, Rect(1, 1, W - 1, H - 1), Rect(2, 2, W - 2, H - 2)},
      {bsMicroposeGame, Rect(4, 4, W - 5, H - 5), Rect(5, 5, W - 6, H - 6)},
  };
  TBitmap B;
  for (const TCase& C : Cases) {
    EXPECT_EQ(Draw(B, W, H, C.Style, false, 0x808080), C.Released) << "style " << C.Style;
    EXPECT_EQ(Draw(B, W, H, C.Style, true, 0x808080), C.Pressed) << "style " << C.Style << " pressed";
  }
}

TEST(ButtonFace, IE4ShowsItsFrameOnlyWhenTouched) {
  TBitmap B;
  Draw(B, 30, 20, bsIE4, false, 0xC0C0C0);
  // ASSERT stops at the first painted pixel, as a filled face would otherwise report up to 600
  // failures.
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 30; ++X) ASSERT_EQ(B.GetPixel(X, Y), Beneath) << X << ", " << Y;

  // Hovering adds the frame alone; the middle pixel must still show what lies beneath.
  Draw(B, 30, 20, bsIE4, false, 0xC0C0C0, true);
  ExpectPixels(B, {{0, 0, 0xFCFCFC}, {0, 10, 0xFCFCFC}, {29, 10, 0x5C5C5C}, {15, 19, 0x5C5C5C}, {15, 10, Beneath}},
               "hovered");
  // Pressed without hover must show the frame too, now with the dark colour at the top left.
  Draw(B, 30, 20, bsIE4, true, 0xC0C0C0);
  ExpectPixels(B, {{0, 0, 0x909090}, {29, 10, 0xFFFFFF}, {15, 10, Beneath}}, "pressed");
}

TEST(ButtonFace, Win31OutlineWithRoundedCorners) {
  // Face 0xC0C0C0: Dk 126 = 0x424242, Br 48 = 0xF0F0F0, Dk 48 = 0x909090.
  TBitmap B;
  Draw(B, 30, 20, bsWin31, false, 0xC0C0C0);
  // The corner pixels take the face colour, which rounds the outline. The bevel inside it is two
  // pixels wide, columns 27 and 28 on the right, which together with the outline makes the content
  // inset of 3.
  ExpectPixels(B,
               {{0, 0, 0xC0C0C0},
                {29, 19, 0xC0C0C0},
                {10, 0, 0x424242},
                {0, 10, 0x424242},
                {29, 10, 0x424242},
                {1, 1, 0xF0F0F0},
                {2, 2, 0xF0F0F0},
                {28, 10, 0x909090},
                {27, 10, 0x909090},
                {10, 10, 0xC0C0C0}},
               "released");
  Draw(B, 30, 20, bsWin31, true, 0xC0C0C0);
  // Pressed, three corners turn dark and the bottom right one keeps the face colour. The outline
  // stays, but the light bevel at (1, 1) gives way to the face.
  ExpectPixels(B,
               {{0, 0, 0x909090},
                {0, 19, 0x909090},
                {29, 0, 0x909090},
                {29, 19, 0xC0C0C0},
                {29, 10, 0x424242},
                {10, 19, 0x424242},
                {1, 1, 0xC0C0C0}},
               "pressed");
}

TEST(ButtonFace, GradientFrameLeavesLastColumnAndRowOfTheFace) {
  // Face 0xC0C0C0: Br 24 = 0xD8D8D8, Dk 96 = 0x606060. The frame covers
  // columns 0..38 and rows 0..23; column 39 and row 24 keep what lies beneath.
  TBitmap B;
  Draw(B, 40, 25, bsGradient, false, 0xC0C0C0);
  ExpectPixels(B,
               {{0, 0, 0xD8D8D8},
                {0, 12, 0xD8D8D8},
                {38, 12, 0x606060},
                {12, 23, 0x606060},
                {39, 12, Beneath},
                {12, 24, Beneath},
                {5, 1, 0xD8D8D8},
                {5, 2, 0xD8D8D8}},
               "released");
  Draw(B, 40, 25, bsGradient, true, 0xC0C0C0);
  // The two frame colours change places, and row 1 shows the plain face instead of the lighter
  // colour it has when released.
  ExpectPixels(B, {{0, 0, 0x606060}, {38, 12, 0xD8D8D8}, {5, 1, 0xC0C0C0}}, "pressed");
}

TEST(ButtonFace, DitherPatternIsACheckerboardOfColourAndItsLightVariant) {
  TBitmap* P = MakeDitherPattern(0x008000);
  ASSERT_EQ(P->Width(), 8);
  ASSERT_EQ(P->Height(), 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      EXPECT_EQ(P->GetPixel(X, Y), (X + Y) % 2 == 0 ? TColor{0x80FF80} : TColor{0x008000}) << X << ", " << Y;
  // A second call with another colour returns the same object, so callers do not own the bitmap.
  // The pixels are checked before this call for that reason.
  EXPECT_EQ(MakeDitherPattern(clBlack), P) << "one shared bitmap";
}

TEST(ButtonFace, PatternResourceIsTheDocumentedDib) {
  auto Data = FindResource("clrbtnpattern");
  ASSERT_TRUE(Data);
  // 40 header bytes, 16 palette entries of 4 bytes and 8 rows of 4 bytes make 136, so the pixels
  // start at 40 + 64 = 104. ASSERT keeps the indexing below within the data.
  ASSERT_EQ(Data->size(), 136u);
  EXPECT_EQ((*Data)[0], 40);      // header size
  EXPECT_EQ((*Data)[14], 4);      // bits per pixel
  // Two pixels share a byte, the left one in the high half. Offset 104 is row 7, where x = 0 gives
  // an odd sum and so is white; offset 108 is row 6, which starts with black.
  EXPECT_EQ((*Data)[104], 0xF0);  // bottom row first
  EXPECT_EQ((*Data)[108], 0x0F);
  // Read back: a white and black checkerboard, white where x + y is odd.
  TBitmap B;
  // The name is in capitals here and in small letters above, so the lookup must ignore case.
  B.LoadFromResourceName("CLRBTNPATTERN");
  ASSERT_EQ(B.Width(), 8);
  ASSERT_EQ(B.Height(), 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) EXPECT_EQ(B.GetPixel(X, Y), (X + Y) % 2 ? clWhite : clBlack) << X << ", " << Y;
}

}  // namespace
