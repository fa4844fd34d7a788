#include "controls/hemibtn/Hemibtn.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Dest := Src <Mode> Dest over the rectangle R of both.
void Blend(TBitmap& Dest, TBitmap& Src, const TRect& R, TCopyMode Mode) {
  TCanvas* C = Dest.Canvas();
  C->SetCopyMode(Mode);
  C->CopyRect(R, Src.Canvas(), R);
  C->SetCopyMode(SRCCOPY);
}

}  // namespace

const TClassInfo& THemisphereButton::StaticClassInfo() {
  using B = THemisphereButton;
  // None of the button's own properties declares a default: all are stored.
  // FIXME: OnDragDrop, OnDragOver, OnEndDrag, OnStartDrag and PopupMenu are
  // not published, because the platform layer has no dragging and no
  // component-reference properties yet.
  static const TClassInfo Info = TClassInfoBuilder<B>("THemisphereButton", &TGraphicControl::StaticClassInfo())
                                     .Add(PropAlign())
                                     .Boolean("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp)
                                     .Float("AttenControl", &B::AttenControl, &B::SetAttenControl)
                                     .Enum("BevelInner", &B::BevelInner, &B::SetBevelInner, HemisphereBevelIdents())
                                     .Enum("BevelOuter", &B::BevelOuter, &B::SetBevelOuter, HemisphereBevelIdents())
                                     .Integer("BevelWidth", &B::BevelWidth, &B::SetBevelWidth)
                                     .Color("BorderColor", &B::BorderColor, &B::SetBorderColor)
                                     .Enum("BorderStyle", &B::BorderStyle, &B::SetBorderStyle, BorderStyleIdents())
                                     .String("Caption", &B::Caption, &B::SetCaption)
                                     .Boolean("Down", &B::Down, &B::SetDown)
                                     .Add(PropEnabled())
                                     .Color("FaceColor", &B::FaceColor, &B::SetFaceColor)
                                     .Boolean("FaceShaded", &B::FaceShaded, &B::SetFaceShaded)
                                     .Boolean("FaceTransparent", &B::FaceTransparent, &B::SetFaceTransparent)
                                     .Object("Font", [](B& Button) { return Button.CaptionFont(); })
                                     // The glyph travels as the extra value "ImageGlyph" instead.
                                     .Object("Glyph", [](B& Button) { return Button.Glyph(); })
                                     .Stored([](const B&) { return false; })
                                     .Integer("GlyphIndex", &B::GlyphIndex, &B::SetGlyphIndex)
                                     .Boolean("GlyphShaded", &B::GlyphShaded, &B::SetGlyphShaded)
                                     .Boolean("GlyphMapped", &B::GlyphMapped, &B::SetGlyphMapped)
                                     .Boolean("GlyphTransparent", &B::GlyphTransparent, &B::SetGlyphTransparent)
                                     .Integer("GroupIndex", &B::GroupIndex, &B::SetGroupIndex)
                                     .Add(PropHint())
                                     .Integer("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs)
                                     .Add(PropOnClick())
                                     .Add(PropOnDblClick())
                                     .Add(PropOnMouseDown())
                                     .Add(PropOnMouseUp())
                                     .Add(PropOnMouseMove())
                                     .Add(PropParentFont())
                                     .Add(PropParentShowHint())
                                     .Add(PropShowHint())
                                     .Add(PropVisible())
                                     .Build();
  return Info;
}

THemisphereButton::THemisphereButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FImageOut(std::make_unique<TBitmap>()), FImageIn(std::make_unique<TBitmap>()),
      FImageMask(std::make_unique<TBitmap>()), FGlyph(std::make_unique<TBitmap>()),
      FCaptionFont(std::make_unique<TFont>()) {
  // Clicks are raised by the pointer handling below, on the face only: the
  // control's own click for a release anywhere in the rectangle stays off.
  SetControlStyle(ControlStyle() - csClickEvents);
  FLook.Font = FCaptionFont.get();
  FLook.Glyph = FGlyph.get();
  // The base class's SetBounds: no image is computed and the last size stays
  // unknown (-1), so that the first SetBounds of any kind computes them.
  TGraphicControl::SetBounds(Left(), Top(), 25, 25);
}

THemisphereButton::~THemisphereButton() {
  FCaptionFont.reset();
  FImageOut.reset();
  FImageIn.reset();
  FImageMask.reset();
  FGlyph.reset();
}

// ---- Stored values ----

void THemisphereButton::DefineProperties(TFiler& Filer) {
  TGraphicControl::DefineProperties(Filer);
  Filer.DefineProperty(
      "GlyphValid", [this](TReader& Reader) { FLook.GlyphValid = Reader.ReadBoolean(); },
      [this](TWriter& Writer) { Writer.WriteBoolean(FLook.GlyphValid); }, true);
  // Each image is one whole BMP file.
  const auto DefineImage = [&Filer](const char* Name, TBitmap* Image, bool HasData) {
    Filer.DefineBinaryProperty(
        Name, [Image](const std::vector<std::uint8_t>& Data) { Image->LoadFromStream(Data); },
        [Image](std::vector<std::uint8_t>& Data) { Data = Image->SaveToBytes(); }, HasData);
  };
  DefineImage("ImageOut", FImageOut.get(), true);
  DefineImage("ImageIn", FImageIn.get(), true);
  DefineImage("ImageMask", FImageMask.get(), true);
  DefineImage("ImageGlyph", FGlyph.get(), FLook.GlyphValid);
}

// ---- Size and images ----

void THemisphereButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (AWidth != FLastWidth || AHeight != FLastHeight) {
    // While loading the stored images stand; recording the size keeps a later
    // SetBounds with the same size from recomputing them.
    if (!Loading()) {
      RebuildImages();
      Invalidate();
    }
    FLastWidth = AWidth;
    FLastHeight = AHeight;
  }
}

THemisphereLook THemisphereButton::Look() const {
  THemisphereLook L = FLook;
  L.Width = Width();
  L.Height = Height();
  L.Caption = Caption();
  return L;
}

void THemisphereButton::RebuildImages() {
  if (Loading()) return;
  RenderHemisphere(Look(), *FImageOut, *FImageIn, *FImageMask);
}

void THemisphereButton::Rebuild() {
  RebuildImages();
  Invalidate();
}

void THemisphereButton::Paint() {
  if (Loading()) return;
  // The size of the cached images, not of the control: stored images are
  // shown as they are.
  const int W = FImageMask->Width();
  const int H = FImageMask->Height();
  if (W == 0 || H == 0) return;
  const TRect R = Rect(0, 0, W, H);
  TCanvas* Target = Canvas();
  // (beneath AND mask) OR (image AND NOT mask): the image shows where the
  // mask is black, what lies beneath where it is white.
  TBitmap Under(W, H);
  Under.Canvas()->CopyRect(R, Target, R);
  Blend(Under, *FImageMask, R, SRCAND);
  TBitmap Face(W, H);
  Blend(Face, *FImageMask, R, SRCCOPY);
  Blend(Face, FDown ? *FImageIn : *FImageOut, R, SRCERASE);
  Blend(Under, Face, R, SRCPAINT);
  Target->SetCopyMode(SRCCOPY);
  Target->CopyRect(R, Under.Canvas(), R);
}

bool THemisphereButton::IsInFace(int X, int Y) const {
  const long double Cx = Width() * 0.5L;
  const long double Cy = Height() * 0.5L;
  const int B =
      (FLook.BevelOuter != hbNone ? FLook.BevelWidth : 0) + (FLook.BevelInner != hbNone ? FLook.BevelWidth : 0);
  const long double Rx = Cx - B;
  const long double Ry = Cy - B;
  // Bevels that use up the whole radius leave no face to hit.
  if (Rx <= 0 || Ry <= 0) return false;
  const long double Dx = (X - Cx) / Rx;
  const long double Dy = (Y - Cy) / Ry;
  return Dx * Dx + Dy * Dy <= 1.0L;
}

// ---- Pointer ----

void THemisphereButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Enabled() || !IsInFace(X, Y)) return;
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressed = true;
  FDownBeforePress = FDown;
  SetDown(true);
  if (Shift.Contains(ssDouble)) DblClick();
}

