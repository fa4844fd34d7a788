// The glyph engine: sub-images, built state images, shared lists and layout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/colorbtns/ButtonGlyph.h"

namespace {

// A strip of N sub-images of Size x Size, sub-image k filled with Colors[k],
// and the bottom-left pixel white (the automatic transparent colour).
std::unique_ptr<TBitmap> Strip(int Size, const std::vector<TColor>& Colors) {
  // The width is Size times the number of colours, so the glyph can find the count from the
  // proportions: two colours at Size 8 give 16 x 8.
  auto B = std::make_unique<TBitmap>(Size * static_cast<int>(Colors.size()), Size);
  for (int K = 0; K < static_cast<int>(Colors.size()); ++K)
    for (int Y = 0; Y < Size; ++Y)
      for (int X = 0; X < Size; ++X) B->SetPixel(K * Size + X, Y, Colors[static_cast<std::size_t>(K)]);
  B->SetPixel(0, Size - 1, clWhite);
  return B;
}

// Reads a built image back from the glyph's list, not from the source strip. MakeStateImage must
// have succeeded first, because Images() is null while nothing is built.
TColor ImagePixel(TButtonGlyph& G, int Slot, int X, int Y) {
  TBitmap Out;
  G.Images()->GetBitmap(Slot, &Out);
  return Out.GetPixel(X, Y);
}

TEST(ButtonGlyph, NumGlyphsFollowsTheGlyphsProportions) {
  struct TCase {
    int Width, Height, Before, After;
  };
  // A width that is a whole multiple of the height sets the count: 64 / 16 = 4. Five sub-images
  // are too many and give 1, while 40 / 16 is not whole and leaves the earlier 2 in place. Where
  // the count should change, Before differs from After, so a setter that did nothing would fail.
  const TCase Cases[] = {{64, 16, 1, 4}, {80, 16, 2, 1}, {40, 16, 2, 2}, {32, 16, 1, 2}, {16, 16, 3, 1}};
  for (const TCase& C : Cases) {
    TButtonGlyph G;
    // Must come before SetGlyph, which replaces the count whenever the proportions decide it.
    G.SetNumGlyphs(C.Before);
    TBitmap B(C.Width, C.Height);
    G.SetGlyph(&B);
    EXPECT_EQ(G.NumGlyphs(), C.After) << C.Width << " x " << C.Height;
  }
}

TEST(ButtonGlyph, StatesPickTheirSubImages) {
  const std::vector<TColor> Colors{clRed, clLime, clBlue, clYellow};
  struct TCase {
    int N;
    TClr95ButtonState State;
    TColor Expected;
  };
  // Pressed uses the third sub-image and latched the fourth; without one of their own, both fall
  // back to the first. With two sub-images, pressed must therefore be red and not lime, the second
  // being the disabled picture.
  const TCase Cases[] = {
      {2, bstPressed, clRed},    {2, bstLatched, clRed},  {3, bstPressed, clBlue}, {3, bstLatched, clRed},
      {4, bstLatched, clYellow}, {4, bstPressed, clBlue}, {1, bstLatched, clRed},  {1, bstPressed, clRed},
  };
  for (const TCase& C : Cases) {
    TButtonGlyph G;
    auto S = Strip(8, std::vector<TColor>(Colors.begin(), Colors.begin() + C.N));
    G.SetGlyph(S.get());
    // The count comes from the strip alone, for example 24 x 8 for three colours. If it were
    // wrong, the colours below would say nothing about the choice of state.
    ASSERT_EQ(G.NumGlyphs(), C.N);
    const int Slot = G.MakeStateImage(C.State, 0x808080);
    ASSERT_GE(Slot, 0);
    // Pixel (4, 4) lies away from the white corner that Strip puts at (0, 7).
    EXPECT_EQ(ImagePixel(G, Slot, 4, 4), C.Expected) << C.N << " sub-images, state " << C.State;
  }
}

TEST(ButtonGlyph, PressedSharesTheReleasedSlotOnlyWithoutItsOwnSubImage) {
  TButtonGlyph G;
  auto S = Strip(8, {clRed, clLime});
  G.SetGlyph(S.get());
  const int Up = G.MakeStateImage(bstUp, 0x808080);
  // With two sub-images, pressed has no picture of its own, so the index of the released image
  // comes back and no second copy is built. Latched shows the same picture but still takes a
  // separate slot.
  EXPECT_EQ(G.MakeStateImage(bstPressed, 0x808080), Up);
  EXPECT_NE(G.MakeStateImage(bstLatched, 0x808080), Up) << "latched has a slot of its own";
}

TEST(ButtonGlyph, EmbossedDisabledImageShowsOnlyTheBlackPixels) {
  // Face 0x808080: highlight 0xE0E0E0, shadow 0x505050.
  TBitmap B(5, 5);
  B.Canvas()->Brush()->SetColor(clWhite);
  // The white fill also makes the bottom-left pixel white, which is the transparent colour. A
  // square bitmap counts as one sub-image, so the disabled picture has to be derived from it.
  B.Canvas()->FillRect(Rect(0, 0, 5, 5));
  B.SetPixel(1, 1, clBlack);
  B.SetPixel(2, 1, clBlack);
  B.SetPixel(3, 3, clRed);
  B.SetPixel(4, 4, clBlack);
  TButtonGlyph G;
  G.SetGlyph(&B);
  const int Slot = G.MakeStateImage(bstDisabled, 0x808080);
  struct TPix {
    int X, Y;
    TColor Expected;
  };
  // Each black pixel gives a shadow in place and a highlight one pixel right and down: (1, 1)
  // lights (2, 2), and (2, 1) lights (3, 2). The highlight of (4, 4) falls outside the image. Red
  // is not black, so (3, 3) shows the face. The colours are 128 + 96 = 0xE0 and 128 - 48 = 0x50.
  const TPix Table[] = {
      {1, 1, 0x505050}, {2, 1, 0x505050}, {2, 2, 0xE0E0E0}, {3, 2, 0xE0E0E0}, {3, 3, 0x808080},
      {4, 4, 0x505050}, {0, 0, 0x808080}, {0, 4, 0x808080}, {1, 2, 0x808080},
  };
  for (const TPix& P : Table) EXPECT_EQ(ImagePixel(G, Slot, P.X, P.Y), P.Expected) << P.X << ", " << P.Y;
}

TEST(ButtonGlyph, OwnDisabledPictureIsRecolouredForTheFace) {
  // Sub-image 1 holds white, gray, teal and, bottom-left, the transparent colour.
  const TColor Face = 0x808080;
  // The strip is 8 x 4 and sub-image 1 starts at x = 4, so strip pixel (5, 0) is read back below
  // as (1, 0).
  auto S = Strip(4, {clRed, clTeal});
  S->SetPixel(4, 0, clWhite);
  S->SetPixel(5, 0, clGray);
  S->SetPixel(4, 3, clFuchsia);
  S->SetPixel(0, 3, clFuchsia);  // bottom-left of the strip: the transparent colour
  TButtonGlyph G;
  G.SetGlyph(S.get());
  // Without this the check of (0, 3) would mean little, since fuchsia becomes the face colour only
  // as the transparent colour.
  ASSERT_EQ(G.TransparentColor(), clFuchsia);
  const int Slot = G.MakeStateImage(bstDisabled, Face);
  EXPECT_EQ(ImagePixel(G, Slot, 0, 0), TColor{0xE0E0E0});  // white: highlight
  EXPECT_EQ(ImagePixel(G, Slot, 1, 0), TColor{0x505050});  // gray: shadow
  EXPECT_EQ(ImagePixel(G, Slot, 0, 3), Face);              // transparent: face
  // Teal is none of the replaced colours and passes through unchanged.
  EXPECT_EQ(ImagePixel(G, Slot, 2, 2), clTeal);

  // With white as the transparent colour, the face wins over the highlight.
  auto W = Strip(4, {clRed, clTeal});
  W->SetPixel(4, 0, clWhite);
  W->SetTransparentColor(clWhite);
  TButtonGlyph H;
  H.SetGlyph(W.get());
  // The slot argument is evaluated before ImagePixel runs, so the image list exists by the time
  // Images() is called there.
  EXPECT_EQ(ImagePixel(H, H.MakeStateImage(bstDisabled, Face), 0, 0), Face);
}

TEST(ButtonGlyph, BuiltImagesAreKeptUntilTheGlyphChanges) {
  TBitmap B(4, 4);
  B.SetPixel(1, 1, clBlack);
  TButtonGlyph G;
  G.SetGlyph(&B);
  const int Slot = G.MakeStateImage(bstDisabled, 0x808080);
  // The built image is looked up by state alone. Another face colour is stored but does not
  // rebuild it, so (0, 0) keeps the old face while FaceColor() already reports blue.
  EXPECT_EQ(G.MakeStateImage(bstDisabled, clBlue), Slot);
  EXPECT_EQ(ImagePixel(G, Slot, 0, 0), TColor{0x808080}) << "not rebuilt in the new colour";
  EXPECT_EQ(G.FaceColor(), clBlue);

  // A new count makes the built images invalid. The slots are given back, the index returns to -1,
  // meaning not built, and the glyph lets go of its list.
  G.SetNumGlyphs(2);
  EXPECT_EQ(G.ImageIndex(bstDisabled), -1);
  EXPECT_EQ(G.Images(), nullptr);
}

TEST(ButtonGlyph, EmptyGlyphBuildsNothing) {
  TButtonGlyph G;
  // An empty glyph must return -1 without taking a list, or it would keep a shared list alive for
  // nothing.
  EXPECT_EQ(G.MakeStateImage(bstUp, clRed), -1);
  EXPECT_EQ(G.Images(), nullptr);
}

TEST(GlyphCache, GlyphsOfOneSizeShareAListInDifferentSlots) {
  // The cache is global to the process, so this holds only if the glyphs of earlier tests are all
  // gone. ASSERT stops here, as the list counts below would be wrong otherwise.
  ASSERT_EQ(SharedGlyphCache, nullptr);
  // Held by pointer so that the test can choose when each glyph is destroyed.
  auto A = std::make_unique<TButtonGlyph>();
  auto B = std::make_unique<TButtonGlyph>();
  auto Other = std::make_unique<TButtonGlyph>();
  TBitmap Sixteen(16, 16), Eight(8, 8);
  A->SetGlyph(&Sixteen);
  B->SetGlyph(&Sixteen);
  Other->SetGlyph(&Eight);
  const int SlotA = A->MakeStateImage(bstUp, clSilver);
  const int SlotB = B->MakeStateImage(bstUp, clSilver);
  Other->MakeStateImage(bstUp, clSilver);
  ASSERT_NE(A->Images(), nullptr);
  EXPECT_EQ(A->Images(), B->Images());
  EXPECT_NE(A->Images(), Other->Images());
  EXPECT_NE(SlotA, SlotB);
  // One list for 16 x 16 and one for 8 x 8, although three glyphs are in use.
  EXPECT_EQ(SharedGlyphCache->ListCount(), 2);

  // A borrowed pointer, good only while some 16 x 16 glyph keeps the list alive. It is not used
  // after B and C are released.
  TGlyphList* Shared = A->Images();
  A.reset();
  ASSERT_NE(SharedGlyphCache, nullptr);
  EXPECT_EQ(SharedGlyphCache->ListCount(), 2) << "B still uses the 16 x 16 list";
  EXPECT_EQ(Shared->UsedCount(), 1);
  // A freed slot is taken again before the list grows.
  auto C = std::make_unique<TButtonGlyph>();
  C->SetGlyph(&Sixteen);
  // C gets the slot that A gave back, so the list still counts 2 and B's index is not disturbed.
  EXPECT_EQ(C->MakeStateImage(bstUp, clSilver), SlotA);
  EXPECT_EQ(Shared->Count(), 2);

  // With B and C gone the 16 x 16 list has no user and is removed; the list of Other remains.
  B.reset();
  C.reset();
  EXPECT_EQ(SharedGlyphCache->ListCount(), 1);
  // The last release also sets the global pointer back to null, which is what the check at the top
  // of this test relies on.
  Other.reset();
  EXPECT_EQ(SharedGlyphCache, nullptr) << "the cache goes with its last list";
}

TEST(GlyphList, SlotsAreReusedAndTheListNeverShrinks) {
  TGlyphList L(4, 4);
  TBitmap Red(4, 4);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(Rect(0, 0, 4, 4));
  // The same bitmap takes a new slot each time; the list does not look for duplicates.
  EXPECT_EQ(L.AddImage(&Red), 0);
  EXPECT_EQ(L.AddImage(&Red), 1);
  EXPECT_EQ(L.AddImage(&Red), 2);
  L.ReleaseSlot(1);
  // If a repeated release were counted, UsedCount would fall to 1 instead of 2.
  L.ReleaseSlot(1);  // a second release changes nothing
  EXPECT_EQ(L.UsedCount(), 2);
  // The free slot 1 goes out first. With none left, the next call appends slot 3, and Count is 4
  // because it covers all slots and not just the used ones.
  EXPECT_EQ(L.TakeSlot(), 1);
  EXPECT_EQ(L.TakeSlot(), 3);
  EXPECT_EQ(L.Count(), 4);
}

TEST(ImageList, ImagesAreCutOrPaddedToTheListSize) {
  TImageList L(4, 3);
  TBitmap Big(6, 6), Small(2, 2), Out;
  Big.Canvas()->Brush()->SetColor(clRed);
  Big.Canvas()->FillRect(Rect(0, 0, 6, 6));
  Small.Canvas()->Brush()->SetColor(clBlue);
  Small.Canvas()->FillRect(Rect(0, 0, 2, 2));
  // The two entries get indices 0 and 1, so 2 in the last check is the first index out of range.
  const int A = L.AddEmpty(), B = L.AddEmpty();
  L.Replace(A, &Big);
  L.Replace(B, &Small);
  L.GetBitmap(A, &Out);
  EXPECT_EQ(Out.Width(), 4);
  EXPECT_EQ(Out.Height(), 3);
  // The bottom-right pixel of a 4 x 3 image is still red, so the 6 x 6 bitmap was cut and not
  // shrunk onto padding. The small one sits at the top left, which leaves (3, 2) to the padding.
  EXPECT_EQ(Out.GetPixel(3, 2), clRed);
  L.GetBitmap(B, &Out);
  EXPECT_EQ(Out.GetPixel(1, 1), clBlue);
  EXPECT_EQ(Out.GetPixel(3, 2), clWhite) << "padded with white";
  EXPECT_THROW(L.Replace(2, &Small), Exception);
}

// ---- Layout and caption ----

class GlyphLayout : public ::testing::Test {
protected:
  // Each test gets a fresh surface with this font. Canvas belongs to Surface and is only borrowed.
  // A negative font height sets the character height without the internal leading.
  void SetUp() override {
    Canvas = Surface.Canvas();
    Canvas->Font()->SetName("Arial");
    Canvas->Font()->SetHeight(-13);
  }
  // DT_CALCRECT only measures: it adjusts R to the text and draws nothing. Expected positions are
  // built from this size, so they do not depend on the metrics of the font actually found.
  TPoint TextSize(const std::string& Caption) {
    TRect R = Rect(0, 0, 100, 0);
    DrawText(Canvas, Caption, R, DT_CALCRECT);
    return {R.Width(), R.Height()};
  }
  TBitmap Surface{100, 40};
  TCanvas* Canvas = nullptr;
  TButtonGlyph Glyph;
  // The origin is not zero, so a layout that forgets to add the client offset is 3 pixels out and
  // fails.
  const TRect Client = Rect(3, 3, 83, 33);  // 80 x 30
};

TEST_F(GlyphLayout, CaptionOrGlyphAloneIsCentred) {
  TPoint GlyphPos;
  TRect Text;
  const TPoint Ts = TextSize("Help");
  ASSERT_GT(Ts.X, 0);
  Glyph.PlaceGlyphAndCaption(Canvas, Client, "Help", blGlyphLeft, -1, 4, GlyphPos, Text);
  // A margin of -1 centres the content, and an odd remainder is rounded up: a text 25 wide leaves
  // 55, and (55 + 1) / 2 = 28.
  EXPECT_EQ(Text, Rect(3 + (80 - Ts.X + 1) / 2, 3 + (30 - Ts.Y + 1) / 2, 3 + (80 - Ts.X + 1) / 2 + Ts.X,
                       3 + (30 - Ts.Y + 1) / 2 + Ts.Y));

  TBitmap G(16, 16);
  Glyph.SetGlyph(&G);
  Glyph.PlaceGlyphAndCaption(Canvas, Client, "", blGlyphLeft, -1, 4, GlyphPos, Text);
  // (80 - 16 + 1) / 2 = 32 and (30 - 16 + 1) / 2 = 7. The spacing of 4 must not count when there
  // is no caption, and the layout makes no difference.
  EXPECT_EQ(GlyphPos, Point(3 + 32, 3 + 7));
  Glyph.PlaceGlyphAndCaption(Canvas, Client, "", blGlyphTop, -1, 4, GlyphPos, Text);
  EXPECT_EQ(GlyphPos, Point(3 + 32, 3 + 7));
}

TEST_F(GlyphLayout, MarginAndSpacingPlaceGlyphAndCaption) {
  TBitmap G(16, 16);
  Glyph.SetGlyph(&G);
  const TPoint Ts = TextSize("Close");
  struct TCase {
    TButtonLayout Layout;
    int Margin, Spacing;
    int GlyphX, TextX;  // in the client rectangle
  };
  // The room to the right of a glyph at margin 5: 80 - 21 = 59.
  const int RoomAfter = 80 - (5 + 16);
  // A margin or spacing of -1 is worked out from the free room. With a caption 33 wide, the second
  // row puts the text at 21 + (59 - 33) / 2 = 34. The third centres the whole group of 53 and
  // gives 14 and 34. In the fourth, the 31 free pixels form three gaps of 10, so the glyph is at
  // 10 and the text at 36.
  const TCase Cases[] = {
      {blGlyphLeft, 5, 4, 5, 5 + 16 + 4},
      {blGlyphLeft, 5, -1, 5, 5 + 16 + (RoomAfter - Ts.X) / 2},
      {blGlyphLeft, -1, 4, (80 - (16 + 4 + Ts.X) + 1) / 2, (80 - (16 + 4 + Ts.X) + 1) / 2 + 20},
      {blGlyphLeft, -1, -1, (80 - 16 - Ts.X) / 3, 2 * ((80 - 16 - Ts.X) / 3) + 16},
      {blGlyphRight, 5, 4, 80 - 5 - 16, 80 - 5 - 16 - 4 - Ts.X},
  };
  for (const TCase& C : Cases) {
    TPoint GlyphPos;
    TRect Text;
    Glyph.PlaceGlyphAndCaption(Canvas, Client, "Close", C.Layout, C.Margin, C.Spacing, GlyphPos, Text);
    EXPECT_EQ(GlyphPos.X, 3 + C.GlyphX) << C.Layout << " " << C.Margin << " " << C.Spacing;
    EXPECT_EQ(Text.Left, 3 + C.TextX) << C.Layout << " " << C.Margin << " " << C.Spacing;
    EXPECT_EQ(Text.Width(), Ts.X);
  }
  // Stacked: the glyph 5 pixels below the top, the caption 4 below the glyph.
  TPoint GlyphPos;
  TRect Text;
  // Here margin and spacing run down the height: the glyph top is at 8 and the caption top at 8 +
  // 16 + 4 = 28.
  Glyph.PlaceGlyphAndCaption(Canvas, Client, "Close", blGlyphTop, 5, 4, GlyphPos, Text);
  EXPECT_EQ(GlyphPos.Y, 3 + 5);
  EXPECT_EQ(Text.Top, 3 + 5 + 16 + 4);
}

TEST_F(GlyphLayout, CaptionColoursFollowTheFace) {
  struct TCase {
    TColor Face;
    TClr95ButtonState State;
    bool AutoBlackWhite;
    std::vector<TColor> Present, Absent;
  };
  const TColor Keep = 0x0000C0;  // the font's own colour
  // A light face turns the caption black and a dark one white, unless AutoBlackWhite is off and
  // the font's colour stays. Disabled ignores the font's colour: 128 + 96 = 0xE0 and 128 - 96 =
  // 0x20.
  const TCase Cases[] = {
      {0xC0C0C0, bstUp, true, {clBlack}, {clWhite, Keep}},
      {0x400000, bstUp, true, {clWhite}, {clBlack, Keep}},
      {0x400000, bstUp, false, {Keep}, {clWhite, clBlack}},
      // Disabled: embossed in Br 96 under Dk 96 of the face.
      {0x808080, bstDisabled, true, {0xE0E0E0, 0x202020}, {clBlack, clWhite, Keep}},
  };
  // Large bold letters with straight stems, so that whole pixels take each colour.
  Canvas->Font()->SetHeight(-24);
  Canvas->Font()->SetStyle({fsBold});
  for (const TCase& C : Cases) {
    // Wipes the caption of the case before, whose colours would spoil the Absent checks. Green is
    // in none of the lists.
    Surface.Canvas()->Brush()->SetColor(0x00FF00);
    Surface.Canvas()->FillRect(Rect(0, 0, 100, 40));
    // Set again for each case, so that no colour left in the font by an earlier draw carries over.
    Canvas->Font()->SetColor(Keep);
    // The surface stays green, so the caption colour has to come from this stored face and not
    // from the pixels under the text.
    Glyph.SetFaceColor(C.Face);
    TRect Text;
    Glyph.DrawContent(Canvas, Client, "HIH", blGlyphLeft, -1, 4, C.State, C.AutoBlackWhite, Text);
    // Looks for an exact match anywhere on the surface, so blended pixels at the letter edges do
    // not count as either colour.
    auto Has = [&](TColor Color) {
      for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 100; ++X)
          if (Surface.GetPixel(X, Y) == Color) return true;
      return false;
    };
    for (TColor P : C.Present) EXPECT_TRUE(Has(P)) << std::hex << C.Face << " lacks " << P;
    for (TColor A : C.Absent) EXPECT_FALSE(Has(A)) << std::hex << C.Face << " shows " << A;
  }
}

}  // namespace
