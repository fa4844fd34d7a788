/*
 * Turns mouse, timer and accelerator input into clicks and a press state, and paints the button
 * from that state. The mouse handlers move FPressState between up, pressed and latched, while
 * FDown holds the lasting state of a grouped button. Buttons with the same nonzero group index
 * agree through a broadcast by their parent, in which a receiver raises itself if both it and the
 * sender are down. One repeat timer serves all buttons: a press binds it, a release stops it and
 * the destructor unbinds it.
 */
#include "controls/colorbtns/ColorBtns.h"

#include "controls/clrpanel/ClrPanel.h"
#include "controls/colorbtns/APIMan.h"
#include "controls/gradient/ColorMan.h"
#include "vcl/core/Guards.h"
#include "vcl/forms/Forms.h"

const TIdentMap& ButtonOptionIdents() {
  static const TIdentMap Map{{boShowMouseFocus, "boShowMouseFocus"},
                             {boRepeatable, "boRepeatable"},
                             {boDitherPattern, "boDitherPattern"},
                             {boAutoBlackWhiteText, "boAutoBlackWhiteText"}};
  return Map;
}

namespace {
// The timer while it lives. Buttons freed at program end, after the unit has
// ended, find none and leave it alone.
TTimer* LiveRepeatTimer = nullptr;

// The destructor body clears LiveRepeatTimer before the Timer member is freed, so the pointer is
// not left aimed at a dead timer.
struct TRepeatTimerOwner {
  std::unique_ptr<TTimer> Timer;
  TRepeatTimerOwner() : Timer(std::make_unique<TTimer>(nullptr)) {
    Timer->SetEnabled(false);
    LiveRepeatTimer = Timer.get();
  }
  ~TRepeatTimerOwner() { LiveRepeatTimer = nullptr; }
  TRepeatTimerOwner(const TRepeatTimerOwner&) = delete;
  TRepeatTimerOwner& operator=(const TRepeatTimerOwner&) = delete;
};
}  // namespace

TTimer* RepeatTimer() {
  // Created on the first call. Code that only stops or unbinds the timer reads LiveRepeatTimer
  // instead, which does not create one.
  static TRepeatTimerOwner Owner;
  return Owner.Timer.get();
}

// The repeat timer's handler: a named type, so that a button being destroyed
// can tell whether the timer still points at it.
struct TColor95Button::TRepeatTick {
  TColor95Button* Button;
  void operator()(TObject*) const { Button->RepeatTimerTick(); }
};

TColor95Button::TColor95Button(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TButtonGlyph>()) {
  SetBounds(0, 0, 25, 25);
  // The platform captures the mouse on a left press and delivers
  // double-clicks, but raises no click of its own: every click comes from
  // MouseUp, the repeat timer and the accelerator.
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  FParentColor = false;
  if (auto* Form = dynamic_cast<TCustomForm*>(AOwner))
    FColor = Form->Color();
  else if (auto* Panel = dynamic_cast<TColorPanel*>(AOwner))
    FColor = Panel->Color();
  else
    FColor = clBlack;
  SetParentFont(true);
  FGlyph->SetFaceColor(FColor);
  FGlyph->OnChange = TNotifyEvent(this, &TColor95Button::GlyphUpdated);
}

TColor95Button::~TColor95Button() {
  // A timer still bound to this button must not tick into freed memory.
  if (TTimer* Timer = LiveRepeatTimer; Timer && Timer->OnTimer) {
    // The shared timer may by now serve another button. target gives null for a handler of another
    // type, and the comparison with this leaves another button's repeat running.
    const auto* Tick = Timer->OnTimer.Fn().target<TRepeatTick>();
    if (Tick && Tick->Button == this) {
      Timer->SetEnabled(false);
      Timer->OnTimer = nullptr;
    }
  }
  FGlyph.reset();
}

