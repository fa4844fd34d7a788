// Figures for a list box of 1,000,000 items: filling, sorting, painting,
// scrolling, deleting, adding and clicking, beside a plain vector fill and a
// plain sort as baselines. Run a build without sanitizers for real figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vcl/controls/ListBox.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point Since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Since).count();
}

// A bare window for the list to paint into.
class TBenchWindow : public TWinControl {
public:
  TBenchWindow() : TWinControl(nullptr), Frame(274, 235) { SetBounds(0, 0, 274, 235); }
  ~TBenchWindow() override {
    FFocus = nullptr;
    DestroyComponents();
  }
  TBitmap* WindowFrame(TPoint& Origin) override {
    Origin = TPoint{};
    return &Frame;
  }
  TWinControl* FocusedControl() override { return FFocus; }
  void FocusControl(TWinControl* Control) override { FFocus = Control; }
  void InvalidateRect(const TRect&) override {}
  void PresentRect(const TRect&) override {}
  void UpdateWindow() override {}
  TBitmap Frame;

private:
  TWinControl* FFocus = nullptr;
};

bool LessNoCase(const std::string& A, const std::string& B) {
  const std::size_t N = std::min(A.size(), B.size());
  for (std::size_t I = 0; I < N; ++I) {
    const int CA = std::tolower(static_cast<unsigned char>(A[I]));
    const int CB = std::tolower(static_cast<unsigned char>(B[I]));
    if (CA != CB) return CA < CB;
  }
  return A.size() < B.size();
}

}  // namespace

int main(int argc, char** argv) {
  const int N = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::mt19937 Rng(20261215);
  std::uniform_int_distribution<int> Len(5, 60), Ch(32, 126);
  std::vector<std::string> Source(static_cast<std::size_t>(N));
  for (std::string& S : Source) {
    S.resize(static_cast<std::size_t>(Len(Rng)));
    for (char& C : S) C = static_cast<char>(Ch(Rng));
  }

  auto T = Clock::now();
  std::vector<std::string> Plain;
  for (const std::string& S : Source) Plain.push_back(S);
  const double VectorFill = Ms(T);
  T = Clock::now();
  std::sort(Plain.begin(), Plain.end(), LessNoCase);
  const double PlainSort = Ms(T);

  TBenchWindow Window;
  auto* List = new TListBox(&Window);
  List->SetParent(&Window);
  List->SetBounds(32, 56, 241, 177);
  List->SetBorderStyle(bsNone);
  List->SetItemHeight(14);
  List->SetMultiSelect(true);
  List->SetFocus();

  T = Clock::now();
  for (const std::string& S : Source) List->Items()->Add(S);
  const double Fill = Ms(T);
  T = Clock::now();
  List->SetSorted(true);
  const double SortOn = Ms(T);

  const TRect Whole = Rect(0, 0, 274, 235);
  const int Reps = 200;
  List->SetTopIndex(N / 2);
  T = Clock::now();
  for (int I = 0; I < Reps; ++I) Window.PaintTo(&Window.Frame, TPoint{}, Whole);
  const double Paint = Ms(T) / Reps;

  T = Clock::now();
  for (int I = 0; I < Reps; ++I) {
    std::uint16_t Key = VK_NEXT;
    List->KeyDown(Key, {});
    Window.PaintTo(&Window.Frame, TPoint{}, Whole);
  }
  const double PageScroll = Ms(T) / Reps;

  T = Clock::now();
  for (int I = 0; I < Reps; ++I) {
    const int Row = 5 + (I % 10) * 14;
    List->MouseDown(mbLeft, {ssLeft}, 50, Row);
    List->MouseUp(mbLeft, {}, 50, Row);
  }
  const double Click = Ms(T) / Reps;

  List->SetItemIndex(N / 2);
  T = Clock::now();
  for (int I = 0; I < Reps; ++I) List->Items()->Delete(List->ItemIndex());
  const double Delete = Ms(T) / Reps;

  T = Clock::now();
  for (int I = 0; I < Reps; ++I) List->Items()->Add(Source[static_cast<std::size_t>(I)]);
  const double SortedAdd = Ms(T) / Reps;

  List->SetSorted(false);
  T = Clock::now();
  for (int I = 0; I < Reps; ++I) List->Items()->Insert(N / 3, Source[static_cast<std::size_t>(I)]);
  const double MiddleInsert = Ms(T) / Reps;

  std::printf("list box of %d items (random printable, 5-60 bytes)\n", N);
  std::printf("  baseline vector<string> fill      %9.1f ms\n", VectorFill);
  std::printf("  baseline sort (ASCII no case)     %9.1f ms\n", PlainSort);
  std::printf("  add all items                     %9.1f ms  (%.2fx the vector fill)\n", Fill, Fill / VectorFill);
  std::printf("  switch Sorted on                  %9.1f ms  (%.2fx the plain sort)\n", SortOn, SortOn / PlainSort);
  std::printf("  paint one frame                   %9.4f ms\n", Paint);
  std::printf("  page down and repaint             %9.4f ms\n", PageScroll);
  std::printf("  click an item                     %9.4f ms\n", Click);
  std::printf("  delete the focused item           %9.4f ms\n", Delete);
  std::printf("  add one item to the sorted list   %9.4f ms\n", SortedAdd);
  std::printf("  insert one item in the middle     %9.4f ms\n", MiddleInsert);
  return 0;
}
