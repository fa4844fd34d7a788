// Pens and brushes.
#include "vcl/graphics/Graphics.h"

void TPen::Assign(const TPersistent* Source) {
  if (const auto* P = dynamic_cast<const TPen*>(Source)) {
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    return;
  }
  TPersistent::Assign(Source);
}

// Defined here, where TBitmap is complete, because the unique_ptr member needs that to delete the
// pattern.
TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::SetColor(TColor Value) {
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
}

// Order matters: bsClear then SetColor(clRed) ends solid red, while the reverse ends clear and
// white.
void TBrush::SetStyle(TBrushStyle Value) {
  FStyle = Value;
  if (Value == bsClear) FColor = clWhite;
}

void TBrush::SetBitmap(const TBitmap* Value) {
  if (Value == nullptr) {
    FBitmap.reset();
    FStyle = bsSolid;
    FColor = clWhite;
    return;
  }
  if (Value == FBitmap.get()) return;
  // The old pattern is replaced only once the copy is complete, so a throwing Assign leaves it in
  // place.
  auto Copy = std::make_unique<TBitmap>();
  Copy->Assign(Value);
  FBitmap = std::move(Copy);
}

void TBrush::Assign(const TPersistent* Source) {
  if (const auto* B = dynamic_cast<const TBrush*>(Source)) {
    if (B == this) return;
    // Set directly, since SetStyle followed by SetColor would turn a clear source solid.
    FColor = B->FColor;
    FStyle = B->FStyle;
    if (B->FBitmap) {
      auto Copy = std::make_unique<TBitmap>();
      Copy->Assign(B->FBitmap.get());
      FBitmap = std::move(Copy);
    } else {
      FBitmap.reset();
    }
    return;
  }
  TPersistent::Assign(Source);
}