void THemisphereButton::MouseMove(TShiftState Shift, int X, int Y) {
  // A button that was already down when the press began does not follow the pointer.
  if (FPressed && !FDownBeforePress) SetDown(IsInFace(X, Y));
  TGraphicControl::MouseMove(Shift, X, Y);
}

void THemisphereButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FPressed) {
    // Any button's release ends the tracked press.
    FPressed = false;
    if (IsInFace(X, Y)) {
      // The handler runs while the button still shows pressed and the rest
      // of its group is still down.
      Click();
      if (FGroupIndex == 0) {
        SetDown(false);
      } else if (FAllowAllUp || !FDownBeforePress) {
        ReleaseGroup();
        SetDown(!FDownBeforePress);
      }
    }
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void THemisphereButton::ReleaseGroup() {
  TComponent* O = Owner();
  if (!O) return;
  for (int I = 0; I < O->ComponentCount(); ++I) {
    auto* Other = dynamic_cast<THemisphereButton*>(O->Components(I));
    if (Other && Other != this && Other->FGroupIndex == FGroupIndex) Other->SetDown(false);
  }
}

// ---- Property setters ----

void THemisphereButton::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  TComponent* O = Owner();
  if (Loading() || FGroupIndex == 0 || !O) {
    FAllowAllUp = Value;
    return;
  }
  // The whole group shares the setting, this button included; nothing repaints.
  for (int I = 0; I < O->ComponentCount(); ++I) {
    auto* Other = dynamic_cast<THemisphereButton*>(O->Components(I));
    if (Other && Other->FGroupIndex == FGroupIndex) Other->FAllowAllUp = Value;
  }
}

