// TBitmap: storage, size, pixels and transparency. The BMP codec is in Bmp.cpp.
#include <cstdint>

#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

namespace {
// The largest bitmap accepted, in pixels (1 GiB of pixel data). Larger sizes
// come only from corrupt input.
constexpr std::int64_t MaxBitmapPixels = std::int64_t{1} << 28;
}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() = default;

const TClassInfo& TBitmap::StaticClassInfo() {
  RegisterColorIdents();
  static const TClassInfo Info = TClassInfoBuilder<TBitmap>("TBitmap", &TPersistent::StaticClassInfo()).Build();
  return Info;
}

void TBitmap::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    // Only the image is emptied; the transparency settings and the monochrome flag stay as they
    // were.
    FPixels.clear();
    FWidth = 0;
    FHeight = 0;
    Changed();
    return;
  }
  if (const auto* B = dynamic_cast<const TBitmap*>(Source)) {
    if (B == this) return;
    FPixels = B->FPixels;
    FWidth = B->FWidth;
    FHeight = B->FHeight;
    FTransparent = B->FTransparent;
    FTransparentColor = B->FTransparentColor;
    FMonochrome = B->FMonochrome;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  // The product is taken in 64 bits, since 70000 x 70000 would overflow an int. Negative sides are
  // refused on their own, because two of them would multiply to a positive count. 16384 x 16384 is
  // exactly the limit and still passes.
  if (AWidth < 0 || AHeight < 0 || static_cast<std::int64_t>(AWidth) * AHeight > MaxBitmapPixels)
    throw EInvalidGraphic("Invalid bitmap size " + std::to_string(AWidth) + " x " + std::to_string(AHeight));
  if (AWidth == FWidth && AHeight == FHeight) return;
  std::vector<TColor> Pixels(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight), clWhite);
  const int W = std::min(AWidth, FWidth);
  const int H = std::min(AHeight, FHeight);
  // Rows are copied one at a time because their offsets change with the width. Going from 4 x 4 to
  // 6 x 3 keeps 4 pixels in each of 3 rows and leaves the new columns white. FPixels, FWidth and
  // FHeight must describe the old image until this is done.
  for (int Y = 0; Y < H; ++Y)
    std::copy_n(ScanLine(Y), W, Pixels.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(AWidth));
  FPixels = std::move(Pixels);
  FWidth = AWidth;
  FHeight = AHeight;
  Changed();
}

TCanvas* TBitmap::Canvas() {
  // Made on first request and owned by the bitmap, so the returned pointer must not be used after
  // the bitmap is gone.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return FCanvas.get();
}

TColor TBitmap::GetPixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0xFFFFFFFF;
  return ScanLine(Y)[X];
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  ScanLine(Y)[X] = PixelColor(Color);
  Changed();
}

void TBitmap::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // clDefault means that no colour was set and the image decides: white if monochrome, else the
  // bottom left pixel. That pixel is read at each call, so the result changes when it is painted
  // over.
  if (FTransparentColor != clDefault) return FTransparentColor;
  if (FMonochrome) return clWhite;
  if (Empty()) return 0xFFFFFFFF;
  return GetPixel(0, FHeight - 1) | clPaletteRelative;
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  Changed();
}

void TBitmap::Changed() { OnChange(this); }
