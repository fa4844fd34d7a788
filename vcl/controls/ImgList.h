// A list of images of one size.
#pragma once

#include <memory>
#include <vector>

#include "vcl/core/Classes.h"
#include "vcl/graphics/Graphics.h"

class TImageList : public TComponent {
public:
  TImageList(int AWidth, int AHeight, TComponent* AOwner = nullptr);
  ~TImageList() override;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  // Appends an empty (white) image and returns its index.
  int AddEmpty();
  // Replaces the image at Index with Image (cut or padded to the list's size).
  void Replace(int Index, const TBitmap* Image);
  // Copies the image at Index into Dest, sized to the list's width and height.
  void GetBitmap(int Index, TBitmap* Dest) const;

private:
  int FWidth;
  int FHeight;
  std::vector<std::unique_ptr<TBitmap>> FImages;
};
