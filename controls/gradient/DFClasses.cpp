/*
 * Keeps a control's picture in a bitmap, so that painting only copies the clip area unless the
 * size changed or the picture was marked outdated. An UpdateBitmap override calls the inherited
 * one first, to draw into a bitmap of the right size. An owning object list and the program-wide
 * Alarmer are defined here too.
 */
#include "controls/gradient/DFClasses.h"

#include <algorithm>
#include <string>

// ---- TDFGraphicControl ----

TDFGraphicControl::TDFGraphicControl(TComponent* AOwner)
    : TGraphicControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TDFGraphicControl::~TDFGraphicControl() = default;

const TClassInfo& TDFGraphicControl::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TDFGraphicControl>("TDFGraphicControl", &TGraphicControl::StaticClassInfo()).Build();
  return Info;
}

void TDFGraphicControl::UpdateBitmap() {
  FOutdated = false;
  // The old pixels stay when the size is unchanged, so an override must cover the whole area.
  if (FBitmap && FBitmap->Width() == Width() && FBitmap->Height() == Height()) return;
  FBitmap = std::make_unique<TBitmap>(std::max(Width(), 0), std::max(Height(), 0));
}

void TDFGraphicControl::Loaded() {
  TGraphicControl::Loaded();
  if (FOutdated) UpdateBitmap();
}

void TDFGraphicControl::Redraw() {
  UpdateBitmap();
  Canvas()->Draw(0, 0, FBitmap.get());
}

void TDFGraphicControl::Paint() {
  if (FOutdated || FBitmap->Width() != Width() || FBitmap->Height() != Height()) UpdateBitmap();
  TCanvas* C = Canvas();
  const TRect Clip = C->ClipRect();
  BitBlt(C, Clip.Left, Clip.Top, Clip.Width(), Clip.Height(), FBitmap->Canvas(), Clip.Left, Clip.Top, SRCCOPY);
}

// ---- TObjectsList ----

TObjectsList::~TObjectsList() { Clear(); }

int TObjectsList::Add(std::unique_ptr<TObject> Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void TObjectsList::Delete(int Index) {
  // Checked here because erase does not check its position.
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.erase(FItems.begin() + Index);
}

void TObjectsList::Clear() {
  // Freed one by one to fix the order from first to last, which the vector's clear leaves open.
  for (auto& Item : FItems) Item.reset();
  FItems.clear();
}

// ---- TTimeAlarmer ----

TTimeAlarmer::TTimeAlarmer() : FList(std::make_unique<TObjectsList>()) {}

TTimeAlarmer::~TTimeAlarmer() {
  FList.reset();
  FItem.reset();
}

std::unique_ptr<TTimeAlarmer> Alarmer = std::make_unique<TTimeAlarmer>();