void THemisphereButton::SetAttenControl(double Value) {
  if (Value == FLook.AttenControl) return;
  FLook.AttenControl = Value;
  Rebuild();
}

void THemisphereButton::SetBevelInner(THemisphereBevel Value) {
  if (Value == FLook.BevelInner) return;
  FLook.BevelInner = Value;
  Rebuild();
}

void THemisphereButton::SetBevelOuter(THemisphereBevel Value) {
  if (Value == FLook.BevelOuter) return;
  FLook.BevelOuter = Value;
  Rebuild();
}

void THemisphereButton::SetBevelWidth(int Value) {
  if (Value == FLook.BevelWidth || Value < 1) return;
  FLook.BevelWidth = Value;
  Rebuild();
}

void THemisphereButton::SetBorderColor(TColor Value) {
  if (Value == FLook.BorderColor) return;
  FLook.BorderColor = Value;
  Rebuild();
}

void THemisphereButton::SetBorderStyle(TBorderStyle Value) {
  if (Value == FLook.BorderStyle) return;
  FLook.BorderStyle = Value;
  Rebuild();
}

void THemisphereButton::SetText(const std::string& Value) {
  if (Value == Text()) return;
  TGraphicControl::SetText(Value);
  Rebuild();
}

void THemisphereButton::SetDown(bool Value) {
  if (Value == FDown) return;
  FDown = Value;
  // Shown at once, without redrawing what lies beneath.
  Paint();
}

void THemisphereButton::SetFaceColor(TColor Value) {
  if (Value == FFaceColor) return;
  FFaceColor = Value;
  // The bytes are taken as they stand: a system colour is not resolved.
  FLook.FaceB = static_cast<int>((Value >> 16) & 0xFF);
  FLook.FaceG = static_cast<int>((Value >> 8) & 0xFF);
  FLook.FaceR = static_cast<int>(Value & 0xFF);
  Rebuild();
}

void THemisphereButton::SetFaceShaded(bool Value) {
  if (Value == FLook.FaceShaded) return;
  FLook.FaceShaded = Value;
  Rebuild();
}

void THemisphereButton::SetFaceTransparent(bool Value) {
  if (Value == FLook.FaceTransparent) return;
  FLook.FaceTransparent = Value;
  Rebuild();
}

void THemisphereButton::SetCaptionFont(const TFont* Value) {
  // A missing font leaves the caption's font as it is.
  if (!Value) return;
  FCaptionFont->Assign(Value);
  Rebuild();
}

void THemisphereButton::SetGlyph(const TBitmap* Value) {
  if (Value == FGlyph.get()) return;
  if (!Value) {
    // The old pixels stay in FGlyph but are neither used nor stored.
    FLook.GlyphValid = false;
  } else {
    FLook.GlyphValid = true;
    const int W = Value->Width();
    const int H = Value->Height();
    FGlyph->SetSize(W, H);
    for (int Y = 0; Y < H; ++Y) std::copy_n(Value->ScanLine(Y), W, FGlyph->ScanLine(Y));
    FGlyph->Changed();
    // A strip of square cells; anything else is one glyph.
    FLook.NumGlyphs = (H == 0 || W % H != 0) ? 1 : W / H;
    FLook.GlyphIndex = 1;
  }
  Rebuild();
}

void THemisphereButton::SetGlyphIndex(int Value) {
  // While loading any positive index is taken: NumGlyphs is read after it.
  if (Value == FLook.GlyphIndex || Value <= 0 || (!Loading() && Value > FLook.NumGlyphs)) return;
  FLook.GlyphIndex = Value;
  Rebuild();
}

void THemisphereButton::SetGlyphShaded(bool Value) {
  if (Value == FLook.GlyphShaded) return;
  FLook.GlyphShaded = Value;
  Rebuild();
}

void THemisphereButton::SetGlyphMapped(bool Value) {
  if (Value == FLook.GlyphMapped) return;
  FLook.GlyphMapped = Value;
  Rebuild();
}

void THemisphereButton::SetGlyphTransparent(bool Value) {
  if (Value == FLook.GlyphTransparent) return;
  FLook.GlyphTransparent = Value;
  Rebuild();
}

void THemisphereButton::SetNumGlyphs(int Value) {
  if (Value == FLook.NumGlyphs) return;
  FLook.NumGlyphs = Value;
  Rebuild();
}
