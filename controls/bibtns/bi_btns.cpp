/*
 * Draws push buttons from state kept in fields and turns mouse, accelerator and layout events into
 * changes of that state. Setters and mouse handlers store a value and ask for a repaint; Paint in
 * the two subclasses goes through PaintComposed and ComposeFace, which lets the virtual
 * PaintBackground fill an off-screen bitmap before DrawFace lays caption, mark, glyph and frame
 * over it. Glyph size and menu name depend on data a layout may deliver late, so Loaded settles
 * both. The plasma face is computed only when a paint or an accessor needs it. Handlers that
 * process pending messages can find the button changed or freed afterwards.
 */
#include "controls/bibtns/bi_btns.h"

#include <cmath>

#include "controls/bibtns/bi_procs.h"
#include "vcl/forms/Forms.h"

namespace {

// Lets pending input and paints run, as a press with a drop-down menu and the
// accelerator sequence do between their steps.
void ProcessPendingMessages() {
  // Any handler may run in here, so a caller must not rely on state it read before the call.
  if (Application) Application->ProcessMessages();
}

// Tells whether a component is freed while it is watched: the pending input
// that a step processes, or a handler it calls, may close and free the
// component's window.
class TFreeWatch : public TComponent {
public:
  // FreeNotification makes Watched report its destruction to this object, which is what lets
  // Notification clear FWatched.
  explicit TFreeWatch(TComponent* Watched) : TComponent(nullptr), FWatched(Watched) { Watched->FreeNotification(this); }
  bool Gone() const { return FWatched == nullptr; }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // Only the address is compared; the component is already being destroyed and must not be used.
    if (Operation == opRemove && AComponent == FWatched) FWatched = nullptr;
    TComponent::Notification(AComponent, Operation);
  }

private:
  TComponent* FWatched;
};

}  // namespace

// ---- TBI_basebutton ----

TBI_basebutton::TBI_basebutton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // csCaptureMouse keeps the mouse with the button while it is held, so a release outside the
  // bounds still reaches MouseUp and FState returns to bisUp.
  SetControlStyle({csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks});
  SetBounds(Left(), Top(), 25, 25);
  // Sampled once: a later change of the screen's colour depth does not alter how this button
  // paints. Without a backend ScreenColorBits gives 32, so the flag stays false.
  FLowColor = ScreenColorBits() < 16;
}

TBI_basebutton::~TBI_basebutton() = default;

const TClassInfo& TBI_basebutton::StaticClassInfo() {
  using B = TBI_basebutton;
  // Built once, on the first call. The colour setters are virtual, so the member pointers given
  // here reach the overrides of TBI_PlasmaButton when the object is one.
  static const TClassInfo Info = TClassInfoBuilder<B>("TBI_basebutton", &TGraphicControl::StaticClassInfo())
                                     .Color("LightColor", &B::LightColor, &B::SetLightColor)
                                     .Color("ShadowColor", &B::ShadowColor, &B::SetShadowColor)
                                     .Object("Glyph", [](B& Button) { return Button.FGlyph.get(); })
                                     // A reference to a menu of the same window, stored by its name.
                                     .String("DropDownMenu", &B::DropDownMenuName, &B::SetDropDownMenuName, "")
                                     // Declared with the value a new button has, so that False is stored
                                     // and reads back as False.
                                     .Boolean("GrayedInactive", &B::GrayedInactive, &B::SetGrayedInactive, true)
                                     .Add(PropCaption())
                                     .Enum("Layout", &B::Layout, &B::SetLayout, ButtonLayoutIdents())
                                     .Integer("BevelWidth", &B::BevelWidth, &B::SetBevelWidth, 1)
                                     .Add(PropFont())
                                     .Boolean("Down", &B::Down, &B::SetDown, false)
                                     .Integer("GroupIndex", &B::GroupIndex, &B::SetGroupIndex)
                                     .Boolean("AllowAllUp", &B::FAllowAllUp, &B::FAllowAllUp, false)
                                     .Add(PropEnabled())
                                     .Boolean("Flat", &B::Flat, &B::SetFlat, false)
                                     .Boolean("MarkDropDown", &B::MarkDropDown, &B::SetMarkDropDown, true)
                                     .Integer("Spacing", &B::Spacing, &B::SetSpacing, 1)
                                     .Boolean("Paint256", &B::FPaint256, &B::FPaint256, false)
                                     .Add(PropVisible())
                                     .Add(PropOnClick())
                                     .Add(PropOnDblClick())
                                     .Add(PropOnMouseDown())
                                     .Add(PropOnMouseUp())
                                     .Add(PropOnMouseMove())
                                     .Add(PropShowHint())
                                     .Add(PropParentFont())
                                     .Build();
  return Info;
}

