/*
 * Works out a whole-number display scale from text settings and enlarges bitmap pixels by such a
 * factor. DesktopScale tries ParseScale first and falls back to XftDpi; both return 0 for no
 * usable value, which is what lets the fallback chain work. MagnifyRect stands apart, taking its
 * factor as an argument, and no state is kept between calls.
 */
#include "vcl/backend/Scale.h"

#include <algorithm>
#include <charconv>

namespace {

std::string_view Trim(std::string_view S) {
  const auto Space = [](char C) { return C == ' ' || C == '\t' || C == '\r'; };
  while (!S.empty() && Space(S.front())) S.remove_prefix(1);
  while (!S.empty() && Space(S.back())) S.remove_suffix(1);
  return S;
}

// The value of Xft.dpi in the resource database's text ("Name:\tvalue" lines;
// the last setting wins, as when xrdb merges), or 0 when it has none.
double XftDpi(std::string_view Resources) {
  double Dpi = 0;
  while (!Resources.empty()) {
    const std::size_t End = std::min(Resources.find('\n'), Resources.size());
    const std::string_view Line = Resources.substr(0, End);
    // The last line may lack a newline, so the step is capped at what remains.
    Resources.remove_prefix(std::min(End + 1, Resources.size()));
    const std::size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos || Trim(Line.substr(0, Colon)) != "Xft.dpi") continue;
    const std::string_view Value = Trim(Line.substr(Colon + 1));
    double V = 0;
    const auto [Ptr, Error] = std::from_chars(Value.data(), Value.data() + Value.size(), V);
    // A later malformed or non-positive setting resets an earlier good one: "96" then "96x" gives
    // 0.
    Dpi = Error == std::errc{} && Ptr == Value.data() + Value.size() && V > 0 ? V : 0;
  }
  return Dpi;
}

}  // namespace

void MagnifyRect(const TBitmap& Source, const TRect& Area, int Factor, TBitmap& Target) {
  const TRect R = IntersectRect(Area, Rect(0, 0, Source.Width(), Source.Height()));
  // A target that is too small is left untouched, not partly filled.
  if (R.IsEmpty() || Target.Width() < Source.Width() * Factor || Target.Height() < Source.Height() * Factor) return;
  for (int Y = R.Top; Y < R.Bottom; ++Y) {
    const TColor* Src = Source.ScanLine(Y);
    TColor* First = Target.ScanLine(Y * Factor);
    // With Factor 3, pixel X = 2 fills columns 6 to 8.
    for (int X = R.Left; X < R.Right; ++X) std::fill_n(First + X * Factor, Factor, Src[X]);
    // The square's other rows repeat its first.
    for (int K = 1; K < Factor; ++K)
      std::copy(First + R.Left * Factor, First + R.Right * Factor, Target.ScanLine(Y * Factor + K) + R.Left * Factor);
  }
}

int ParseScale(std::string_view Text) {
  int Value = 0;
  const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The whole text must be digits: "1.5" stops at the point and gives 0.
  if (Text.empty() || Error != std::errc{} || Ptr != Text.data() + Text.size()) return 0;
  return Value >= 1 && Value <= MaxScale ? Value : 0;
}

int DesktopScale(const char* GdkScale, std::string_view XResources) {
  if (GdkScale)
    if (const int Scale = ParseScale(GdkScale)) return Scale;
  const double Dpi = XftDpi(XResources);
  if (Dpi <= 0) return 0;
  return Dpi >= 240 ? 3 : Dpi >= 144 ? 2 : 1;
}
