// Ternary raster operations and the block copies built on them (BitBlt,
// StretchBlt).
#include <algorithm>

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
    case SRCCOPY:
      return S & PixelMask;
    case SRCPAINT:
      return (S | D) & PixelMask;
    case SRCAND:
      return S & D & PixelMask;
    case SRCINVERT:
      return (S ^ D) & PixelMask;
    case SRCERASE:
      return S & ~D & PixelMask;
    case NOTSRCCOPY:
      return ~S & PixelMask;
    case NOTSRCERASE:
      return ~(S | D) & PixelMask;
    case MERGEPAINT:
      return (~S | D) & PixelMask;
    case DSTINVERT:
      return ~D & PixelMask;
    case BLACKNESS:
      return 0;
    case WHITENESS:
      return PixelMask;
    default:
      break;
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

namespace {

// Applies Rop to Count pixels of Dest from Src (when the operation reads the
// source) with a pattern row (or one pattern colour when PatternRow is null).
void RopRow(TCopyMode Rop, TColor* Dest, const TColor* Src, int Count, const TColor* PatternRow, int PatternX,
            int PatternW, TColor Pattern) {
  if (Rop == SRCCOPY) {
    std::copy_n(Src, Count, Dest);
    return;
  }
  for (int I = 0; I < Count; ++I) {
    const TColor P = PatternRow != nullptr ? PatternRow[(PatternX + I) % PatternW] : Pattern;
    Dest[I] = ApplyRop(Rop, P, Src != nullptr ? Src[I] : 0, Dest[I]);
  }
}

}  // namespace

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
  const int AW = Area.Width();

  // Each destination column and row maps to the source pixel under its centre;
  // pixels that map outside the source's visible area are left alone.
  std::vector<int> Cols(static_cast<std::size_t>(AW), 0);
  std::vector<int> Rows(static_cast<std::size_t>(Area.Height()), 0);
  std::vector<std::uint8_t> RowInside(static_cast<std::size_t>(Area.Height()), 1);
  std::vector<std::uint8_t> ColInside(static_cast<std::size_t>(AW), 1);
  const TCanvasAccess S(UsesSource ? *Src : *Dest);
  bool Direct = false;  // source rows read in place, not copied
  std::vector<TColor> Block;
  // The source's pixels of destination row J: in place, or gathered into Out.
  const auto SourceRow = [&](int J, TColor* Out) -> const TColor* {
    const TColor* SrcRow = S.Bitmap()->ScanLine(Rows[static_cast<std::size_t>(J)] + S.Origin().Y) + S.Origin().X;
    if (Direct) return SrcRow + Cols[0];
    for (int I = 0; I < AW; ++I)
      if (ColInside[static_cast<std::size_t>(I)]) Out[I] = SrcRow[Cols[static_cast<std::size_t>(I)]];
    return Out;
  };
  // Within one bitmap the source is read in full before anything is written,
  // so that the copy sees the original pixels; from another bitmap a row at a
  // time.
  bool Whole = false;
  if (UsesSource) {
    const TRect SrcClip = S.Valid() ? S.CanvasClip() : TRect{};
    for (int I = 0; I < AW; ++I) {
      const long long DX = Area.Left + I - X;
      const int C = SX + static_cast<int>((DX * 2 + 1) * SW / (2LL * W));
      Cols[static_cast<std::size_t>(I)] = C;
      ColInside[static_cast<std::size_t>(I)] = C >= SrcClip.Left && C < SrcClip.Right;
    }
    for (int J = 0; J < Area.Height(); ++J) {
      const long long DY = Area.Top + J - Y;
      const int R = SY + static_cast<int>((DY * 2 + 1) * SH / (2LL * H));
      Rows[static_cast<std::size_t>(J)] = R;
      RowInside[static_cast<std::size_t>(J)] = R >= SrcClip.Top && R < SrcClip.Bottom;
    }
    const bool AllSourceColumns =
        std::all_of(ColInside.begin(), ColInside.end(), [](std::uint8_t V) { return V != 0; });
    Whole = S.Bitmap() == D.Bitmap();
    Direct = !Whole && SW == W && AllSourceColumns;
    if (Whole) {
      Block.resize(static_cast<std::size_t>(AW) * static_cast<std::size_t>(Area.Height()));
      for (int J = 0; J < Area.Height(); ++J)
        if (RowInside[static_cast<std::size_t>(J)])
          SourceRow(J, Block.data() + static_cast<std::size_t>(J) * static_cast<std::size_t>(AW));
    } else if (!Direct) {
      Block.resize(static_cast<std::size_t>(AW));
    }
  }

  const TBrush* Brush = Dest->Brush();
  const TColor Pattern = Brush->Style() == bsClear ? 0 : PixelColor(Brush->Color());
  const TBitmap* PatternBitmap = RopUsesPattern(Rop) ? Brush->Bitmap() : nullptr;
  if (PatternBitmap != nullptr && PatternBitmap->Empty()) PatternBitmap = nullptr;
  const bool AllColumns = std::all_of(ColInside.begin(), ColInside.end(), [](std::uint8_t V) { return V != 0; });
  for (int J = 0; J < Area.Height(); ++J) {
    if (!RowInside[static_cast<std::size_t>(J)]) continue;
    const int DevY = Area.Top + J + D.Origin().Y;
    const int DevX = Area.Left + D.Origin().X;
    TColor* DestRow = D.Bitmap()->ScanLine(DevY) + DevX;
    const TColor* SrcRow = nullptr;
    if (UsesSource)
      SrcRow = Whole ? Block.data() + static_cast<std::size_t>(J) * static_cast<std::size_t>(AW)
                     : SourceRow(J, Block.data());
    // The pattern repeats from the target bitmap's origin.
    const TColor* PatternRow = nullptr;
    int PatternW = 1, PatternX = 0;
    if (PatternBitmap != nullptr) {
      PatternW = PatternBitmap->Width();
      PatternRow = PatternBitmap->ScanLine(DevY % PatternBitmap->Height());
      PatternX = DevX % PatternW;
    }
    if (AllColumns) {
      RopRow(Rop, DestRow, SrcRow, AW, PatternRow, PatternX, PatternW, Pattern);
      continue;
    }
    for (int I = 0; I < AW; ++I) {
      if (!ColInside[static_cast<std::size_t>(I)]) continue;
      RopRow(Rop, DestRow + I, SrcRow != nullptr ? SrcRow + I : nullptr, 1, PatternRow, (PatternX + I) % PatternW,
             PatternW, Pattern);
    }
  }
  CanvasChanged(*Dest);
}

void BitBlt(TCanvas* Dest, int X, int Y, int W, int H, TCanvas* Src, int SX, int SY, TCopyMode Rop) {
  StretchBlt(Dest, X, Y, W, H, Src, SX, SY, W, H, Rop);
}