void TBI_basebutton::Loaded() {
  TGraphicControl::Loaded();
  if (!FPendingMenuName.empty()) {
    // A copy is needed: SetDropDownMenuName takes a reference and clears FPendingMenuName first,
    // which would empty the name it is about to look up.
    const std::string Name = FPendingMenuName;
    SetDropDownMenuName(Name);
    // If the menu is still not found, the call above has stored the name again; clearing it here
    // gives the lookup up for good.
    FPendingMenuName.clear();
  }
  // The layout reader fills FGlyph's pixels directly; derive the rest now.
  SetGlyph(FGlyph.get());
}

void TBI_basebutton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Keeps FDropDownMenu from dangling. A menu that was replaced earlier may still report its end
  // here, and the comparison ignores it.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
  if (!Destroying()) Invalidate();
}

void TBI_basebutton::SetLightColor(TColor Value) {
  if (Value == FLightColor) return;
  FLightColor = Value;
  Invalidate();
}

void TBI_basebutton::SetShadowColor(TColor Value) {
  FShadowColor = Value;
  Invalidate();
}

void TBI_basebutton::SetGlyph(const TBitmap* Value) {
  // Passing the button's own glyph skips the copy and only derives the values again, which is how
  // Loaded uses this method.
  if (Value != FGlyph.get()) FGlyph->Assign(Value);
  if (Value != nullptr && Value->Height() != 0) {
    FTransparentColor = Value->TransparentColor();
    // A strip whose width is not a whole number of square images keeps the
    // previous count.
    if (Value->Width() % Value->Height() == 0) FNumGlyphs = static_cast<std::uint8_t>(Value->Width() / Value->Height());
    // A 64 x 16 strip holds 4 images of width 16. A first glyph of 40 x 16 leaves the count at 0,
    // so the whole bitmap serves as one image 40 wide; the test also avoids a division by zero.
    FGlyphWidth = FNumGlyphs > 0 ? FGlyph->Width() / FNumGlyphs : FGlyph->Width();
  } else {
    FGlyphWidth = 0;
    FNumGlyphs = 0;
  }
  Invalidate();
}

void TBI_basebutton::SetDropDownMenu(TPopupMenu* Value) {
  // Set without comparing with the old value, so assigning the same menu again only repeats the
  // registration and the repaint.
  FDropDownMenu = Value;
  // A menu of another owner still tells the button when it goes away.
  if (Value != nullptr) Value->FreeNotification(this);
  if (FMarkDropDown) Invalidate();
}

std::string TBI_basebutton::DropDownMenuName() const { return FDropDownMenu ? FDropDownMenu->Name() : std::string(); }

void TBI_basebutton::SetDropDownMenuName(const std::string& Name) {
  // Forgets an earlier unresolved name, so that Loaded cannot later replace the menu chosen now.
  FPendingMenuName.clear();
  if (Name.empty()) {
    SetDropDownMenu(nullptr);
    return;
  }
  TComponent* Root = Owner();
  // The name is looked up among the components of the button's owner. A component of that name
  // that is not a popup menu counts as not found.
  auto* Menu = Root ? dynamic_cast<TPopupMenu*>(Root->FindComponent(Name)) : nullptr;
  if (Menu != nullptr)
    SetDropDownMenu(Menu);
  else
    FPendingMenuName = Name;  // not read yet: resolved in Loaded
}

void TBI_basebutton::SetGrayedInactive(bool Value) {
  if (Value == FGrayedInactive) return;
  FGrayedInactive = Value;
  Invalidate();
}

void TBI_basebutton::SetLayout(TButtonLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Invalidate();
}

void TBI_basebutton::SetBevelWidth(int Value) {
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  Invalidate();
}

void TBI_basebutton::SetMarkDropDown(bool Value) {
  if (Value == FMarkDropDown) return;
  FMarkDropDown = Value;
  Invalidate();
}

void TBI_basebutton::SetSpacing(int Value) {
  FSpacing = Value;
  Invalidate();
}

