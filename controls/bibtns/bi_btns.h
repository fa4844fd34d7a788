// Bevel buttons: the windowless push button TBI_basebutton with caption,
// accelerator, glyph strip, flat frame or system bevel, drop-down menu and a
// Down state shared within a group, and its two painting subclasses with a
// gradient face and a plasma face.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controls/bibtns/Plasma.h"
#include "vcl/controls/Buttons.h"
#include "vcl/controls/Controls.h"
#include "vcl/forms/Menus.h"

// Up, or pressed while the left mouse button is held on the button.
enum TBI_ButtonState : std::uint8_t { bisUp, bisPressed };
// The image of the glyph strip to show: the strip holds them in this order.
enum TBI_GlyphKind { gkNormal, gkDisabled, gkPressed };

class TBI_basebutton : public TGraphicControl {
public:
  explicit TBI_basebutton(TComponent* AOwner);
  ~TBI_basebutton() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TColor LightColor() const { return FLightColor; }
  virtual void SetLightColor(TColor Value);
  TColor ShadowColor() const { return FShadowColor; }
  virtual void SetShadowColor(TColor Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  // Copies Value (nullptr empties the glyph) and derives the transparent
  // colour, the number of images and their width from it.
  void SetGlyph(const TBitmap* Value);
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* Value);
  bool GrayedInactive() const { return FGrayedInactive; }
  void SetGrayedInactive(bool Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  // A disabled button draws its caption and glyph disabled and shows no
  // press, but still receives the mouse and its clicks.
  bool TakesPointerWhenDisabled() const override { return true; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool MarkDropDown() const { return FMarkDropDown; }
  void SetMarkDropDown(bool Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  bool Paint256() const { return FPaint256; }
  void SetPaint256(bool Value) { FPaint256 = Value; }

  // State read by the painting subclasses (and by tests).
  bool LowColor() const { return FLowColor; }
  bool Highlighted() const { return FHighlighted; }
  TBI_ButtonState State() const { return FState; }
  int GlyphWidth() const { return FGlyphWidth; }
  std::uint8_t NumGlyphs() const { return FNumGlyphs; }
  TColor GlyphTransparentColor() const { return FTransparentColor; }

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

  // Composes the whole face into Face, sized to the control: the subclass's
  // background, then caption, drop-down mark, glyph and frame or bevel.
  void ComposeFace(TBitmap* Face);

protected:
  // Sizes Bitmap to one image of the glyph strip and copies the image of Kind
  // into it; a flat button at rest shows it in four tones.
  void MakeGlyphImage(TBI_GlyphKind Kind, TBitmap* Bitmap);
  // Draws caption, drop-down mark, glyph and frame or bevel onto Bitmap, which
  // holds the control's size and its background already.
  void DrawFace(TBitmap* Bitmap);
  // Paints the background of the face; the base button has none.
  virtual void PaintBackground(TBitmap* Face) { (void)Face; }
  // The paint of the subclasses: the face composed off-screen, then copied
  // onto the canvas in one step, restricted to the clip rectangle.
  void PaintComposed();

private:
  void CMDialogChar(TMessage& Message);
  // Resolves a drop-down menu named in a layout (see the DropDownMenu property).
  void SetDropDownMenuName(const std::string& Name);
  std::string DropDownMenuName() const;

  TColor FLightColor = clBtnHighlight;
  TColor FShadowColor = clBtnShadow;
  int FBevelWidth = 1;
  bool FFlat = false;
  int FSpacing = 1;
  TColor FTransparentColor = 0;
  int FGlyphWidth = 0;
  std::uint8_t FNumGlyphs = 0;
  bool FHighlighted = true;
  std::unique_ptr<TBitmap> FGlyph;
  bool FLowColor = false;
  bool FPaint256 = false;
  bool FGrayedInactive = true;
  bool FMarkDropDown = true;
  bool FDown = false;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  TPopupMenu* FDropDownMenu = nullptr;
  TButtonLayout FLayout = blGlyphLeft;
  TBI_ButtonState FState = bisUp;
  // A menu named by a layout before it was created; resolved in Loaded.
  std::string FPendingMenuName;
};

// A bevel button whose face is a two-colour gradient from LightColor to
// ShadowColor, left to right or top to bottom.
class TBI_GradientButton : public TBI_basebutton {
public:
  explicit TBI_GradientButton(TComponent* AOwner);

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  bool Vertical() const { return FVertical; }
  void SetVertical(bool Value);

  void Paint() override;

protected:
  void PaintBackground(TBitmap* Face) override;

private:
  bool FVertical = false;
};

// A bevel button whose face is a random plasma texture in colours from
// LightColor to ShadowColor, made anew whenever one of them changes.
class TBI_PlasmaButton : public TBI_basebutton {
public:
  explicit TBI_PlasmaButton(TComponent* AOwner);
  ~TBI_PlasmaButton() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  void SetLightColor(TColor Value) override;
  void SetShadowColor(TColor Value) override;

  // Makes a new plasma, the generator seeded from the time of day.
  void MakePlasma();
  // Makes a new plasma from a given seed: the same seed gives the same plasma.
  void MakePlasma(std::uint32_t Seed);

  // The plasma image (150 x 150) and the height map it was made from.
  const TBitmap* Plasma();
  const TPlasmaHeightMap& HeightMap();

  void Paint() override;

protected:
  void PaintBackground(TBitmap* Face) override;

private:
  // Draws the plasma asked for last, if it is not drawn yet.
  void GeneratePending();

  std::unique_ptr<TBitmap> FPlasma;
  std::unique_ptr<TPlasmaHeightMap> FHeightMap;
  // The seed of a plasma asked for and not drawn yet. The drawing waits for
  // the first paint (or look at the image): a button read from a layout is
  // asked for three plasmas, and a window never shown needs none. The result
  // is the same, since every change of a colour asks for a new plasma.
  std::optional<std::uint32_t> FPendingSeed;
};

// Registers the three button classes for layouts (safe to call again).
void RegisterBevelButtons();
