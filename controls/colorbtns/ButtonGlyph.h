// The glyph engine of the colour buttons: a glyph strip cut into state
// images (released, disabled, pressed, latched), the missing ones built and
// kept in image lists shared by all glyphs of one image size, and the layout
// and drawing of glyph and caption inside a button's content rectangle.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vcl/controls/Buttons.h"
#include "vcl/controls/ImgList.h"
#include "vcl/graphics/Graphics.h"

// The visual state of a colour button; the ordinal is also the number of the
// sub-image that shows it.
enum TClr95ButtonState { bstUp, bstDisabled, bstPressed, bstLatched };

// An image list of state images of one size, with slots taken and given back
// by the glyphs that use it. A given-back image stays in the list and is
// overwritten when its slot is taken again: the list never shrinks.
class TGlyphList : public TImageList {
public:
  TGlyphList(int AWidth, int AHeight);
  ~TGlyphList() override;

  int TakeSlot();
  int AddImage(const TBitmap* Image);
  void ReleaseSlot(int Index);
  int UsedCount() const { return FUsedCount; }

private:
  std::vector<bool> FUsedSlots;
  int FUsedCount = 0;
};

// The glyph lists, one per image size.
class TGlyphCache : public TObject {
public:
  TGlyphCache();
  ~TGlyphCache() override;

  TGlyphList* ListForSize(int AWidth, int AHeight);
  void DropListIfUnused(TGlyphList* List);
  bool IsEmpty() const { return FLists.empty(); }
  int ListCount() const { return static_cast<int>(FLists.size()); }

private:
  std::vector<std::unique_ptr<TGlyphList>> FLists;
};

// The cache shared by every glyph: made with the first glyph, freed when a
// glyph goes and no list is left.
extern std::unique_ptr<TGlyphCache> SharedGlyphCache;

class TButtonGlyph : public TObject {
public:
  TButtonGlyph();
  ~TButtonGlyph() override;
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;

  // The glyph bitmap: NumGlyphs sub-images of equal width side by side.
  TBitmap* Glyph() const { return FSource.get(); }
  void SetGlyph(const TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  TColor TransparentColor() const { return FTransparentColor; }
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor Value) { FFaceColor = Value; }
  TGlyphList* Images() const { return FImages; }
  int ImageIndex(TClr95ButtonState State) const { return FImageIndex[State]; }

  // Gives every built state image back to its list.
  void ReleaseImages();

  // Builds the image of State once (later calls return the same slot, whatever
  // Color is then) and returns its slot, or -1 for an empty glyph.
  int MakeStateImage(TClr95ButtonState State, TColor Color);
  void DrawStateImage(TCanvas* Canvas, int X, int Y, TClr95ButtonState State);
  void DrawCaption(TCanvas* Canvas, const std::string& Caption, const TRect& TextBounds, TClr95ButtonState State,
                   bool AutoBlackWhite);
  // Margin -1 centres; Spacing -1 spreads evenly (with Margin -1) or centres
  // the caption in the room after the glyph.
  void PlaceGlyphAndCaption(TCanvas* Canvas, const TRect& Client, const std::string& Caption, TButtonLayout Layout,
                            int Margin, int Spacing, TPoint& GlyphPos, TRect& TextBounds);
  void DrawContent(TCanvas* Canvas, const TRect& Client, const std::string& Caption, TButtonLayout Layout, int Margin,
                   int Spacing, TClr95ButtonState State, bool AutoBlackWhite, TRect& TextBounds);

  // Raised after the glyph bitmap changed.
  TNotifyEvent OnChange;

private:
  void SourceChanged(TObject* Sender);

  std::unique_ptr<TBitmap> FSource;
  TGlyphList* FImages = nullptr;
  std::array<int, 4> FImageIndex{-1, -1, -1, -1};
  TColor FTransparentColor = clOlive;
  int FNumGlyphs = 1;
  TColor FFaceColor = clBlack;
};