void TBI_basebutton::SetFlat(bool Value) {
  FFlat = Value;
  // A button that is not flat stays highlighted throughout; a flat one starts at rest and is
  // highlighted by CM_MOUSEENTER.
  FHighlighted = !Value;
  Invalidate();
}

void TBI_basebutton::SetDown(bool Value) {
  // A button outside a group never becomes Down.
  if (Value == FDown || FGroupIndex == 0) return;
  FDown = Value;
  Invalidate();
  // Only going down affects others, and without a parent there are no siblings to release.
  if (!FDown || Parent() == nullptr) return;
  TWinControl* P = Parent();
  for (int I = 0; I < P->ControlCount(); ++I) {
    auto* Other = dynamic_cast<TBI_basebutton*>(P->Controls(I));
    if (Other == nullptr || Other == this) continue;
    if (Other->FGroupIndex == FGroupIndex && Other->FDown) {
      // Written directly rather than through SetDown, as the sibling needs nothing beyond its own
      // flag and repaint.
      Other->FDown = false;
      Other->Invalidate();
    }
  }
}

void TBI_basebutton::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // Keeps the rule that a button outside a group is not Down. SetDown could not do this here,
  // since it returns at once when the index is 0.
  if (Value == 0 && FDown) {
    FDown = false;
    Invalidate();
  }
}

void TBI_basebutton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // A disabled button still gets this far, because it takes the pointer; the inherited call above
  // has run, but the pressed look is withheld.
  if (Button != mbLeft || !Enabled()) return;
  FState = bisPressed;
  // Paints at once, so the pressed face is visible before a menu opens. Without a menu the button
  // stays pressed until MouseUp.
  Repaint();
  if (FDropDownMenu == nullptr) return;
  ProcessPendingMessages();
  // The button is shown released before the menu opens, not when the mouse button comes up; a flat
  // button also drops its frame.
  FHighlighted = !FFlat;
  FState = bisUp;
  Repaint();
  // The lower left corner of the button, so that the menu opens directly below it.
  const TPoint P = ClientToScreen(Point(0, Height()));
  FDropDownMenu->Popup(P.X, P.Y);
}

void TBI_basebutton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  FState = bisUp;
  Repaint();
}

void TBI_basebutton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      // Set for both styles, but only a flat button looks different when highlighted, hence the
      // repaint under FFlat alone.
      FHighlighted = true;
      if (FFlat) Repaint();
      break;
    case CM_MOUSELEAVE:
      FHighlighted = !FFlat;
      if (FFlat) Repaint();
      break;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      CMDialogChar(Message);
      // A nonzero result means the key was taken. The button may have been freed during that call,
      // so no member may be touched and the inherited handler must not run; Message belongs to the
      // caller and is still valid.
      if (Message.Result != 0) return;
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(Message);
}

void TBI_basebutton::CMDialogChar(TMessage& Message) {
  const auto Key = static_cast<std::uint16_t>(Message.WParam);
  if (!IsAccel(Key, Caption()) || !Enabled() || !Visible()) return;
  // The key is taken whatever happens on the way, so that no one else acts
  // on it (the broadcast that brought it stops here).
  Message.Result = 1;
  // The simulated press reports the real cursor position, which may lie outside the button.
  const TPoint P = ScreenToClient(GetCursorPos());
  // Must exist before the first message processing below. Stays asks Gone first, because Enabled
  // and Visible read the button itself.
  const TFreeWatch Watch(this);
  // Each step goes on only while the button is still there, shown and
  // enabled: the input processed between them may have freed it.
  const auto Stays = [&] { return !Watch.Gone() && Enabled() && Visible(); };
  ProcessPendingMessages();
  if (!Stays()) return;
  MouseDown(mbLeft, {ssLeft}, P.X, P.Y);
  ProcessPendingMessages();
  if (!Stays()) {
    // The button was disabled or hidden after the press, so MouseUp will not be called to reset
    // the state.
    if (!Watch.Gone()) FState = bisUp;  // not left pressed
    return;
  }
  MouseUp(mbLeft, {ssLeft}, P.X, P.Y);
  if (!Stays()) return;
  ProcessPendingMessages();
  if (!Stays()) return;
  // Comes last, since a click handler may free the button; nothing after it uses a member.
  Click();
}

