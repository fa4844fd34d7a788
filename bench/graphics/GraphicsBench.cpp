// Prints how long the common canvas operations take on a window-sized bitmap.
#include <chrono>
#include <cstdio>
#include <functional>

#include "vcl/graphics/Graphics.h"

namespace {

// Prints the mean over Count calls, the std::function overhead included. Nothing is run
// beforehand, so the cost of a first call is spread over the Count; Count divides the total and
// must be above zero.
void Measure(const char* What, int Count, const std::function<void()>& Op) {
  const auto Start = std::chrono::steady_clock::now();
  for (int I = 0; I < Count; ++I) Op();
  const std::chrono::duration<double, std::micro> Took = std::chrono::steady_clock::now() - Start;
  std::printf("%-40s %10.2f us\n", What, Took.count() / Count);
}

}  // namespace

int main() {
  TBitmap Frame(274, 235), Tile(274, 235), Button(17, 17);
  TCanvas* C = Frame.Canvas();
  C->Brush()->SetColor(clBtnFace);
  Measure("FillRect 274 x 235", 200, [&] { C->FillRect(Rect(0, 0, 274, 235)); });
  Measure("BitBlt SRCCOPY 274 x 235", 200, [&] { BitBlt(C, 0, 0, 274, 235, Tile.Canvas(), 0, 0, SRCCOPY); });
  Measure("BitBlt SRCAND 17 x 17", 2000, [&] { BitBlt(C, 5, 5, 17, 17, Button.Canvas(), 0, 0, SRCAND); });
  Measure("Ellipse 17 x 17", 2000, [&] { C->Ellipse(0, 0, 17, 17); });
  Measure("Ellipse 274 x 235", 200, [&] { C->Ellipse(0, 0, 274, 235); });
  C->Font()->SetName("Arial");
  C->Font()->SetHeight(-13);
  // The canvas keeps its brush and font between measurements, so this comes after the shapes,
  // which are drawn with the brush as set at the top.
  C->Brush()->SetStyle(bsClear);
  // The first call finds the face and renders the glyphs; later calls reuse them.
  Measure("TextOut first call (face and glyphs)", 1, [&] { C->TextOut(4, 4, "The quick brown fox 0123"); });
  Measure("TextOut cached glyphs", 500, [&] { C->TextOut(4, 4, "The quick brown fox 0123"); });
  Measure("TextWidth", 2000, [&] { (void)C->TextWidth("The quick brown fox 0123"); });
  TRect R = Rect(0, 0, 200, 100);
  Measure("DrawText word wrap", 500, [&] {
    // A fresh copy for each run, so that nothing a call does to its rectangle carries over to the
    // next.
    TRect Q = R;
    DrawText(C, "A clip keeps one line of text and a double-click copies it", Q, DT_WORDBREAK);
  });
  return 0;
}