const TClassInfo& TColor95Button::StaticClassInfo() {
  using T = TColor95Button;
  // The defaults repeat the initial field values, such as -1 for FMargin and 4 for FSpacing, so
  // change both together. GroupIndex stands before Down because SetDown turns true into false
  // while the group index is 0.
  static const TClassInfo Info = TClassInfoBuilder<T>("TColor95Button", &TGraphicControl::StaticClassInfo())
                                     .Boolean("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp, false)
                                     .Integer("GroupIndex", &T::GroupIndex, &T::SetGroupIndex, 0)
                                     .Boolean("Down", &T::Down, &T::SetDown, false)
                                     .Add(PropCaption())
                                     .Add(PropEnabled())
                                     .Add(PropFont())
                                     .Object("Glyph", [](T& B) { return B.Glyph(); })
                                     .Stored([](const T& B) { return !B.Glyph()->Empty(); })
                                     .Enum("Layout", &T::Layout, &T::SetLayout, ButtonLayoutIdents(), blGlyphLeft)
                                     .String("SoundClick", &T::SoundClick, &T::SetSoundClick, "")
                                     .String("SoundMouseOver", &T::SoundMouseOver, &T::SetSoundMouseOver, "")
                                     .Integer("Margin", &T::Margin, &T::SetMargin, -1)
                                     .Integer("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs, 1)
                                     .Color("Color", &TControl::Color, &TControl::SetColor)
                                     .Enum("Style", &T::Style, &T::SetStyle, Clr95ButtonStyleIdents())
                                     .Set("Options", &T::Options, &T::SetOptions, ButtonOptionIdents())
                                     .Add(PropParentFont())
                                     .Add(PropParentShowHint())
                                     .Add(PropShowHint())
                                     .Integer("Spacing", &T::Spacing, &T::SetSpacing, 4)
                                     .Add(PropVisible())
                                     .Event("OnOwnerDraw", &T::OnOwnerDraw)
                                     .Add(PropOnClick())
                                     .Add(PropOnDblClick())
                                     .Add(PropOnMouseDown())
                                     .Add(PropOnMouseMove())
                                     .Add(PropOnMouseUp())
                                     .Build();
  return Info;
}

void RegisterColorButtons() { RegisterClass(TColor95Button::StaticClassInfo()); }

namespace {
const bool ColorButtonsRegistered = (RegisterColorButtons(), true);
}

// ---- Properties ----

void TColor95Button::SetAllowAllUp(bool Value) {
  if (Value == FAllowAllUp) return;
  FAllowAllUp = Value;
  NotifyGroup();
}

void TColor95Button::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // The new index must be in place first, as the message carries it. A button that joins while
  // down raises the member that was down there, and the group takes over its AllowAllUp.
  NotifyGroup();
}

void TColor95Button::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // FDown differs from Value here, so a true FDown means a request to rise. Without AllowAllUp
  // only ButtonPressed raises the button, by writing the field itself.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  FPressState = Value ? bstLatched : bstUp;
  Invalidate();
  // Sent after FDown is set, because the receivers read it from the sender. Rising is not
  // announced, as it requires nothing of the others.
  if (Value) NotifyGroup();
}

void TColor95Button::SetGlyph(const TBitmap* Value) {
  FGlyph->SetGlyph(Value);
  Invalidate();
}

void TColor95Button::SetLayout(TButtonLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Invalidate();
}

void TColor95Button::SetMargin(int Value) {
  if (Value < -1 || Value == FMargin) return;
  FMargin = Value;
  Invalidate();
}

void TColor95Button::SetNumGlyphs(TNumGlyphs Value) {
  if (Value > 4) Value = 4;
  if (Value == FGlyph->NumGlyphs()) return;
  FGlyph->SetNumGlyphs(Value);
  Invalidate();
}

void TColor95Button::SetStyle(TClr95ButtonStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Repaint();
}

void TColor95Button::SetOptions(TButtonOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  Invalidate();
}

void TColor95Button::SetSpacing(int Value) {
  if (Value == FSpacing) return;
  FSpacing = Value;
  Invalidate();
}

void TColor95Button::GlyphUpdated(TObject*) { Invalidate(); }

void TColor95Button::Loaded() {
  TGraphicControl::Loaded();
  FGlyph->MakeStateImage(Enabled() ? bstUp : bstDisabled, FColor);
}

