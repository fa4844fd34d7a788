// Text on a canvas: TextOut, TextRect, measuring, DrawText and hotkeys, and
// the caret positions of a line (TextLayout.h).
#include <algorithm>

#include "vcl/graphics/FontEngine.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"
#include "vcl/graphics/TextLayout.h"
#include "vcl/text/Clusters.h"
#include "vcl/text/Shaping.h"
#include "vcl/text/Utf8Text.h"

namespace {

// A character of laid-out text, and whether the "&" prefix underlines it.
struct TChar {
  char32_t C;
  bool Underline = false;
};
using TLine = std::vector<TChar>;

// A glyph placed on a line: Pen is where the pen stood before it (from the
// line's left end, on the baseline), X and Y where its origin goes (Y down);
// Char the index in the line of the first character it draws.
struct TPlaced {
  const TGlyphImage* Glyph = nullptr;
  int Pen = 0;
  int X = 0;
  int Y = 0;
  int Advance = 0;
  std::size_t Char = 0;
  bool RightToLeft = false;
};

// 1/64 pixel to pixels, as FreeType rounds advances.
int Pixels(std::int32_t V) { return static_cast<int>((static_cast<std::int64_t>(V) + 32) >> 6); }

// A face and the fallback faces a line needs, numbered for the shaper.
class TFaces : public text::TFaceSource {
public:
  explicit TFaces(TFontFace& Primary) : FList{&Primary} {}
  int FaceFor(char32_t C) override {
    TFontFace* F = &FList.front()->FaceWith(C);
    const auto It = std::find(FList.begin(), FList.end(), F);
    if (It != FList.end()) return static_cast<int>(It - FList.begin());
    FList.push_back(F);
    return static_cast<int>(FList.size()) - 1;
  }
  hb_font_t* Font(int Face) override { return FList[static_cast<std::size_t>(Face)]->ShapingFont(); }
  text::TWordCache* Words() override { return &FList.front()->Words(); }
  TFontFace& Face(int Face) { return *FList[static_cast<std::size_t>(Face)]; }

private:
  std::vector<TFontFace*> FList;
};

// Lays out the characters Begin..End (one piece between tabs) from pen
// position Pen and returns the pen position after them; with Out, adds the
// placed glyphs (their Char counted from Base). Text that needs no shaping
// takes each character's own glyph, one after the other (the platform we
// imitate does not kern), and so does all text when the shaping libraries
// cannot be loaded; other text is ordered and shaped (Shaping.h), the
// glyphs' advances those of the glyphs drawn except where shaping moved them.
int LayOut(TFontFace& F, const TChar* Begin, const TChar* End, int Pen, std::size_t Base, std::vector<TPlaced>* Out) {
  std::u32string Chars;
  Chars.reserve(static_cast<std::size_t>(End - Begin));
  for (const TChar* P = Begin; P != End; ++P) Chars += P->C;
  if (!text::TextNeedsShaping(Chars) || !text::CanShape()) {
    for (std::size_t I = 0; I < Chars.size(); ++I) {
      const TGlyphImage& G = F.Glyph(Chars[I]);
      if (Out != nullptr) Out->push_back({&G, Pen, Pen, 0, G.Advance, Base + I, false});
      Pen += G.Advance;
    }
    return Pen;
  }
  const TShapedGlyphs* Shaped = F.FindShaped(Chars);
  TShapedGlyphs Made;
  if (Shaped == nullptr) {
    TFaces Faces(F);
    for (const text::TShapedGlyph& S : text::ShapeLine(Chars, Faces).Glyphs) {
      const TGlyphImage& G = Faces.Face(S.Face).GlyphById(S.Id);
      const int Advance = S.Advance == S.Nominal ? G.Advance : Pixels(S.Advance);
      Made.push_back({&G, Pixels(S.XOffset), -Pixels(S.YOffset), Advance, S.Char, S.RightToLeft});
    }
    // Long lines are not kept: they are seen a piece at a time, and rarely
    // the same piece twice.
    Shaped = Chars.size() <= TFontFace::MaxShapedLength ? &F.KeepShaped(std::move(Chars), std::move(Made)) : &Made;
  }
  for (const TShapedGlyphImage& S : *Shaped) {
    if (Out != nullptr) Out->push_back({S.Glyph, Pen, Pen + S.X, S.Y, S.Advance, Base + S.Char, S.RightToLeft});
    Pen += S.Advance;
  }
  return Pen;
}

// Lays out a line. Tabs advance to the next multiple of TabWidth from the
// line's start; with a TabWidth of 0 they are control characters and take
// no room. Returns the line's width.
int LayOut(TFontFace& F, const TChar* Begin, const TChar* End, int TabWidth, std::vector<TPlaced>* Out) {
  int Pen = 0;
  const TChar* Piece = Begin;
  for (const TChar* P = Begin;; ++P) {
    if (P == End || (P->C == U'\t' && TabWidth > 0)) {
      Pen = LayOut(F, Piece, P, Pen, static_cast<std::size_t>(Piece - Begin), Out);
      if (P == End) break;
      Pen = (Pen / TabWidth + 1) * TabWidth;
      Piece = P + 1;
    }
  }
  return Pen;
}

int LineWidth(TFontFace& F, const TChar* Begin, const TChar* End, int TabWidth) {
  return LayOut(F, Begin, End, TabWidth, nullptr);
}
int LineWidth(TFontFace& F, const TLine& L, int TabWidth) {
  return LineWidth(F, L.data(), L.data() + L.size(), TabWidth);
}

TLine Characters(const std::u32string& S) {
  TLine L;
  L.reserve(S.size());
  for (char32_t C : S) L.push_back({C});
  return L;
}

// Draws a line of text with its top-left at (X, Y) in the font's colour and
// style; the brush, unless it is clear, fills the text's cell first.
void DrawLine(const TCanvasAccess& A, TFontFace& F, const TFont& Font, const TBrush* Background, int X, int Y,
              const TLine& L, int TabWidth) {
  std::vector<TPlaced> Glyphs;
  const int Width = LayOut(F, L.data(), L.data() + L.size(), TabWidth, &Glyphs);
  if (Background != nullptr && Background->Style() != bsClear)
    for (int Row = Y; Row < Y + F.Height(); ++Row) A.BrushSpan(X, X + Width - 1, Row, *Background);
  const TColor Ink = PixelColor(Font.Color());
  const int Baseline = Y + F.Ascent();
  auto Rule = [&](int X1, int X2, int Top) {
    for (int Row = Top; Row < Top + F.LineThickness(); ++Row) A.Span(X1, X2, Row, Ink);
  };
  for (const TPlaced& P : Glyphs) {
    const TGlyphImage& G = *P.Glyph;
    const int GX = X + P.X + G.Left;
    const int GY = Baseline + P.Y - G.Top;
    for (int J = 0; J < G.Rows; ++J)
      for (int I = 0; I < G.Width; ++I)
        A.Blend(
            GX + I, GY + J, Ink,
            G.Coverage[static_cast<std::size_t>(J) * static_cast<std::size_t>(G.Width) + static_cast<std::size_t>(I)]);
    if (L[P.Char].Underline && P.Advance > 0)
      Rule(X + P.Pen, X + P.Pen + P.Advance - 1, Baseline + F.UnderlinePosition());
  }
  if (Width > 0 && Font.Style().Contains(fsUnderline)) Rule(X, X + Width - 1, Baseline + F.UnderlinePosition());
  if (Width > 0 && Font.Style().Contains(fsStrikeOut)) Rule(X, X + Width - 1, Baseline - F.StrikeOutPosition());
}

// Removes the prefix marks: "&&" is "&", "&x" underlines x, a final "&" goes.
TLine ApplyPrefixes(const std::u32string& S) {
  TLine Out;
  bool Marked = false;
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (S[I] != U'&') {
      Out.push_back({S[I]});
      continue;
    }
    if (I + 1 >= S.size()) break;
    ++I;
    const bool Underline = S[I] != U'&' && !Marked;
    Marked = Marked || Underline;
    Out.push_back({S[I], Underline});
  }
  return Out;
}

