// Text on a canvas: TextOut, TextRect, measuring, DrawText and hotkeys.
#include "vcl/graphics/FontEngine.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

namespace {

// A character of laid-out text, and whether the "&" prefix underlines it.
struct TChar {
  char32_t C;
  bool Underline = false;
};
using TLine = std::vector<TChar>;

// Tabs advance to the next multiple of TabWidth from the line's start; with a
// TabWidth of 0 they are control characters and take no room.
int LineWidth(TFontFace& F, const TChar* Begin, const TChar* End, int TabWidth) {
  int W = 0;
  for (const TChar* P = Begin; P != End; ++P) {
    if (P->C == U'\t' && TabWidth > 0)
      W = (W / TabWidth + 1) * TabWidth;
    else
      W += F.Glyph(P->C).Advance;
  }
  return W;
}
int LineWidth(TFontFace& F, const TLine& L, int TabWidth) {
  return LineWidth(F, L.data(), L.data() + L.size(), TabWidth);
}

TLine Plain(const std::u32string& S) {
  TLine L;
  L.reserve(S.size());
  for (char32_t C : S) L.push_back({C});
  return L;
}

// Draws a line of text with its top-left at (X, Y) in the font's colour and
// style; the brush, unless it is clear, fills the text's cell first.
void DrawLine(const TCanvasAccess& A, TFontFace& F, const TFont& Font, const TBrush* Background, int X, int Y,
              const TLine& L, int TabWidth) {
  const int Width = LineWidth(F, L, TabWidth);
  if (Background != nullptr && Background->Style() != bsClear)
    for (int Row = Y; Row < Y + F.Height(); ++Row) A.BrushSpan(X, X + Width - 1, Row, *Background);
  const TColor Ink = PixelColor(Font.Color());
  const int Baseline = Y + F.Ascent();
  auto Rule = [&](int X1, int X2, int Top) {
    for (int Row = Top; Row < Top + F.LineThickness(); ++Row) A.Span(X1, X2, Row, Ink);
  };
  int Pen = 0;
  for (const TChar& Ch : L) {
    if (Ch.C == U'\t' && TabWidth > 0) {
      Pen = (Pen / TabWidth + 1) * TabWidth;
      continue;
    }
    const TGlyphImage& G = F.Glyph(Ch.C);
    const int GX = X + Pen + G.Left;
    const int GY = Baseline - G.Top;
    for (int J = 0; J < G.Rows; ++J)
      for (int I = 0; I < G.Width; ++I)
        A.Blend(
            GX + I, GY + J, Ink,
            G.Coverage[static_cast<std::size_t>(J) * static_cast<std::size_t>(G.Width) + static_cast<std::size_t>(I)]);
    if (Ch.Underline && G.Advance > 0) Rule(X + Pen, X + Pen + G.Advance - 1, Baseline + F.UnderlinePosition());
    Pen += G.Advance;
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
  const TLine L = Plain(DecodeText(Text));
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
  DrawLine(A, FontFace(FFont), FFont, nullptr, X, Y, Plain(DecodeText(Text)), 0);
  CanvasChanged(*this);
}

int TCanvas::TextWidth(const std::string& Text) { return TextExtent(Text).X; }

int TCanvas::TextHeight(const std::string& Text) { return TextExtent(Text).Y; }

TPoint TCanvas::TextExtent(const std::string& Text) {
  TFontFace& F = FontFace(FFont);
  return {LineWidth(F, Plain(DecodeText(Text)), 0), F.Height()};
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
  const std::u32string Chars = DecodeText(Text);
  const TLine All = (Flags & DT_NOPREFIX) ? Plain(Chars) : ApplyPrefixes(Chars);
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
