/*
 * Holds bitmaps of one size, fixed at construction, in slots that are added blank, filled by
 * Replace and read back by GetBitmap. Pixels are copied row by row in both directions, so callers
 * never hold a slot's bitmap.
 */
#include "vcl/controls/ImgList.h"

#include <algorithm>
#include <stdexcept>

TImageList::TImageList(int AWidth, int AHeight, TComponent* AOwner)
    : TComponent(AOwner), FWidth(std::max(AWidth, 0)), FHeight(std::max(AHeight, 0)) {}

TImageList::~TImageList() = default;

int TImageList::AddEmpty() {
  FImages.push_back(std::make_unique<TBitmap>(FWidth, FHeight));
  return Count() - 1;
}

void TImageList::Replace(int Index, const TBitmap* Image) {
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  TBitmap& Slot = *FImages[static_cast<std::size_t>(Index)];
  // A fresh white image, then the overlapping part of Image: a larger image is
  // cut, a smaller one padded.
  Slot.SetSize(0, 0);
  Slot.SetSize(FWidth, FHeight);
  if (!Image) return;
  // A 20x10 image in a 16x16 list copies 16 pixels of 10 rows; the other 6 rows stay white.
  const int W = std::min(FWidth, Image->Width());
  const int H = std::min(FHeight, Image->Height());
  for (int Y = 0; Y < H; ++Y) std::copy_n(Image->ScanLine(Y), W, Slot.ScanLine(Y));
}

void TImageList::GetBitmap(int Index, TBitmap* Dest) const {
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  if (!Dest) return;
  const TBitmap& Slot = *FImages[static_cast<std::size_t>(Index)];
  Dest->SetSize(FWidth, FHeight);
  for (int Y = 0; Y < FHeight; ++Y) std::copy_n(Slot.ScanLine(Y), FWidth, Dest->ScanLine(Y));
  // The rows are written straight through ScanLine, so Dest is notified once, after the last one.
  Dest->Changed();
}