// Splits at CR, LF and CR LF.
std::vector<TLine> SplitLines(const TLine& Text) {
  std::vector<TLine> Lines(1);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char32_t C = Text[I].C;
    if (C == U'\r' || C == U'\n') {
      if (C == U'\r' && I + 1 < Text.size() && Text[I + 1].C == U'\n') ++I;
      Lines.emplace_back();
      continue;
    }
    Lines.back().push_back(Text[I]);
  }
  return Lines;
}

// Breaks a line between words so that each piece fits MaxWidth where it can;
// a word wider than MaxWidth stands alone on its line.
std::vector<TLine> WrapLine(TFontFace& F, const TLine& L, int MaxWidth, int TabWidth) {
  std::vector<TLine> Out;
  const TChar* P = L.data();
  const TChar* End = L.data() + L.size();
  auto IsSpace = [](const TChar& C) { return C.C == U' '; };
  do {
    // The longest run of whole words that fits, or else the first word.
    const TChar* Best = nullptr;
    const TChar* Q = P;
    while (true) {
      while (Q != End && IsSpace(*Q)) ++Q;
      while (Q != End && !IsSpace(*Q)) ++Q;
      if (Best != nullptr && LineWidth(F, P, Q, TabWidth) > MaxWidth) break;
      Best = Q;
      if (Q == End) break;
    }
    const TChar* Cut = Best;
    while (Cut != P && IsSpace(*(Cut - 1))) --Cut;
    Out.emplace_back(P, Cut);
    P = Best;
    while (P != End && IsSpace(*P)) ++P;
  } while (P != End);
  return Out;
}

}  // namespace

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  const TCanvasAccess A(*this);
  TFontFace& F = FontFace(FFont);
  const TLine L = Characters(utf8text::Decode(Text));
  if (A.Valid()) DrawLine(A, F, FFont, &FBrush, X, Y, L, 0);
  FPenPos = Point(X + LineWidth(F, L, 0), Y);
  CanvasChanged(*this);
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  TCanvasAccess A(*this);
  A.Restrict(R);
  if (!A.Valid()) return;
  if (FBrush.Style() != bsClear)
    for (int Row = R.Top; Row < R.Bottom; ++Row) A.BrushSpan(R.Left, R.Right - 1, Row, FBrush);
  DrawLine(A, FontFace(FFont), FFont, nullptr, X, Y, Characters(utf8text::Decode(Text)), 0);
  CanvasChanged(*this);
}

