// Text on a canvas: TextOut, TextRect, measuring, DrawText and hotkeys.
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

// FIXME: placeholders until the font engine lands; they measure nothing and
// draw nothing.
void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  (void)X;
  (void)Y;
  (void)Text;
  CanvasChanged(*this);
}
void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  (void)R;
  TextOut(X, Y, Text);
}
int TCanvas::TextWidth(const std::string& Text) { return TextExtent(Text).X; }
int TCanvas::TextHeight(const std::string& Text) { return TextExtent(Text).Y; }
TPoint TCanvas::TextExtent(const std::string& Text) {
  (void)Text;
  return {};
}
int DrawText(TCanvas* Canvas, const std::string& Text, TRect& R, unsigned Flags) {
  (void)Canvas;
  (void)Text;
  (void)Flags;
  return 0 * R.Height();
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