// ---- Groups ----

void TColor95Button::NotifyGroup() {
  if (FGroupIndex == 0 || !Parent()) return;
  TMessage Message;
  Message.Msg = CM_BUTTONPRESSED;
  Message.WParam = FGroupIndex;
  // Converted to TObject* first because WndProc turns the number back into a TObject*; both ends
  // must name the same type for the pointer to survive.
  Message.LParam = reinterpret_cast<std::intptr_t>(static_cast<TObject*>(this));
  Parent()->Broadcast(Message);
}

void TColor95Button::ButtonPressed(int Group, TObject* Sender) {
  if (Group != FGroupIndex) return;
  // Other kinds of buttons may send the same notification; only colour
  // buttons take part.
  auto* Other = dynamic_cast<TColor95Button*>(Sender);
  if (!Other || Other == this) return;
  // If A is down and B is clicked, B sets its FDown and broadcasts; A finds both down and yields.
  // The fields are written directly because SetDown would refuse to raise A when all up is not
  // allowed.
  if (Other->Down() && FDown) {
    FDown = false;
    FPressState = bstUp;
    Invalidate();
  }
  FAllowAllUp = Other->AllowAllUp();
}

// ---- Messages ----

void TColor95Button::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
      TGraphicControl::WndProc(Message);
      if (FDown) DblClick();
      return;
    case CM_ENABLEDCHANGED:
      TGraphicControl::WndProc(Message);
      FPressState = Enabled() ? bstUp : bstDisabled;
      FGlyph->MakeStateImage(FPressState, FColor);
      Invalidate();
      return;
    case CM_COLORCHANGED:
      TGraphicControl::WndProc(Message);
      FGlyph->MakeStateImage(FPressState, FColor);
      Invalidate();
      return;
    case CM_BUTTONPRESSED:
      ButtonPressed(static_cast<int>(Message.WParam), reinterpret_cast<TObject*>(Message.LParam));
      return;
    case CM_DIALOGCHAR:
      // The accelerator calls Click without passing through MouseUp, so Down is not toggled.
      // Result 1 reports the character as handled; otherwise the message goes on to the inherited
      // handler.
      if (IsAccel(static_cast<std::uint16_t>(Message.WParam), Caption()) && Enabled()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      TGraphicControl::WndProc(Message);
      Invalidate();
      return;
    case CM_MOUSEENTER:
      TGraphicControl::WndProc(Message);
      if (!FHovering && FOptions.Contains(boShowMouseFocus) && Enabled()) {
        FHovering = true;
        PlaySoundByName(FSoundMouseOver);
        Invalidate();
      }
      return;
    case CM_MOUSELEAVE:
      TGraphicControl::WndProc(Message);
      // Only FHovering is tested, so the hover look ends even if the option or Enabled changed
      // since the pointer came in.
      if (FHovering) {
        FHovering = false;
        Invalidate();
      }
      return;
    default:
      break;
  }
  TGraphicControl::WndProc(Message);
}

// ---- Mouse ----

bool TColor95Button::InsideForRelease(int X, int Y) const {
  // The row just below the button still counts as inside.
  return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
}

void TColor95Button::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    if (!FDown) {
      FPressState = bstPressed;
      Repaint();
    }
    FTracking = true;
  }
  if (FOptions.Contains(boRepeatable)) {
    TTimer* Timer = RepeatTimer();
    Timer->OnTimer = TNotifyEvent(TRepeatTick{this});
    // Set anew at each press, because RepeatTimerTick lowers it to 100. A left press held inside
    // for 750 ms clicks at about 500, 600 and 700 ms, and the release adds a fourth click.
    Timer->SetInterval(500);
    Timer->SetEnabled(true);
  }
}

void TColor95Button::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FTracking) return;
  // Dragging out shows the button up and dragging back shows it pressed; RepeatTimerTick reads the
  // same state, so repeats pause while the pointer is outside.
  const TClr95ButtonState NewState = FDown ? bstLatched : InsideForRelease(X, Y) ? bstPressed : bstUp;
  if (NewState == FPressState) return;
  FPressState = NewState;
  Repaint();
}

