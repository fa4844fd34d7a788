// The base of the windowless controls that paint from a cached bitmap, a
// list that owns its objects, and the program-wide time alarmer.
#pragma once

#include <memory>
#include <vector>

#include "vcl/controls/Controls.h"

// A windowless control that paints from an off-screen bitmap of its own size.
// Descendants draw their picture into FBitmap in UpdateBitmap; every repaint
// copies only the part being repainted from there.
class TDFGraphicControl : public TGraphicControl {
public:
  explicit TDFGraphicControl(TComponent* AOwner);
  ~TDFGraphicControl() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // UpdateBitmap, then draws the bitmap on the control at (0, 0).
  virtual void Redraw();
  // Rebuilds the bitmap when the control's size changed since it was made,
  // then copies the canvas's clip rectangle from it.
  void Paint() override;

  const TBitmap* Bitmap() const { return FBitmap.get(); }

protected:
  // Makes a new (white) bitmap of the control's size when the size differs.
  // Descendants draw into the bitmap after calling this base version.
  virtual void UpdateBitmap();
  // A change while a layout is read: the bitmap is drawn once when the
  // reading ends (Loaded), from every stored value.
  void BitmapOutdated() { FOutdated = true; }
  void Loaded() override;

  std::unique_ptr<TBitmap> FBitmap;

private:
  bool FOutdated = false;
};

// A list of objects that owns them: freeing the list frees every object in
// it, from the first to the last.
class TObjectsList : public TObject {
public:
  TObjectsList() = default;
  ~TObjectsList() override;
  TObjectsList(const TObjectsList&) = delete;
  TObjectsList& operator=(const TObjectsList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Appends Item, which the list then owns; returns its index.
  int Add(std::unique_ptr<TObject> Item);
  TObject* Objects(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  // Frees the object at Index and removes it; an index out of range throws.
  void Delete(int Index);
  // Frees every object, first to last, and empties the list.
  void Clear();

private:
  std::vector<std::unique_ptr<TObject>> FItems;
};

// Keeps a list of objects and one further object slot, and frees them with
// itself.
class TTimeAlarmer : public TObject {
public:
  TTimeAlarmer();
  ~TTimeAlarmer() override;
  TTimeAlarmer(const TTimeAlarmer&) = delete;
  TTimeAlarmer& operator=(const TTimeAlarmer&) = delete;

  TObjectsList* List() const { return FList.get(); }
  TObject* Item() const { return FItem.get(); }
  void SetItem(std::unique_ptr<TObject> Value) { FItem = std::move(Value); }

private:
  std::unique_ptr<TObjectsList> FList;
  std::unique_ptr<TObject> FItem;
};

// The program-wide alarmer: made when the program starts (before main) and
// freed when it ends.
extern std::unique_ptr<TTimeAlarmer> Alarmer;