int TCanvas::TextWidth(const std::string& Text) { return TextExtent(Text).X; }

int TCanvas::TextHeight(const std::string& Text) { return TextExtent(Text).Y; }

TPoint TCanvas::TextExtent(const std::string& Text) {
  TFontFace& F = FontFace(FFont);
  return {LineWidth(F, Characters(utf8text::Decode(Text)), 0), F.Height()};
}

int DrawText(TCanvas* Canvas, const std::string& Text, TRect& R, unsigned Flags) {
  if (Canvas == nullptr || Text.empty()) {
    if (Canvas != nullptr && (Flags & DT_CALCRECT)) {
      R.Right = R.Left;
      R.Bottom = R.Top;
    }
    return 0;
  }
  TFontFace& F = FontFace(*Canvas->Font());
  const std::u32string Chars = utf8text::Decode(Text);
  const TLine All = (Flags & DT_NOPREFIX) ? Characters(Chars) : ApplyPrefixes(Chars);
  const int TabWidth = (Flags & DT_EXPANDTABS) ? 8 * F.AverageCharWidth() : 0;

  std::vector<TLine> Lines;
  if (Flags & DT_SINGLELINE) {
    Lines.push_back(All);
  } else {
    for (const TLine& L : SplitLines(All)) {
      if (!(Flags & DT_WORDBREAK)) {
        Lines.push_back(L);
        continue;
      }
      for (TLine& Piece : WrapLine(F, L, R.Width(), TabWidth)) Lines.push_back(std::move(Piece));
    }
  }

  const int LineHeight = F.Height();
  const int TextHeight = LineHeight * static_cast<int>(Lines.size());
  if (Flags & DT_CALCRECT) {
    int Widest = 0;
    for (const TLine& L : Lines) Widest = std::max(Widest, LineWidth(F, L, TabWidth));
    R.Right = R.Left + Widest;
    R.Bottom = R.Top + TextHeight;
    return TextHeight;
  }

  // Vertical placement applies to a single line only, as on the classic
  // platform; several lines always start at the top.
  int Y = R.Top;
  if (Flags & DT_SINGLELINE) {
    if (Flags & DT_VCENTER)
      Y = R.Top + (R.Height() - LineHeight) / 2;
    else if (Flags & DT_BOTTOM)
      Y = R.Bottom - LineHeight;
  }
  TCanvasAccess A(*Canvas);
  if (!(Flags & DT_NOCLIP)) A.Restrict(R);
  if (A.Valid()) {
    for (const TLine& L : Lines) {
      const int W = LineWidth(F, L, TabWidth);
      int X = R.Left;
      if (Flags & DT_CENTER)
        X = R.Left + (R.Width() - W) / 2;
      else if (Flags & DT_RIGHT)
        X = R.Right - W;
      DrawLine(A, F, *Canvas->Font(), Canvas->Brush(), X, Y, L, TabWidth);
      Y += LineHeight;
    }
  }
  CanvasChanged(*Canvas);
  return TextHeight;
}

