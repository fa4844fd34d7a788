// THemisphereButton: a windowless round push button drawn as a lit
// hemisphere, with bevel rings, an optional caption and a flat or wrapped
// glyph.
//
// The look is computed pixel by pixel (HemiRender.h), so the button keeps
// three finished images: ImageOut (released), ImageIn (pressed) and ImageMask
// (black where the button is opaque). They travel in the stored layout with
// the glyph strip; a loaded button shows them as they are and recomputes them
// only when a shaping property or the size changes. Painting only blends the
// cached image into what lies beneath through the mask.
//
// The button raises the control's pointer and click events itself, from its
// own pointer handling: a click counts only on the round face.
#pragma once

#include <memory>
#include <string>

#include "controls/hemibtn/HemiRender.h"
#include "vcl/controls/Controls.h"
#include "vcl/graphics/Graphics.h"

class THemisphereButton : public TGraphicControl {
public:
  explicit THemisphereButton(TComponent* AOwner);
  ~THemisphereButton() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // "GlyphValid", "ImageOut", "ImageIn", "ImageMask" and, while a glyph is
  // valid, "ImageGlyph", after the published properties.
  void DefineProperties(TFiler& Filer) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The caption (the control's text) is drawn on the face: a change rebuilds.
  void SetText(const std::string& Value) override;
  void Paint() override;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // Whether a point in control coordinates lies on the face inside the bevels
  // (the rim counts as inside).
  bool IsInFace(int X, int Y) const;
  // Recomputes the three images from the properties and the size; does
  // nothing while loading or below 2 x 2.
  void RebuildImages();

  // ---- Properties ----
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  double AttenControl() const { return FLook.AttenControl; }
  void SetAttenControl(double Value);
  THemisphereBevel BevelInner() const { return FLook.BevelInner; }
  void SetBevelInner(THemisphereBevel Value);
  THemisphereBevel BevelOuter() const { return FLook.BevelOuter; }
  void SetBevelOuter(THemisphereBevel Value);
  int BevelWidth() const { return FLook.BevelWidth; }
  void SetBevelWidth(int Value);
  TColor BorderColor() const { return FLook.BorderColor; }
  void SetBorderColor(TColor Value);
  TBorderStyle BorderStyle() const { return FLook.BorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor Value);
  bool FaceShaded() const { return FLook.FaceShaded; }
  void SetFaceShaded(bool Value);
  bool FaceTransparent() const { return FLook.FaceTransparent; }
  void SetFaceTransparent(bool Value);
  // The caption's font, stored as "Font". It is the button's own: the
  // control's font and ParentFont do not feed it.
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  void SetCaptionFont(const TFont* Value);
  // The button's own copy of the glyph strip.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(const TBitmap* Value);
  int GlyphIndex() const { return FLook.GlyphIndex; }
  void SetGlyphIndex(int Value);
  bool GlyphShaded() const { return FLook.GlyphShaded; }
  void SetGlyphShaded(bool Value);
  bool GlyphMapped() const { return FLook.GlyphMapped; }
  void SetGlyphMapped(bool Value);
  bool GlyphTransparent() const { return FLook.GlyphTransparent; }
  void SetGlyphTransparent(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  int NumGlyphs() const { return FLook.NumGlyphs; }
  void SetNumGlyphs(int Value);

  // ---- The cached images and the stored glyph flag ----
  bool GlyphValid() const { return FLook.GlyphValid; }
  TBitmap* ImageOut() const { return FImageOut.get(); }
  TBitmap* ImageIn() const { return FImageIn.get(); }
  TBitmap* ImageMask() const { return FImageMask.get(); }

private:
  // Stores nothing itself: recomputes the images and asks for a repaint.
  void Rebuild();
  // Puts down every other button of the owner with this button's GroupIndex.
  void ReleaseGroup();
  // FLook with the control's size and caption: what the images are made from.
  THemisphereLook Look() const;

  // What shapes the images besides the size and the caption (the control's
  // own): the face colour's red, green and blue, the bevels, the border, the
  // glyph's settings and GlyphValid. It points at FCaptionFont and FGlyph.
  THemisphereLook FLook;
  std::unique_ptr<TBitmap> FImageOut, FImageIn, FImageMask;
  std::unique_ptr<TBitmap> FGlyph;
  int FLastWidth = -1, FLastHeight = -1;
  int FGroupIndex = 0;
  bool FPressed = false;
  bool FDownBeforePress = false;
  bool FDown = false;
  bool FAllowAllUp = false;
  TColor FFaceColor = 0x808080;
  std::unique_ptr<TFont> FCaptionFont;
};