void TColor95Button::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The timer stops at every release, also when a handler below throws.
  TScopeGuard StopRepeat([] {
    if (LiveRepeatTimer) LiveRepeatTimer->SetEnabled(false);
  });
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FTracking) return;
  FTracking = false;
  const bool DoClick = InsideForRelease(X, Y);
  FPressState = bstUp;
  if (FGroupIndex == 0) {
    Repaint();
  } else if (DoClick) {
    SetDown(!FDown);
    // SetDown refuses to raise a down button when all up is not allowed. FDown then stays true
    // while FPressState was already set to up, so the latched look is put back.
    if (FDown) FPressState = bstLatched;
  } else {
    if (FDown) FPressState = bstLatched;
    Repaint();
  }
  // Comes last so that an OnClick handler sees the settled Down and press state. No member is read
  // afterwards, and the StopRepeat guard captures nothing from the button.
  if (DoClick) Click();
}

void TColor95Button::Click() {
  PlaySoundByName(FSoundClick);
  TGraphicControl::Click();
}

void TColor95Button::RepeatTimerTick() {
  TTimer* Timer = RepeatTimer();
  Timer->SetInterval(100);
  if (FPressState != bstPressed || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    // Stopped before the exception leaves, or a failing handler would raise it again every 100 ms
    // while the button is held.
    Timer->SetEnabled(false);
    throw;
  }
}

// ---- Paint ----

void TColor95Button::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  // A disabled button also loses tracking, so a release that follows does not click. In the
  // designer the disabled state is replaced by up.
  if (!Enabled() && !Designing()) {
    FPressState = bstDisabled;
    FTracking = false;
  } else if (FPressState == bstDisabled) {
    FPressState = bstUp;
  }

  TRect P = Rect(0, 0, Width(), Height());
  const bool Pressed = FPressState == bstPressed || FPressState == bstLatched;
  // bsOwnerDraw without a handler falls back to the bsNew face, but still gets no checkerboard,
  // because that test reads FStyle.
  if (FStyle == bsOwnerDraw && OnOwnerDraw)
    OnOwnerDraw(this, C, P);
  else
    DrawButtonFace(C, Rect(0, 0, Width(), Height()), FStyle == bsOwnerDraw ? bsNew : FStyle, Designing(), Pressed,
                   FHovering, FColor, P);

  // A latched button shows a checkerboard over its content, one pixel short at
  // right and bottom.
  if (FPressState == bstLatched && FStyle != bsOwnerDraw && FOptions.Contains(boDitherPattern)) {
    C->Brush()->SetBitmap(MakeDitherPattern(FColor));
    P.Right -= 1;
    P.Bottom -= 1;
    if (FStyle == bsEllipse)
      C->Ellipse(P.Left + 1, P.Top + 1, P.Right - 1, P.Bottom - 1);
    else
      C->FillRect(P);
    C->Brush()->SetBitmap(nullptr);
  }

  // The hover look: a flat, slightly lighter fill of the whole content.
  if (FHovering && Enabled() && FPressState != bstPressed && FStyle != bsIE4) {
    const bool Lighter = FPressState == bstUp || FPressState == bstLatched;
    // (100, 200, 240) brightens to (124, 224, 255): 24 is added to each component and the last is
    // clamped.
    C->Brush()->SetColor(Lighter ? BrightenColor(FColor, 24) : ColorToRGB(FColor));
    C->Pen()->SetStyle(psClear);
    if (FStyle == bsEllipse)
      C->Ellipse(P.Left + 1, P.Top + 1, P.Right - 1, P.Bottom - 1);
    else
      C->FillRect(P);
    C->Pen()->SetStyle(psSolid);
  }

  // The content is drawn last, since the hover fill would cover it.
  TRect TextBounds;
  FGlyph->DrawContent(C, P, Caption(), FLayout, FMargin, FSpacing, FPressState, FOptions.Contains(boAutoBlackWhiteText),
                      TextBounds);
}