std::string StripHotkey(const std::string& Text) {
  std::string Out;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '&') {
      if (I + 1 >= Text.size()) break;
      ++I;
    }
    Out += Text[I];
  }
  return Out;
}

char GetHotkey(const std::string& Text) {
  for (std::size_t I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != '&') continue;
    if (Text[I + 1] != '&') return Text[I + 1];
    ++I;
  }
  return 0;
}

// ---- TTextLine ----

TTextLine::TTextLine(const TFont& Font, std::string_view Text)
    : FText(Text), FBoundaries(text::ClusterBoundaries(Text)) {
  const TLine L = Characters(utf8text::Decode(Text, &FStarts));
  const std::size_t N = L.size();
  std::u32string Chars;
  for (const TChar& C : L) Chars += C.C;
  FPlain = !text::TextNeedsShaping(Chars) || !text::CanShape();
  TFontFace& F = FontFace(Font);
  std::vector<TPlaced> Glyphs;
  FWidth = LayOut(F, L.data(), L.data() + N, 0, &Glyphs);
  FLeft.assign(N, 0);
  FRight.assign(N, 0);
  FRightToLeft.assign(N, false);
  FParagraphRightToLeft = !FPlain && text::RightToLeftParagraph(Chars);
  // Each cluster of glyphs covers the characters from its first one to the
  // next cluster's; they share its extent equally, in its direction.
  std::vector<int> ClusterLeft(N, INT32_MAX), ClusterRight(N, INT32_MIN);
  for (const TPlaced& P : Glyphs) {
    ClusterLeft[P.Char] = std::min(ClusterLeft[P.Char], P.Pen);
    ClusterRight[P.Char] = std::max(ClusterRight[P.Char], P.Pen + P.Advance);
    FRightToLeft[P.Char] = P.RightToLeft;
  }
  std::vector<bool> Covered(N, false);
  for (std::size_t First = 0; First < N;) {
    if (ClusterLeft[First] == INT32_MAX) {
      ++First;
      continue;
    }
    std::size_t Last = First + 1;
    while (Last < N && ClusterLeft[Last] == INT32_MAX) ++Last;
    const int Left = ClusterLeft[First], Right = ClusterRight[First];
    const bool Rtl = FRightToLeft[First];
    // Characters that are not drawn (joiners, marks of direction) take no
    // room: they stand at the end of what precedes them in the cluster.
    auto Drawn = [&](std::size_t I) { return L[I].C >= 0x20 && !text::IsDefaultIgnorable(L[I].C); };
    int Count = 0;
    for (std::size_t I = First; I < Last; ++I) Count += Drawn(I) ? 1 : 0;
    const bool All = Count == 0;
    if (All) Count = static_cast<int>(Last - First);
    int Step = 0;
    for (std::size_t I = First; I < Last; ++I) {
      const int A = Left + (Right - Left) * Step / Count;
      if (All || Drawn(I)) ++Step;
      const int B = Left + (Right - Left) * Step / Count;
      FLeft[I] = Rtl ? Right - (B - Left) : A;
      FRight[I] = Rtl ? Right - (A - Left) : B;
      FRightToLeft[I] = Rtl;
      Covered[I] = true;
    }
    First = Last;
  }
  // Characters that make no glyph before every cluster sit at the line's start.
  for (std::size_t I = 0; I < N && !Covered[I]; ++I) {
    FLeft[I] = FRight[I] = FParagraphRightToLeft ? FWidth : 0;
    FRightToLeft[I] = FParagraphRightToLeft;
  }
}

