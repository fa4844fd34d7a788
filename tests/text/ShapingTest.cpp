// Text in every script drawn on a canvas: ordered by direction, shaped, in
// fallback faces, with the caret of an edit field placed on the shaped text.
#include <gtest/gtest.h>

#include <random>

#include "vcl/graphics/FontEngine.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/TextLayout.h"
#include "vcl/text/Shaping.h"

namespace {

// A left-to-right override and its end: what lies between is drawn left to
// right as it stands, each character by itself.
const std::string LRO = "\xE2\x80\xAD", PDF = "\xE2\x80\xAC";

struct Canvas {
  TBitmap B{200, 40};
  TCanvas* C = B.Canvas();
  explicit Canvas(const std::string& Text, const std::string& Family = "Arial") {
    C->Font()->SetName(Family);
    C->Font()->SetHeight(-16);
    C->Font()->SetColor(clBlack);
    C->Brush()->SetColor(clWhite);
    C->FillRect(Rect(0, 0, B.Width(), B.Height()));
    C->Brush()->SetStyle(bsClear);
    C->TextOut(4, 4, Text);
  }
  bool Inked() const {
    for (int Y = 0; Y < B.Height(); ++Y)
      for (int X = 0; X < B.Width(); ++X)
        if (B.GetPixel(X, Y) != clWhite) return true;
    return false;
  }
};

// The first pixel where two drawings differ, or "" when they are the same.
std::string Difference(const TBitmap& A, const TBitmap& B) {
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.GetPixel(X, Y) != B.GetPixel(X, Y)) return "at " + std::to_string(X) + "," + std::to_string(Y);
  return "";
}

}  // namespace