void TBI_basebutton::MakeGlyphImage(TBI_GlyphKind Kind, TBitmap* Bitmap) {
  const int GH = FGlyph->Height();
  Bitmap->SetSize(FGlyphWidth, GH);
  int SourceX = 0;
  // Strips with fewer images fall back to the first. With three images of width 16, disabled is
  // copied from x = 16 and pressed from x = 32; with two, pressed uses x = 0.
  if (Kind == gkDisabled && FNumGlyphs > 1) SourceX = FGlyphWidth;
  if (Kind == gkPressed && FNumGlyphs > 2) SourceX = 2 * FGlyphWidth;
  BitBlt(Bitmap->Canvas(), 0, 0, FGlyphWidth, GH, FGlyph->Canvas(), SourceX, 0, SRCCOPY);
  // Works on the copy, so the strip keeps its colours. GrayOutBitmap leaves pixels of the top left
  // colour alone, and images of more than 10000 pixels entirely.
  if (FFlat && !FHighlighted && !FDown && FGrayedInactive) GrayOutBitmap(Bitmap, FLightColor, FShadowColor);
}

void TBI_basebutton::DrawFace(TBitmap* Bitmap) {
  TBitmap GlyphImage;
  TCanvas* C = Bitmap->Canvas();
  // Must precede the measuring below, which depends on the font of this canvas.
  C->SetFont(Font());

  const int W = Width();
  const int H = Height();
  const std::string& Text = Caption();
  const int TW = C->TextWidth(Text);
  const int TH = C->TextHeight(Text);
  const int GW = FGlyphWidth;
  const int GH = FGlyph->Height();
  const int S = FSpacing;
  const bool HasMark = FMarkDropDown && FDropDownMenu != nullptr;
  // Width kept free for the mark, which is 4 pixels or nothing.
  const int M = HasMark ? 4 : 0;
  // Height of glyph and caption stacked, used by the top and bottom layouts only. A 16 pixel
  // glyph, a 13 pixel caption and spacing 1 give 32.
  const int T = GH + TH + 2 + S;

  // Integer division truncates toward zero, as the layout needs.
  int TextX = 0, TextY = 0, GlyphX = 0, GlyphY = 0, MarkX = 0;
  switch (FLayout) {
    case blGlyphLeft:
      // Centres glyph and caption as a pair. With W = 100, TW = 40, GW = 16 and S = 1 the caption
      // starts at 39, the glyph at 22 and the mark at 81.
      TextX = W / 2 - TW / 2 + GW / 2 + S;
      TextY = H / 2 - TH / 2;
      GlyphX = TextX - S - GW;
      GlyphY = H / 2 - GH / 2;
      MarkX = TextX + TW + 2;
      break;
    case blGlyphRight:
      TextX = W / 2 - TW / 2 - S - GW / 2;
      TextY = H / 2 - TH / 2;
      GlyphX = W / 2 + TW / 2 + S - GW / 2;
      GlyphY = H / 2 - GH / 2;
      // The glyph occupies the right side here, so the mark goes to the left of the caption.
      MarkX = TextX - 4;
      break;
    case blGlyphTop:
      TextX = W / 2 - TW / 2 - M;
      // With H = 60 and the stacked height 32 from above, the caption starts at 30 - 16 + 16 + 1 =
      // 31 and the glyph at 14.
      TextY = H / 2 - T / 2 + GH + S;
      GlyphX = W / 2 - GW / 2;
      GlyphY = TextY - GH - S;
      MarkX = TextX + TW + 2 + M / 2;
      break;
    case blGlyphBottom:
      TextX = W / 2 - TW / 2 - M;
      TextY = H / 2 - T / 2;
      GlyphX = W / 2 - GW / 2;
      GlyphY = TextY + TH + S;
      MarkX = TextX + TW + 2 + M / 2;
      break;
  }

  TRect TextRect = Rect(TextX, TextY, W - FBevelWidth - 1 - M, H);
  // A clear brush leaves the background visible between the letters.
  C->Brush()->SetStyle(bsClear);
  if (Enabled()) {
    DrawText(C, Text, TextRect, DT_NOCLIP);
  } else {
    // Engraved: silver, then gray two pixels right and down.
    C->Font()->SetColor(clSilver);
    DrawText(C, Text, TextRect, DT_NOCLIP);
    TextRect.Left += 2;
    TextRect.Top += 2;
    C->Font()->SetColor(clGray);
    DrawText(C, Text, TextRect, DT_NOCLIP);
  }

  // The mark takes the current font colour, so on a disabled button it comes out gray, the colour
  // set last.
  if (HasMark) DrawDropDownMark(C, MarkX, TextY + 1);

  if (GH != 0) {
    // Disabled wins over pressed.
    const TBI_GlyphKind Kind = !Enabled() ? gkDisabled : FState == bisPressed ? gkPressed : gkNormal;
    MakeGlyphImage(Kind, &GlyphImage);
    DrawBitmapTransparent(C, GlyphX, GlyphY, &GlyphImage, FTransparentColor);
  }

  // A button that is Down looks the same as one being pressed.
  const bool Pressed = FState == bisPressed || FDown;
  // A flat button without the highlight gets no frame, even when it is Down. Swapping the two
  // colours makes the frame look sunken.
  if (FHighlighted && FFlat && FBevelWidth > 0) {
    TRect R = Rect(0, 0, W, H);
    if (Pressed)
      Frame3D(C, R, FShadowColor, FLightColor, FBevelWidth);
    else
      Frame3D(C, R, FLightColor, FShadowColor, FBevelWidth);
  }
  // The width only switches this bevel on or off; DrawButtonBevel draws it at a fixed thickness.
  if (!FFlat && FBevelWidth > 0) DrawButtonBevel(C, Rect(0, 0, W, H), Pressed);
}

