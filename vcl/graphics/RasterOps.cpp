// Ternary raster operations and the block copies built on them (BitBlt,
// StretchBlt).
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

namespace {

// The operation index: bit (P << 2 | S << 1 | D) of it is the result for
// those input bits.
unsigned RopIndex(TCopyMode Rop) { return (Rop >> 16) & 0xFF; }

}  // namespace

bool RopUsesSource(TCopyMode Rop) {
  const unsigned I = RopIndex(Rop);
  return ((I >> 2) & 0x33) != (I & 0x33);
}

bool RopUsesPattern(TCopyMode Rop) {
  const unsigned I = RopIndex(Rop);
  return ((I >> 4) & 0x0F) != (I & 0x0F);
}

TColor ApplyRop(TCopyMode Rop, TColor P, TColor S, TColor D) {
  switch (Rop) {
    case SRCCOPY: return S & PixelMask;
    case SRCPAINT: return (S | D) & PixelMask;
    case SRCAND: return S & D & PixelMask;
    case SRCINVERT: return (S ^ D) & PixelMask;
    case SRCERASE: return S & ~D & PixelMask;
    case NOTSRCCOPY: return ~S & PixelMask;
    case NOTSRCERASE: return ~(S | D) & PixelMask;
    case MERGEPAINT: return (~S | D) & PixelMask;
    case DSTINVERT: return ~D & PixelMask;
    case BLACKNESS: return 0;
    case WHITENESS: return PixelMask;
    default: break;
  }
  // Any other operation: the sum of the minterms its index selects.
  const unsigned I = RopIndex(Rop);
  TColor R = 0;
  for (unsigned B = 0; B < 8; ++B) {
    if (((I >> B) & 1) == 0) continue;
    R |= ((B & 4) ? P : ~P) & ((B & 2) ? S : ~S) & ((B & 1) ? D : ~D);
  }
  return R & PixelMask;
}

void StretchBlt(TCanvas* Dest, int X, int Y, int W, int H, TCanvas* Src, int SX, int SY, int SW, int SH,
                TCopyMode Rop) {
  if (Dest == nullptr || W <= 0 || H <= 0) return;
  const TCanvasAccess D(*Dest);
  if (!D.Valid()) return;
  const bool UsesSource = RopUsesSource(Rop);
  if (UsesSource && (Src == nullptr || SW <= 0 || SH <= 0)) return;
  // FIXME: negative extents (mirrored copies) are not supported.

  // Destination pixels that can change, in canvas coordinates.
  const TRect Area = IntersectRect(Rect(X, Y, X + W, Y + H), D.CanvasClip());
  if (Area.IsEmpty()) return;

  // The source is read in full before anything is written, so that a copy
  // within one bitmap sees the original pixels.
  std::vector<TColor> Block;
  std::vector<bool> Inside;
  if (UsesSource) {
    const TCanvasAccess S(*Src);
    Block.resize(static_cast<std::size_t>(Area.Width()) * static_cast<std::size_t>(Area.Height()));
    Inside.resize(Block.size());
    const TRect SrcClip = S.Valid() ? S.CanvasClip() : TRect{};
    std::size_t K = 0;
    for (int DY = Area.Top; DY < Area.Bottom; ++DY) {
      const int SYy = SY + static_cast<int>((static_cast<long long>(DY - Y) * 2 + 1) * SH / (2LL * H));
      for (int DX = Area.Left; DX < Area.Right; ++DX, ++K) {
        const int SXx = SX + static_cast<int>((static_cast<long long>(DX - X) * 2 + 1) * SW / (2LL * W));
        Inside[K] = SrcClip.Contains(Point(SXx, SYy));
        if (Inside[K]) Block[K] = S.Read(SXx, SYy);
      }
    }
  }
  TColor Pattern = 0;
  const TBrush* Brush = Dest->Brush();
  if (Brush->Style() != bsClear) Pattern = PixelColor(Brush->Color());
  const TBitmap* PatternBitmap = Brush->Bitmap();
  std::size_t K = 0;
  for (int DY = Area.Top; DY < Area.Bottom; ++DY)
    for (int DX = Area.Left; DX < Area.Right; ++DX, ++K) {
      if (UsesSource && !Inside[K]) continue;
      TColor P = Pattern;
      if (PatternBitmap != nullptr && !PatternBitmap->Empty()) {
        const int PX = ((DX + D.Origin().X) % PatternBitmap->Width() + PatternBitmap->Width()) % PatternBitmap->Width();
        const int PY =
            ((DY + D.Origin().Y) % PatternBitmap->Height() + PatternBitmap->Height()) % PatternBitmap->Height();
        P = PatternBitmap->GetPixel(PX, PY);
      }
      const TColor S = UsesSource ? Block[K] : 0;
      D.Plot(DX, DY, ApplyRop(Rop, P, S, D.Read(DX, DY)));
    }
  CanvasChanged(*Dest);
}

void BitBlt(TCanvas* Dest, int X, int Y, int W, int H, TCanvas* Src, int SX, int SY, TCopyMode Rop) {
  StretchBlt(Dest, X, Y, W, H, Src, SX, SY, W, H, Rop);
}