TEST(Shaping, TextIsDrawnAsItsVisualFormIs) {
  const struct {
    const char* What;
    std::string Logical, Visual;
  } Cases[] = {
      // Arabic: joined forms, the mandatory lam-alef ligature, right to left.
      {"salam", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", LRO + "\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3" + PDF},
      {"lam-alef", "\xD9\x84\xD8\xA7", LRO + "\xEF\xBB\xBB" + PDF},
      {"bayt", "\xD8\xA8\xD9\x8A\xD8\xAA", LRO + "\xEF\xBA\x96\xEF\xBB\xB4\xEF\xBA\x91" + PDF},
      // Hebrew: right to left, alone, in a Latin line with numbers, and as
      // the paragraph's own direction with a Latin word in it.
      {"shalom", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", LRO + "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9" + PDF},
      {"mixed", "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123", LRO + "abc 123 \xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9" + PDF},
      {"rtl paragraph", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", LRO + "abc \xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9" + PDF},
      // Brackets take the mirrored glyph in right-to-left text.
      {"mirrored", "\xD7\x90(\xD7\x91)", LRO + "(\xD7\x91)\xD7\x90" + PDF},
      // Bidi controls and other characters that are not drawn take no room.
      {"controls",
       "a\xE2\x80\x8F"
       "b\xE2\x80\xAA"
       "c\xC2\xAD\xE2\x81\xA0",
       "abc"},
      // Latin shaped beside other text keeps its own glyphs and advances:
      // no kerning, no ligatures.
      {"latin", "AVAWAY Wolf office fiflffi\xE2\x80\x8B", "AVAWAY Wolf office fiflffi"},
      {"latin beside hebrew", "To office, AV \xD7\x90", LRO + "To office, AV \xD7\x90" + PDF},
  };
  for (const auto& C : Cases) {
    const Canvas Logical(C.Logical), Visual(C.Visual);
    EXPECT_TRUE(Logical.Inked()) << C.What;
    EXPECT_EQ(Difference(Logical.B, Visual.B), "") << C.What;
    EXPECT_EQ(Logical.C->TextWidth(C.Logical), Visual.C->TextWidth(C.Visual)) << C.What;
  }
}

TEST(Shaping, ShapedTextDiffersFromItsLettersOneByOne) {
  // Devanagari ka with the vowel sign i, which stands before it; Arabic
  // letters that join. Drawn one by one (a zero-width non-joiner between
  // them would still shape), each would look otherwise.
  const struct {
    std::string Shaped;
    std::vector<std::string> Letters;
  } Cases[] = {
      {"\xE0\xA4\x95\xE0\xA4\xBF", {"\xE0\xA4\x95", "\xE0\xA4\xBF"}},
      {"\xD8\xA8\xD8\xA8", {"\xD8\xA8", "\xD8\xA8"}},
  };
  for (const auto& C : Cases) {
    const Canvas Shaped(C.Shaped);
    Canvas Apart("");
    int X = 4;
    for (const std::string& L : C.Letters) {
      Apart.C->TextOut(X, 4, L);
      X += Apart.C->TextWidth(L);
    }
    EXPECT_NE(Difference(Shaped.B, Apart.B), "") << C.Shaped;
  }
}

TEST(Shaping, AScriptTheFamilyLacksComesFromAFallbackFace) {
  TFont Font;
  Font.SetName("Arial");
  Font.SetHeight(-16);
  TFontFace& Face = FontFace(Font);
  for (const char32_t C : {U'\u0628', U'\u0E01', U'\u0915'}) {
    EXPECT_FALSE(Face.Has(C));
    TFontFace& Fallback = Face.FaceWith(C);
    EXPECT_TRUE(Fallback.Has(C));
    EXPECT_NE(Fallback.File(), Face.File());
  }
  EXPECT_EQ(&Face.FaceWith(U'a'), &Face);
  // And it is drawn from there: not the family's missing-glyph box.
  const Canvas Arabic("\xD8\xA8"), Missing("\xF4\x8F\xBF\xBD");
  EXPECT_NE(Difference(Arabic.B, Missing.B), "");
}

TEST(Shaping, TheCaretStandsWhereTheNextCharacterGoes) {
  TFont Font;
  Font.SetName("Arial");
  Font.SetHeight(-16);
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.Canvas();
  C->SetFont(&Font);
  // "abc " then Hebrew shin lamed, then " x": the Hebrew is drawn right to left.
  const std::string Text = "abc \xD7\xA9\xD7\x9C x";
  const TTextLine Line(Font, Text);
  const int Abc = C->TextWidth("abc "), Shin = C->TextWidth("\xD7\xA9"), Lamed = C->TextWidth("\xD7\x9C");
  const int Space = C->TextWidth(" ");
  EXPECT_FALSE(Line.Plain());
  EXPECT_EQ(Line.Width(), C->TextWidth(Text));
  const struct {
    std::size_t Pos;
    int X;
  } Carets[] = {
      {0, 0},
      {4, Abc},                         // after the space
      {6, Abc + Lamed},                 // after shin: at its left edge, lamed to come there
      {8, Abc},                         // after lamed: the left end of the Hebrew
      {9, Abc + Lamed + Shin + Space},  // after the space, back to the right
      {10, Abc + Lamed + Shin + Space + C->TextWidth("x")},
  };
  for (const auto& K : Carets) EXPECT_EQ(Line.CaretX(K.Pos), K.X) << K.Pos;
  // Every boundary is found again from its caret (where two share a place,
  // the first of them).
  for (const std::size_t B : Line.Boundaries()) EXPECT_EQ(Line.CaretX(Line.PosAt(Line.CaretX(B))), Line.CaretX(B));
  EXPECT_EQ(Line.PosAt(Abc + Lamed + Shin - 1), 4u);  // right end of the Hebrew: before shin
  // Selecting "c" and shin shows two pieces; the whole Hebrew word one.
  const auto Pieces = Line.Spans(2, 6);
  ASSERT_EQ(Pieces.size(), 2u);
  EXPECT_EQ(Pieces[0], std::make_pair(C->TextWidth("ab"), Abc));
  EXPECT_EQ(Pieces[1], std::make_pair(Abc + Lamed, Abc + Lamed + Shin));
  EXPECT_EQ(Line.Spans(4, 8), (std::vector<std::pair<int, int>>{{Abc, Abc + Lamed + Shin}}));
}

TEST(Shaping, TheCaretMovesOverClustersOfShapedText) {
  TFont Font;
  Font.SetName("Arial");
  Font.SetHeight(-16);
  // Lam and alef are two clusters drawn as one ligature: the caret between
  // them stands inside it. A base letter with a mark is one.
  const std::string LamAlef = "\xD9\x84\xD8\xA7";
  const TTextLine Line(Font, LamAlef);
  EXPECT_EQ(Line.Boundaries(), (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(Line.CaretX(0), Line.Width());  // right to left: starts at the right
  EXPECT_EQ(Line.CaretX(4), 0);
  EXPECT_GT(Line.CaretX(2), 0);
  EXPECT_LT(Line.CaretX(2), Line.Width());
  const TTextLine Accent(Font, "e\xCC\x81x");
  EXPECT_EQ(Accent.Boundaries(), (std::vector<std::size_t>{0, 3, 4}));
  EXPECT_LT(Accent.CaretX(3), Accent.CaretX(4));
  EXPECT_EQ(Accent.PosAt(1), 0u);
  EXPECT_EQ(Accent.PosAt(Accent.CaretX(3) - 1), 3u);
  // A mark of direction is not drawn: the caret on either side of it
  // stands in the same place, after the letter before it.
  const TTextLine Marked(Font,
                         "a\xE2\x80\x8F"
                         "b");
  EXPECT_EQ(Marked.Boundaries(), (std::vector<std::size_t>{0, 1, 4, 5}));
  EXPECT_GT(Marked.CaretX(1), 0);
  EXPECT_EQ(Marked.CaretX(4), Marked.CaretX(1));
  EXPECT_EQ(Marked.CaretX(5), Marked.Width());
}

TEST(Shaping, PlainTextLaysOutAsMeasured) {
  TFont Font;
  Font.SetName("Arial");
  Font.SetHeight(-13);
  TBitmap Scratch(1, 1);
  Scratch.Canvas()->SetFont(&Font);
  const std::string Text = "Caf\xC3\xA9 \xD0\x96\xCE\xA3";
  const TTextLine Line(Font, Text);
  EXPECT_TRUE(Line.Plain());
  for (const std::size_t B : Line.Boundaries())
    EXPECT_EQ(Line.CaretX(B), Scratch.Canvas()->TextWidth(Text.substr(0, B))) << B;
}

TEST(Shaping, RandomBytesAreDrawnMeasuredAndWalkedSafely) {
  // Bytes with many right-to-left letters, marks, bidi controls and
  // brackets among them, and invalid sequences.
  const std::vector<std::string> Pieces = {
      "\xD8\xB3",
      "\xD9\x84",
      "\xD8\xA7",
      "\xD9\x8E",
      "\xD7\xA9",
      "\xE0\xA4\x95",
      "\xE0\xA5\x8D",
      "\xE2\x80\xAE",
      "\xE2\x80\xAB",
      "\xE2\x80\xAC",
      "\xE2\x81\xA6",
      "\xE2\x81\xA9",
      "\xE2\x80\x8D",
      "(",
      ")",
      "1",
      " ",
      "a",
      "\t",
      "\r",
      "\xCC\x81",
      "\xF0\x9F\x87\xA9",
      "\xE9",
      "\xC3",
      "\xFF",
      "&",
      "\xEF\xBB\xBF",
      "\xE0\xB8\x81",
  };
  std::mt19937 Random(2424);
  TBitmap B(120, 40);
  TCanvas* C = B.Canvas();
  C->Font()->SetName("Arial");
  for (int Round = 0; Round < 200; ++Round) {
    std::string T;
    const int N = static_cast<int>(Random() % 24);
    for (int I = 0; I < N; ++I)
      T += Random() % 5 == 0 ? std::string(1, static_cast<char>(Random())) : Pieces[Random() % Pieces.size()];
    C->TextOut(static_cast<int>(Random() % 60) - 20, 2, T);
    EXPECT_GE(C->TextWidth(T), 0);
    TRect R = Rect(0, 0, 60, 40);
    DrawText(C, T, R, DT_WORDBREAK | DT_EXPANDTABS);
    const TTextLine Line(*C->Font(), T);
    for (const std::size_t Pos : Line.Boundaries()) {
      const int X = Line.CaretX(Pos);
      EXPECT_GE(X, 0);
      EXPECT_LE(X, Line.Width());
    }
    const std::size_t At = Line.PosAt(static_cast<int>(Random() % 200) - 50);
    EXPECT_LE(At, T.size());
    for (const auto& [L, Rt] : Line.Spans(0, T.size())) EXPECT_LE(L, Rt);
  }
}
