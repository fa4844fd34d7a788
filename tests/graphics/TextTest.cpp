/*
 * Checks text drawing and measuring from font lookup and byte decoding up to multi-line layout.
 * Tests that draw go through a small white bitmap whose font is fixed by the fixture, then reduce
 * the result to the box of non-white pixels or probe single pixels. Expected positions and sizes
 * come mostly from TextExtent, TextWidth and TextHeight on the same canvas, so the checks hold
 * without hard-coded glyph sizes. Font lookup is the exception: it needs the Liberation Sans faces
 * installed.
 */
#include <gtest/gtest.h>

#include "vcl/graphics/FontEngine.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/text/Utf8Text.h"

namespace {

// The bounding box of the pixels that are not white; empty when none.
TRect InkBox(const TBitmap& B) {
  // The inverted start value counts as empty until the first inked pixel. The union must then
  // ignore the empty operand, or the origin would be pulled into every box.
  TRect R{B.Width(), B.Height(), 0, 0};
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      if (B.GetPixel(X, Y) != clWhite) R = UnionRect(R.IsEmpty() ? TRect{} : R, Rect(X, Y, X + 1, Y + 1));
  return R.IsEmpty() ? TRect{} : R;
}

struct TextFixture : ::testing::Test {
  TBitmap B{120, 60};
  // Initialised from B, so it has to stay declared after it.
  TCanvas* C = B.Canvas();
  void SetUp() override {
    C->Font()->SetName("Arial");
    C->Font()->SetHeight(-13);
    C->Font()->SetColor(clBlack);
    // With a clear brush only the glyphs leave pixels, which is what lets InkBox measure ink and
    // not the cell background.
    C->Brush()->SetStyle(bsClear);
  }
};

}  // namespace

TEST(Fonts, FamiliesResolveToInstalledFaces) {
  EXPECT_NE(MatchFontFile("Arial", false, false).find("LiberationSans-Regular"), std::string::npos);
  EXPECT_NE(MatchFontFile("Arial", true, false).find("LiberationSans-Bold"), std::string::npos);
  EXPECT_NE(MatchFontFile("Arial", false, true).find("LiberationSans-Italic"), std::string::npos);
  EXPECT_NE(MatchFontFile("MS Sans Serif", false, false).find("Sans"), std::string::npos);
}

// Bytes that are not valid UTF-8 are read one by one as Windows-1252. For example E9 74 E9 fails
// because E9 calls for continuation bytes and 74 is not one, so each E9 becomes U+00E9.
TEST(Fonts, TextBytesDecodeAsUtf8ElseWindows1252) {
  const struct {
    const char* Bytes;
    std::u32string Chars;
  } Cases[] = {
      {"abc", U"abc"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE9t\xE9", U"\u00E9t\u00E9"},              // Latin-1 range
      {"\x80 \x93x\x94", U"\u20AC \u201Cx\u201D"},  // Windows-1252 specials
      {"\xC3", U"\u00C3"},                          // cut sequence
      {"\xC0\xAF", U"\u00C0\u00AF"},                // overlong form
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},      // encoded surrogate
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
  };
  for (const auto& C : Cases) EXPECT_EQ(utf8text::Decode(C.Bytes), C.Chars) << C.Bytes;
}