void TBI_basebutton::ComposeFace(TBitmap* Face) {
  Face->SetSize(Width(), Height());
  PaintBackground(Face);
  DrawFace(Face);
}

void TBI_basebutton::PaintComposed() {
  TBitmap Face;
  ComposeFace(&Face);
  TCanvas* C = Canvas();
  const TRect Clip = C->ClipRect();
  // Face has the control's own coordinates, so source and target offsets are equal: a clip from
  // (10, 5) to (30, 20) copies 20 x 15 pixels at (10, 5).
  BitBlt(C, Clip.Left, Clip.Top, RectWidth(Clip), RectHeight(Clip), Face.Canvas(), Clip.Left, Clip.Top, SRCCOPY);
}

// ---- TBI_GradientButton ----

TBI_GradientButton::TBI_GradientButton(TComponent* AOwner) : TBI_basebutton(AOwner) { FVertical = false; }

const TClassInfo& TBI_GradientButton::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TBI_GradientButton>("TBI_GradientButton", &TBI_basebutton::StaticClassInfo())
          .Boolean("Vertical", &TBI_GradientButton::Vertical, &TBI_GradientButton::SetVertical)
          .Build();
  return Info;
}

void TBI_GradientButton::SetVertical(bool Value) {
  FVertical = Value;
  Repaint();
}

void TBI_GradientButton::Paint() { PaintComposed(); }

namespace {

// Component I of N along the gradient from L to S: the quotient is formed
// first, then multiplied by I, and rounded to the nearest integer (ties to even).
int GradientComponent(int L, int S, int N, int I) {
  // The two branches keep the rounded distance from being negative. From 100 to 200 in 25 steps,
  // step 10 is 100 + 4 x 10 = 140; from 200 to 100 it is 160. N must not be 0.
  if (S > L) return L + static_cast<int>(std::nearbyint(static_cast<long double>(S - L) / N * I));
  return L - static_cast<int>(std::nearbyint(static_cast<long double>(L - S) / N * I));
}

// The plain face both subclasses fall back to on a low-colour screen unless Paint256 is set.
void FillButtonFace(TBitmap* Face) {
  TCanvas* C = Face->Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(Rect(0, 0, Face->Width(), Face->Height()));
}

}  // namespace

void TBI_GradientButton::PaintBackground(TBitmap* Face) {
  TCanvas* C = Face->Canvas();
  // The default colours are system colours, which must be resolved before their red, green and
  // blue parts can be read.
  const TColor L = ColorToRGB(LightColor());
  const TColor S = ColorToRGB(ShadowColor());
  if (LowColor()) {
    // This pen matters only when Paint256 is set; otherwise a low-colour screen gets the plain
    // face below.
    C->Pen()->SetStyle(psInsideFrame);
    C->Pen()->SetWidth(2);
  } else {
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
  }
  if (LowColor() && !Paint256()) {
    FillButtonFace(Face);
    return;
  }
  const int W = Width();
  const int H = Height();
  // An empty button has nothing to show (and no steps to divide into).
  if (W <= 0 || H <= 0) return;
  // At least 1 after the check above, as GradientComponent requires.
  const int N = FVertical ? H : W;
  // N + 1 lines: the last lies on the far edge, outside the face.
  for (int I = 0; I <= N; ++I) {
    C->Pen()->SetColor(RGB(GradientComponent(GetRValue(L), GetRValue(S), N, I),
                           GradientComponent(GetGValue(L), GetGValue(S), N, I),
                           GradientComponent(GetBValue(L), GetBValue(S), N, I)));
    if (FVertical) {
      C->MoveTo(0, I);
      // LineTo leaves out its end point, so the line covers x = 0 to W - 1.
      C->LineTo(W, I);
    } else {
      C->MoveTo(I, 0);
      C->LineTo(I, H);
    }
  }
}

