// Prints how long the hemisphere button takes to compute its images
// (RebuildImages, 17 x 17 and 512 x 512, one bevel and a glyph) and to paint
// a 17 x 17 button from them.
#include <chrono>
#include <cstdio>
#include <functional>

#include "controls/hemibtn/Hemibtn.h"
#include "vcl/forms/Forms.h"

namespace {

// Runs Fn Count times and prints the mean time per run.
void Measure(const char* What, int Count, const std::function<void()>& Fn) {
  Fn();  // warm up
  const auto Start = std::chrono::steady_clock::now();
  for (int I = 0; I < Count; ++I) Fn();
  const std::chrono::duration<double, std::micro> Took = std::chrono::steady_clock::now() - Start;
  std::printf("%-34s %10.1f us per run (%d runs)\n", What, Took.count() / Count, Count);
}

}  // namespace

int main() {
  TBitmap Glyph(8, 10);
  for (int Y = 0; Y < 10; ++Y) Glyph.SetPixel(Y % 8, Y, clBlack);

  // On a window, so that Paint reads and writes a real frame.
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 40, 40);
  THemisphereButton& Button = *new THemisphereButton(&Form);  // owned by Form
  Button.SetParent(&Form);
  Button.SetFaceColor(0x4080FF);
  Button.SetBevelOuter(hbNone);
  Button.SetBevelInner(hbLowered);
  Button.SetBevelWidth(1);
  Button.SetGlyph(&Glyph);

  Button.SetBounds(0, 0, 17, 17);
  Measure("RebuildImages 17 x 17", 2000, [&] { Button.RebuildImages(); });
  Measure("Paint 17 x 17", 5000, [&] { Button.Paint(); });
  Button.SetBounds(0, 0, 512, 512);
  Measure("RebuildImages 512 x 512", 5, [&] { Button.RebuildImages(); });
  return 0;
}
