// Prints the time of one plasma generation and of one paint of an 81 x 25
// plasma button (face composed off-screen and copied out, as Paint does).
#include <chrono>
#include <cstdio>
#include <memory>

#include "controls/bibtns/bi_btns.h"
#include "controls/bibtns/bi_procs.h"

namespace {

template <class F>
double MicrosecondsPerRun(int Runs, F Body) {
  const auto Start = std::chrono::steady_clock::now();
  for (int I = 0; I < Runs; ++I) Body(I);
  const std::chrono::duration<double, std::micro> Elapsed = std::chrono::steady_clock::now() - Start;
  return Elapsed.count() / Runs;
}

}  // namespace

int main() {
  TBitmap Plasma;
  auto Map = std::make_unique<TPlasmaHeightMap>();
  const double Generate = MicrosecondsPerRun(200, [&](int I) {
    TPlasmaRandom Random(static_cast<std::uint32_t>(I));
    GeneratePlasma(&Plasma, 16512, 33023, Random, *Map);
  });

  TWinControl Window(nullptr);
  auto* Button = new TBI_PlasmaButton(&Window);
  Button->SetParent(&Window);
  Button->SetBounds(0, 0, 81, 25);
  Button->SetCaption("Add");
  TBitmap Screen(81, 25);
  const double Paint = MicrosecondsPerRun(2000, [&](int) {
    TBitmap Face;
    Button->ComposeFace(&Face);
    BitBlt(Screen.Canvas(), 0, 0, 81, 25, Face.Canvas(), 0, 0, SRCCOPY);
  });

  std::printf("plasma generation (150 x 150): %.1f us\n", Generate);
  std::printf("plasma button paint (81 x 25): %.1f us\n", Paint);
  return 0;
}