TEST_F(TextFixture, FontProperties) {
  TFont F;
  EXPECT_EQ(F.Name(), "MS Sans Serif");
  EXPECT_EQ(F.Size(), 8);
  F.SetSize(10);
  // 10 points at 96 pixels per inch is 10 * 96 / 72 = 13.3, kept as -13; the negative sign means
  // character height, not cell height.
  EXPECT_EQ(F.Height(), -13);
  std::vector<std::string> Names;
  for (const TPropInfo* P : TFont::StaticClassInfo().Properties()) Names.emplace_back(P->Name);
  EXPECT_EQ(Names, (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Style"}));
  EXPECT_EQ(IdentToInt(CharsetIdents(), "ANSI_CHARSET"), 0);
  EXPECT_EQ(IntToIdent(FontStyleIdents(), fsItalic), "fsItalic");
}

TEST_F(TextFixture, MetricsFollowTheHeight) {
  const TPoint Small = C->TextExtent("Hello");
  EXPECT_EQ(C->TextHeight("x"), Small.Y);
  EXPECT_EQ(C->TextHeight(""), Small.Y);
  // The cell adds leading to the 13-pixel character height, so it may be a little taller but not
  // shorter.
  EXPECT_GE(Small.Y, 13);
  EXPECT_LE(Small.Y, 17);
  EXPECT_EQ(C->TextWidth("HelloHello"), 2 * Small.X);
  C->Font()->SetHeight(-26);
  // Doubling the height should about double the width; asking for only 3/2 leaves room for rounded
  // advances.
  EXPECT_GT(C->TextWidth("Hello"), Small.X * 3 / 2);
  C->Font()->SetStyle({fsBold});
  EXPECT_GT(C->TextWidth("Hello"), 0);
}

TEST_F(TextFixture, TextOutInksOnlyItsCell) {
  C->TextOut(5, 7, "Hello");
  const TPoint E = C->TextExtent("Hello");
  const TRect Ink = InkBox(B);
  ASSERT_FALSE(Ink.IsEmpty());
  EXPECT_GE(Ink.Left, 5);
  EXPECT_GE(Ink.Top, 7);
  EXPECT_LE(Ink.Right, 5 + E.X);
  EXPECT_LE(Ink.Bottom, 7 + E.Y);
  EXPECT_EQ(C->PenPos(), Point(5 + E.X, 7));
  // An opaque brush fills the whole cell.
  TBitmap O(40, 30);
  O.Canvas()->Font()->Assign(C->Font());
  O.Canvas()->Brush()->SetColor(clYellow);
  O.Canvas()->TextOut(1, 1, "ii");
  const TPoint OE = O.Canvas()->TextExtent("ii");
  EXPECT_EQ(O.GetPixel(1, 1), clYellow);
  // The cell starts at 1, so its last column is 1 + OE.X - 1 = OE.X and the first pixel outside is
  // OE.X + 1; rows work the same way.
  EXPECT_EQ(O.GetPixel(OE.X, OE.Y), clYellow);
  EXPECT_EQ(O.GetPixel(OE.X + 1, 1), clWhite);
  EXPECT_EQ(O.GetPixel(1, OE.Y + 1), clWhite);
}

TEST_F(TextFixture, DrawTextMeasuresPrefixesAndLines) {
  const int LineHeight = C->TextHeight("A");
  // A width of -1 means not checked here. CR, LF and CR LF each count as one break, and under
  // DT_SINGLELINE they add neither a line nor width. Empty text measures 0 high, unlike TextHeight
  // of an empty string.
  const struct {
    const char* Text;
    unsigned Flags;
    int Width, Height;
  } Cases[] = {
      {"&File", 0, C->TextWidth("File"), LineHeight},
      {"A&&B", 0, C->TextWidth("A&B"), LineHeight},
      {"&File", DT_NOPREFIX, C->TextWidth("&File"), LineHeight},
      {"one\r\ntwo", 0, C->TextWidth("one"), 2 * LineHeight},
      {"a\rb\nc", 0, C->TextWidth("a"), 3 * LineHeight},
      {"one\r\ntwo", DT_SINGLELINE, C->TextWidth("one") + C->TextWidth("two"), LineHeight},
      {"a\tb", DT_EXPANDTABS, -1, LineHeight},
      {"", 0, 0, 0},
  };
  for (const auto& K : Cases) {
    // Starts empty and away from the origin, so the test notices if measuring moves the top left
    // corner.
    TRect R = Rect(3, 4, 3, 4);
    const int H = DrawText(C, K.Text, R, K.Flags | DT_CALCRECT);
    EXPECT_EQ(H, K.Height) << K.Text;
    EXPECT_EQ(R.Height(), K.Height) << K.Text;
    if (K.Width >= 0) {
      EXPECT_EQ(R.Width(), K.Width) << K.Text;
    }
    EXPECT_EQ(R.TopLeft(), Point(3, 4)) << K.Text;
  }
  TRect Tab = Rect(0, 0, 0, 0);
  DrawText(C, "a\tb", Tab, DT_CALCRECT | DT_EXPANDTABS);
  EXPECT_GT(Tab.Width(), C->TextWidth("ab") + 10);
  EXPECT_EQ(InkBox(B), TRect{});  // measuring draws nothing
}

TEST_F(TextFixture, DrawTextWrapsAtSpaces) {
  const int Wide = C->TextWidth("aaa bbb");
  // One pixel too narrow for both words, so the text breaks, and the measured width leaves out the
  // space at the break.
  TRect R = Rect(0, 0, Wide - 1, 0);
  EXPECT_EQ(DrawText(C, "aaa bbb", R, DT_CALCRECT | DT_WORDBREAK), 2 * C->TextHeight("a"));
  EXPECT_EQ(R.Width(), C->TextWidth("aaa"));
  R = Rect(0, 0, Wide, 0);
  EXPECT_EQ(DrawText(C, "aaa bbb", R, DT_CALCRECT | DT_WORDBREAK), C->TextHeight("a"));
  // Words wider than the rectangle are not split: three words give three lines.
  R = Rect(0, 0, 1, 0);
  EXPECT_EQ(DrawText(C, "aaa bbb ccc", R, DT_CALCRECT | DT_WORDBREAK), 3 * C->TextHeight("a"));
}

TEST_F(TextFixture, DrawTextAlignsAndUnderlinesThePrefixedCharacter) {
  const TPoint E = C->TextExtent("Hi");
  struct {
    unsigned Flags;
    int Left, Top;
  } const Cases[] = {
      {DT_LEFT, 10, 10},
      {DT_CENTER, 10 + (100 - E.X) / 2, 10},
      {DT_RIGHT, 110 - E.X, 10},
      {DT_SINGLELINE | DT_VCENTER, 10, 10 + (40 - E.Y) / 2},
      {DT_SINGLELINE | DT_BOTTOM, 10, 50 - E.Y},
  };
  for (const auto& K : Cases) {
    // A fresh bitmap for each case keeps earlier ink out of the box.
    TBitmap P(120, 60);
    P.Canvas()->Font()->Assign(C->Font());
    P.Canvas()->Brush()->SetStyle(bsClear);
    TRect R = Rect(10, 10, 110, 50);
    DrawText(P.Canvas(), "Hi", R, K.Flags);
    const TRect Ink = InkBox(P);
    ASSERT_FALSE(Ink.IsEmpty()) << K.Flags;
    EXPECT_GE(Ink.Left, K.Left) << K.Flags;
    EXPECT_LE(Ink.Right, K.Left + E.X) << K.Flags;
    EXPECT_GE(Ink.Top, K.Top) << K.Flags;
    EXPECT_LE(Ink.Bottom, K.Top + E.Y) << K.Flags;
  }
  // "&Hi": an underline below the H spans its advance, and nothing below the i.
  TRect R = Rect(0, 0, 120, 60);
  const TRect Plain = [&] {
    TBitmap P(120, 60);
    P.Canvas()->Font()->Assign(C->Font());
    P.Canvas()->Brush()->SetStyle(bsClear);
    TRect Q = R;
    DrawText(P.Canvas(), "Hi", Q, 0);
    return InkBox(P);
  }();
  DrawText(C, "&Hi", R, 0);
  const TRect Ink = InkBox(B);
  EXPECT_GT(Ink.Bottom, Plain.Bottom);
  // Bottom is exclusive, so this is the lowest inked row. Neither H nor i descends below the
  // baseline, so only the underline can reach it.
  const int UnderRow = Ink.Bottom - 1;
  EXPECT_NE(B.GetPixel(0, UnderRow), clWhite);
  EXPECT_NE(B.GetPixel(C->TextWidth("H") - 1, UnderRow), clWhite);
  EXPECT_EQ(B.GetPixel(C->TextWidth("H") + 1, UnderRow), clWhite);
}

TEST_F(TextFixture, DrawTextClipsToItsRectangleUnlessNoClip) {
  TRect R = Rect(10, 10, 14, 40);
  DrawText(C, "WWWW", R, 0);
  EXPECT_GE(InkBox(B).Left, 10);
  EXPECT_LE(InkBox(B).Right, 14);
  R = Rect(10, 10, 14, 40);
  DrawText(C, "WWWW", R, DT_NOCLIP);
  // The bitmap still holds the clipped drawing, but that ended by column 14, so ink past 20 must
  // come from this call.
  EXPECT_GT(InkBox(B).Right, 20);
}

// A key of 0 means no hotkey. In "&&&x" the first two signs make a literal one and the third marks
// x; a lone sign at the end is dropped.
TEST(Hotkeys, StripAndFind) {
  const struct {
    const char* Text;
    const char* Stripped;
    char Key;
  } Cases[] = {
      {"&File", "File", 'F'}, {"Save &As", "Save As", 'A'}, {"A&&B", "A&B", 0},
      {"&&&x", "&x", 'x'},    {"end&", "end", 0},           {"", "", 0},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(StripHotkey(C.Text), C.Stripped) << C.Text;
    EXPECT_EQ(GetHotkey(C.Text), C.Key) << C.Text;
  }
}