// ---- TBI_PlasmaButton ----

TBI_PlasmaButton::TBI_PlasmaButton(TComponent* AOwner) : TBI_basebutton(AOwner), FPlasma(std::make_unique<TBitmap>()) {
  // Only notes a seed, so construction stays cheap, and it guarantees that the first
  // GeneratePending creates FHeightMap.
  MakePlasma();
}

TBI_PlasmaButton::~TBI_PlasmaButton() = default;

const TClassInfo& TBI_PlasmaButton::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TBI_PlasmaButton>("TBI_PlasmaButton", &TBI_basebutton::StaticClassInfo()).Build();
  return Info;
}

void TBI_PlasmaButton::SetLightColor(TColor Value) {
  // Without this test, assigning the same colour again would replace the texture with a new one.
  if (Value == LightColor()) return;
  TBI_basebutton::SetLightColor(Value);
  MakePlasma();
  Invalidate();
}

void TBI_PlasmaButton::SetShadowColor(TColor Value) {
  if (Value == ShadowColor()) return;
  TBI_basebutton::SetShadowColor(Value);
  // Has to come before Repaint, which paints at once and would otherwise show the old plasma.
  MakePlasma();
  Repaint();
}

// Buttons with equal colours whose seeds are taken in the same millisecond get the same texture.
void TBI_PlasmaButton::MakePlasma() { MakePlasma(TimeOfDayMs()); }

// A further call before the next drawing replaces the seed, so only the last one is drawn. No
// repaint is requested here; the colour setters do that themselves.
void TBI_PlasmaButton::MakePlasma(std::uint32_t Seed) { FPendingSeed = Seed; }

void TBI_PlasmaButton::GeneratePending() {
  if (!FPendingSeed) return;
  // The seed is read before reset discards it.
  TPlasmaRandom Random(*FPendingSeed);
  FPendingSeed.reset();
  if (!FHeightMap) FHeightMap = std::make_unique<TPlasmaHeightMap>();
  FPlasma->SetSize(PlasmaSize, PlasmaSize);
  // The colours are read now, not when the seed was noted, so changes made in between are
  // included.
  GeneratePlasma(FPlasma.get(), LightColor(), ShadowColor(), Random, *FHeightMap);
}

const TBitmap* TBI_PlasmaButton::Plasma() {
  GeneratePending();
  return FPlasma.get();
}

const TPlasmaHeightMap& TBI_PlasmaButton::HeightMap() {
  GeneratePending();
  // The pointer is valid because the constructor left a seed pending, which makes the first call
  // allocate the map.
  return *FHeightMap;
}

void TBI_PlasmaButton::Paint() { PaintComposed(); }

void TBI_PlasmaButton::PaintBackground(TBitmap* Face) {
  // Returning here also means that Plasma is not called, so no texture is computed for a plain
  // face.
  if (LowColor() && !Paint256()) {
    FillButtonFace(Face);
    return;
  }
  TCanvas* C = Face->Canvas();
  // One side of 150 or more is enough to scale the whole image: a 200 x 20 button shows all of it
  // squeezed. A 100 x 30 button shows its top left part unscaled.
  if (Width() >= PlasmaSize || Height() >= PlasmaSize)
    C->StretchDraw(Rect(0, 0, Width(), Height()), Plasma());
  else
    C->Draw(0, 0, Plasma());
}

void RegisterBevelButtons() {
  // Asking for the class information also builds the property table if this is its first use.
  RegisterClass(TBI_basebutton::StaticClassInfo());
  RegisterClass(TBI_GradientButton::StaticClassInfo());
  RegisterClass(TBI_PlasmaButton::StaticClassInfo());
}
