// Text layout on arbitrary bytes (read as UTF-8, other bytes as
// Windows-1252): drawing, measuring and word-wrapping it, and the caret of an
// edit field over it. Every cluster boundary lies on a character start, in
// order, and its caret within the line; a click anywhere means a boundary;
// the pieces of a selection lie within the line, in order.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/TextLayout.h"
#include "vcl/text/Utf8Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > 4096) return 0;  // a line longer than any screen shows adds nothing
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  static TBitmap Bitmap(160, 48);
  TCanvas* C = Bitmap.Canvas();
  C->Font()->SetName("Arial");
  C->TextOut(-8, 2, Text);
  TRect R = Rect(0, 0, 80, 48);
  DrawText(C, Text, R, DT_WORDBREAK | DT_EXPANDTABS);
  FUZZ_CHECK(C->TextWidth(Text) >= 0);

  const TTextLine Line(*C->Font(), Text);
  std::vector<std::size_t> Starts;
  utf8text::Decode(Text, &Starts);
  const std::vector<std::size_t>& B = Line.Boundaries();
  FUZZ_CHECK(!B.empty() && B.front() == 0 && B.back() == Text.size());
  for (std::size_t K = 0; K < B.size(); ++K) {
    FUZZ_CHECK(K == 0 || B[K - 1] < B[K]);
    FUZZ_CHECK(std::binary_search(Starts.begin(), Starts.end(), B[K]));
    const int X = Line.CaretX(B[K]);
    FUZZ_CHECK(X >= 0 && X <= Line.Width());
  }
  for (int X = -4; X <= Line.Width() + 4; X += std::max(1, Line.Width() / 16)) {
    const std::size_t At = Line.PosAt(X);
    FUZZ_CHECK(std::binary_search(B.begin(), B.end(), At));
  }
  int Right = INT32_MIN;
  for (const auto& [L, Rt] : Line.Spans(0, Text.size())) {
    FUZZ_CHECK(L < Rt && L >= Right && L >= 0 && Rt <= Line.Width());
    Right = Rt;
  }
  return 0;
}
