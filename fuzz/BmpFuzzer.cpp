// The BMP reader on arbitrary bytes (files, bare DIBs, length-prefixed
// files): it either refuses them with EInvalidGraphic, leaving the bitmap as
// it was, or reads an image no larger than the bytes can describe, which the
// 24-bit writer and the reader then carry over unchanged.
#include <cstdint>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "vcl/graphics/Graphics.h"

namespace {

bool SamePixels(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.ScanLine(Y)[X] != B.ScanLine(Y)[X]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TBitmap Bitmap(2, 1);
  Bitmap.SetPixel(0, 0, clRed);
  try {
    Bitmap.LoadFromStream(std::span<const std::uint8_t>(Data, Size));
  } catch (const EInvalidGraphic&) {
    FUZZ_CHECK(Bitmap.Width() == 2 && Bitmap.Height() == 1 && Bitmap.GetPixel(0, 0) == clRed);
    return 0;
  }
  // At least one bit of the input per pixel, and no side without the other.
  const std::int64_t Pixels = std::int64_t{Bitmap.Width()} * Bitmap.Height();
  FUZZ_CHECK(Bitmap.Width() >= 0 && Bitmap.Height() >= 0);
  FUZZ_CHECK(Pixels <= static_cast<std::int64_t>(Size) * 8);
  FUZZ_CHECK(Pixels > 0 || (Bitmap.Width() == 0 && Bitmap.Height() == 0));

  TBitmap Again;
  Again.LoadFromStream(Bitmap.SaveToBytes());
  FUZZ_CHECK(SamePixels(Bitmap, Again));
  return 0;
}
