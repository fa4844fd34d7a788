// Backgrounds: a description (one colour, a gradient, a bitmap or a tiled
// bitmap), the routine that draws one, and the windowless control that shows
// one from its cached bitmap.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/gradient/DFClasses.h"
#include "controls/gradient/Gradient.h"

enum TBackStyle : std::uint8_t { bgSingleColor, bgGradient, bgSingleBitmap, bgTileBitmap };

const TIdentMap& BackStyleIdents();

// The description of a background. Its owner hooks OnChange.
class TBackgndObj : public TPersistent {
public:
  TBackgndObj();
  ~TBackgndObj() override;
  TBackgndObj(const TBackgndObj&) = delete;
  TBackgndObj& operator=(const TBackgndObj&) = delete;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TGradient* Gradient() const { return FGradient.get(); }
  // Copies Value into the own gradient, then reports the change.
  void SetGradient(const TGradient* Value);
  TBitmap* Picture() const { return FPicture.get(); }
  // Copies Value into the own bitmap, then reports the change.
  void SetPicture(const TBitmap* Value);
  TBackStyle BackStyle() const { return FBackStyle; }
  void SetBackStyle(TBackStyle Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  // Copies the picture, the gradient, the style and the colour from Source,
  // then reports the change.
  void CopyFrom(const TBackgndObj* Source);
  // Calls OnChange with this object as sender.
  void Changed();

  TNotifyEvent OnChange;

private:
  void GradientChanged(TObject* Sender);

  std::unique_ptr<TBitmap> FPicture;
  TColor FColor = clBlack;
  TBackStyle FBackStyle = bgSingleColor;
  std::unique_ptr<TGradient> FGradient;
};

// Draws BackObj's background over Rect of Canvas.
void DrawBackground(TCanvas* Canvas, const TRect& Rect, const TBackgndObj* BackObj);

// A windowless control showing a background over its client area.
class TBackground : public TDFGraphicControl {
public:
  explicit TBackground(TComponent* AOwner);
  ~TBackground() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TBackgndObj* BackObj() const { return FBackObj.get(); }
  // Copies Value into the control's own description and repaints.
  void SetBackObj(const TBackgndObj* Value);

protected:
  // Resizes the bitmap when needed, then draws the background into it (on
  // every call).
  void UpdateBitmap() override;

private:
  void BackObjChanged(TObject* Sender);

  std::unique_ptr<TBackgndObj> FBackObj;
};