std::size_t TTextLine::CharAt(std::size_t Pos) const {
  const auto It = std::upper_bound(FStarts.begin(), FStarts.end() - 1, Pos);
  return static_cast<std::size_t>(It - FStarts.begin()) - 1;
}

int TTextLine::CaretX(std::size_t Pos) const {
  const std::size_t N = FLeft.size();
  if (N == 0) return 0;
  if (Pos == 0) return FRightToLeft[0] ? FRight[0] : FLeft[0];
  const std::size_t I = CharAt(std::min(Pos, FText.size()) - 1);
  return FRightToLeft[I] ? FLeft[I] : FRight[I];
}

std::size_t TTextLine::PosAt(int X) const {
  std::size_t Best = 0;
  if (FPlain) {
    // Left to right: the boundary before the midpoint of the cluster under X.
    int Prev = 0;
    for (std::size_t K = 1; K < FBoundaries.size(); ++K) {
      const int W = CaretX(FBoundaries[K]);
      if (X < (Prev + W) / 2) break;
      Best = FBoundaries[K];
      Prev = W;
    }
    return Best;
  }
  // The character under X: its leading half stands for the boundary before
  // its cluster, its trailing half for the one after.
  for (std::size_t I = 0; I < FLeft.size(); ++I) {
    if (X < FLeft[I] || X >= FRight[I]) continue;
    const auto After = std::upper_bound(FBoundaries.begin(), FBoundaries.end(), FStarts[I]);
    const std::size_t Before = *(After - 1);
    if (After == FBoundaries.end()) return Before;
    // The whole cluster's extent (a letter with its marks).
    int Left = FLeft[I], Right = FRight[I];
    for (std::size_t K = CharAt(Before); K < FLeft.size() && FStarts[K] < *After; ++K)
      if (FRight[K] > FLeft[K]) {
        Left = std::min(Left, FLeft[K]);
        Right = std::max(Right, FRight[K]);
      }
    const bool Leading = FRightToLeft[I] ? 2 * X >= Left + Right : 2 * X < Left + Right;
    return Leading ? Before : *After;
  }
  // Beside the text: the boundary whose caret is nearest.
  int BestDistance = INT32_MAX;
  for (const std::size_t B : FBoundaries) {
    const int D = std::abs(CaretX(B) - X);
    if (D < BestDistance) {
      BestDistance = D;
      Best = B;
    }
  }
  return Best;
}

std::vector<std::pair<int, int>> TTextLine::Spans(std::size_t Start, std::size_t End) const {
  std::vector<std::pair<int, int>> Pieces;
  End = std::min(End, FText.size());
  if (Start >= End) return Pieces;
  for (std::size_t I = CharAt(Start); I < FLeft.size() && FStarts[I] < End; ++I)
    if (FRight[I] > FLeft[I]) Pieces.emplace_back(FLeft[I], FRight[I]);
  std::sort(Pieces.begin(), Pieces.end());
  std::vector<std::pair<int, int>> Out;
  for (const auto& P : Pieces) {
    if (!Out.empty() && P.first <= Out.back().second)
      Out.back().second = std::max(Out.back().second, P.second);
    else
      Out.push_back(P);
  }
  return Out;
}
