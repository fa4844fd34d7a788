// Times each gradient style over a 1920 x 1080 bitmap next to a plain
// one-colour FillRect of the same bitmap, and the shape styles next to
// painting their steps one after the other. Prints the figures; the goal is
// every style within 3 x the plain fill.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>

#include "controls/gradient/Gradient.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

// The best of Runs timings, in milliseconds.
double Time(int Runs, const std::function<void()>& Fn) {
  double Best = 1e300;
  for (int I = 0; I < Runs; ++I) {
    const auto Start = std::chrono::steady_clock::now();
    Fn();
    const auto End = std::chrono::steady_clock::now();
    Best = std::min(Best, std::chrono::duration<double, std::milli>(End - Start).count());
  }
  return Best;
}

// The shape styles painted step by step, each step over the previous one.
void StepByStep(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount, int LineSize,
                bool Ellipse) {
  const int SegLen = ((std::max(Rect.Width(), Rect.Height())) / ColorCount) / 2;
  TGradientWalker Walker(Colors, ColorCount, SegLen, LineSize);
  Canvas->Pen()->SetStyle(psClear);
  for (int X = Rect.Left, Y = Rect.Top; X < Rect.Right / 2 && Y < Rect.Bottom / 2; X += LineSize, Y += LineSize) {
    Canvas->Brush()->SetColor(Walker.Color());
    const TRect S = ::Rect(X, Y, Rect.Right - X, Rect.Bottom - Y);
    if (Ellipse)
      Canvas->Ellipse(S);
    else
      Canvas->FillRect(S);
    Walker.Advance(Y + LineSize);
  }
}

}  // namespace

int main() {
  TBitmap Bitmap(Width, Height);
  TCanvas* Canvas = Bitmap.Canvas();
  const TRect All = Rect(0, 0, Width, Height);
  const std::array<TColor, 5> Colors = {RGB(206, 103, 0), clBlack, RGB(0, 128, 255), clWhite, RGB(64, 0, 64)};
  constexpr int Runs = 15;

  const double Plain = Time(Runs, [&] {
    Canvas->Brush()->SetColor(clTeal);
    Canvas->FillRect(All);
  });
  std::printf("%d x %d, best of %d runs\n", Width, Height, Runs);
  std::printf("%-34s %8.3f ms\n", "plain FillRect", Plain);

  struct TStyle {
    const char* Name;
    TGradientStyle Style;
    TDirection Direction;
  };
  const TStyle Styles[] = {{"gsLine diHorizonal", gsLine, diHorizonal},
                           {"gsLine diVertical", gsLine, diVertical},
                           {"gsEllipse", gsEllipse, diHorizonal},
                           {"gsRect", gsRect, diHorizonal}};
  for (int LineSize : {1, 3}) {
    for (const TStyle& S : Styles) {
      TGradient G;
      G.SetGradientStyle(S.Style);
      G.SetLineDirection(S.Direction);
      G.SetLineSize(LineSize);
      G.SetColor1(Colors[0]);
      G.SetColor2(Colors[1]);
      G.SetColor3(Colors[2]);
      G.SetColor4(Colors[3]);
      G.SetColor5(Colors[4]);
      G.SetColorCount(4);
      const double Ms = Time(Runs, [&] { DrawGradient(Canvas, All, &G); });
      char Label[64];
      std::snprintf(Label, sizeof Label, "%s, LineSize %d", S.Name, LineSize);
      std::printf("%-34s %8.3f ms  %5.2f x plain\n", Label, Ms, Ms / Plain);
    }
  }
  for (bool Ellipse : {false, true}) {
    const double Ms = Time(3, [&] { StepByStep(Canvas, All, Colors, 4, 1, Ellipse); });
    std::printf("%-34s %8.3f ms  %5.2f x plain\n",
                Ellipse ? "ellipses step by step, LineSize 1" : "rectangles step by step, LineSize 1", Ms, Ms / Plain);
  }
  return 0;
}
