/*
 * Implements the tree of controls inside a window: placing and aligning them, painting them, and
 * carrying mouse, keyboard and text input to the right one. A parent keeps unowned pointers to its
 * children, and requests that concern the real window (invalidating, presenting, focus, capture)
 * climb from parent to parent until an override at the top answers them. Input enters at
 * MouseInput, KeyInput and TextInputFromWindow and reaches a control as a message through Perform
 * and WndProc or as a direct call. Capture and hover are global to the program, so controls have
 * to be cleared from them when they are removed or destroyed.
 */
#include "vcl/controls/Controls.h"

#include <algorithm>
#include <cctype>

#include "vcl/backend/Backend.h"
#include "vcl/core/Guards.h"

namespace {

// The pointer state of the whole program: the control holding the capture
// and the control last told that the pointer entered it.
TControl* GCaptureControl = nullptr;
// Both globals are plain pointers without ownership. The destructor of TControl and RemoveControl
// clear them, or the next mouse message would go to a control that is gone.
TControl* GMouseControl = nullptr;

TPoint Offset(TPoint P, int DX, int DY) { return TPoint{P.X + DX, P.Y + DY}; }

TRect Moved(TRect R, int DX, int DY) {
  OffsetRect(R, DX, DY);
  return R;
}

// The topmost windowed control above C (C itself when it is a windowed
// control without parent); nullptr for a windowless control without parent.
TWinControl* RootOf(const TControl* C) {
  const TControl* Top = C;
  while (Top->Parent()) Top = Top->Parent();
  return dynamic_cast<TWinControl*>(const_cast<TControl*>(Top));
}

// A control counts as being within itself, so the tests for capture and focus cover both the
// control and its descendants. A null C gives false.
bool IsWithin(const TControl* C, const TControl* Ancestor) {
  for (const TControl* P = C; P; P = P->Parent())
    if (P == Ancestor) return true;
  return false;
}

// Where C's canvas draws: the window frame, C's place in it and the part of
// C that its parents leave visible (C's coordinates).
TBitmap* ControlFrame(const TControl* C, TPoint& Origin, TRect& Clip) {
  TBitmap* Frame = nullptr;
  Origin = TPoint{};
  // A windowed control's WindowFrame already adds its own place to Origin. A windowless one has to
  // ask its parent and add its place by hand.
  if (auto* W = dynamic_cast<TWinControl*>(const_cast<TControl*>(C))) {
    Frame = W->WindowFrame(Origin);
  } else if (C->Parent()) {
    Frame = C->Parent()->WindowFrame(Origin);
    Origin = Offset(Origin, C->Left(), C->Top());
  }
  Clip = C->ClientRect();
  int DX = 0, DY = 0;  // the offset of the current ancestor's client area in C's coordinates
  // Each ancestor's client area is shifted into C's coordinates and cut from the clip. For C at
  // (10, 5) in a parent of 100 by 50, that area becomes (-10, -5) to (90, 45), so a C that is 200
  // wide may draw only its first 90 columns.
  for (const TControl* A = C; A->Parent(); A = A->Parent()) {
    DX -= A->Left();
    DY -= A->Top();
    Clip = IntersectRect(Clip, Moved(A->Parent()->ClientRect(), DX, DY));
  }
  return Frame;
}

void TargetControlCanvas(const TControl* C, TCanvas* Canvas) {
  TPoint Origin;
  TRect Clip;
  TBitmap* Frame = ControlFrame(C, Origin, Clip);
  // Without a frame to draw on the canvas also gets an empty clip, so that Canvas can be called on
  // a control that is in no window.
  Canvas->SetTarget(Frame, Origin, Frame ? Clip : TRect{});
}

}  // namespace

// ---- Identifier maps ----

const TIdentMap& AlignIdents() {
  static const TIdentMap Map = {{alNone, "alNone"}, {alTop, "alTop"},     {alBottom, "alBottom"},
                                {alLeft, "alLeft"}, {alRight, "alRight"}, {alClient, "alClient"}};
  return Map;
}

const TIdentMap& AlignmentIdents() {
  static const TIdentMap Map = {
      {taLeftJustify, "taLeftJustify"}, {taRightJustify, "taRightJustify"}, {taCenter, "taCenter"}};
  return Map;
}

const TIdentMap& BorderStyleIdents() {
  static const TIdentMap Map = {
      {bsNone, "bsNone"},     {bsSingle, "bsSingle"},         {bsSizeable, "bsSizeable"},
      {bsDialog, "bsDialog"}, {bsToolWindow, "bsToolWindow"}, {bsSizeToolWin, "bsSizeToolWin"}};
  return Map;
}

// ---- TControl ----

const TClassInfo& TControl::StaticClassInfo() {
  // The description is built at the first call and fetches its parent class's the same way, so it
  // does not depend on the order in which the program's static objects are initialised.
  static const TClassInfo Info = TClassInfoBuilder<TControl>("TControl", &TComponent::StaticClassInfo())
                                     .Integer("Left", &TControl::Left, &TControl::SetLeft)
                                     .Integer("Top", &TControl::Top, &TControl::SetTop)
                                     .Integer("Width", &TControl::Width, &TControl::SetWidth)
                                     .Integer("Height", &TControl::Height, &TControl::SetHeight)
                                     .Build();
  return Info;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // A change made through the font object itself has to reach the control too, since callers can
  // alter it without going through SetFont.
  FFont->OnChange = TNotifyEvent([this](TObject* Sender) { FontChanged(Sender); });
}

TControl::~TControl() {
  Destroying_();
  if (GCaptureControl == this) ReleaseCapture();
  if (GMouseControl == this) GMouseControl = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

void TControl::Loaded() {
  TComponent::Loaded();
  RequestAlign();
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // A loop in the parent chain would keep every walk up to the root from ending, so the new parent
  // may be neither this control nor one of its descendants. The test comes before the old parent
  // is left, and a refused call changes nothing.
  if (AParent && IsWithin(AParent, this)) throw Exception("Control '" + Name() + "' cannot have itself as parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Leaving early for equal bounds spares repaints and ends the exchange between a control and an
  // aligning parent once the places have settled.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool Sized = AWidth != FWidth || AHeight != FHeight;
  // The area is invalidated before and after the change: the first call uncovers what lay beneath
  // the old place, the second draws the new one.
  if (FParent && FVisible) FParent->InvalidateRect(BoundsRect());
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FParent && FVisible) FParent->InvalidateRect(BoundsRect());
  if (Sized) Resize();
  RequestAlign();
}

// The difference between the full and the client width is kept: with a width of 110 and a client
// width of 104, asking for 200 gives 206.
void TControl::SetClientWidth(int Value) { SetBounds(FLeft, FTop, FWidth - ClientWidth() + Value, FHeight); }

void TControl::SetClientHeight(int Value) { SetBounds(FLeft, FTop, FWidth, FHeight - ClientHeight() + Value); }

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (FParent && FAlign != alNone) FParent->Realign();
}

// The place of the topmost control is added as well, so its Left and Top have to be screen
// coordinates for the result to be one.
TPoint TControl::ClientToScreen(TPoint P) const {
  for (const TControl* C = this; C; C = C->FParent) P = Offset(P, C->FLeft, C->FTop);
  return P;
}

TPoint TControl::ScreenToClient(TPoint P) const {
  for (const TControl* C = this; C; C = C->FParent) P = Offset(P, -C->FLeft, -C->FTop);
  return P;
}

TCustomForm* TControl::GetParentForm() const {
  TWinControl* Root = RootOf(this);
  return Root ? Root->AsForm() : nullptr;
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  if (FVisible && FParent) FParent->InvalidateRect(BoundsRect());
  FVisible = Value;
  // The handlers run after FVisible has changed and can already read the new value.
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  if (FVisible) {
    Invalidate();
  } else {
    // A hidden control must not go on receiving the mouse or the keys, and neither may a
    // descendant of it, so both capture and focus are looked for in the whole branch.
    if (GCaptureControl && IsWithin(GCaptureControl, this)) ReleaseCapture();
    if (TWinControl* Root = RootOf(this); Root && Root != this) {
      TWinControl* Focused = Root->FocusedControl();
      if (Focused && IsWithin(Focused, this)) Root->FocusControl(nullptr);
    }
  }
  RequestAlign();
}

bool TControl::Showing() const {
  for (const TControl* C = this; C; C = C->FParent)
    if (!C->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // The capture stays with a control that takes the pointer even while disabled; ControlAtPos
  // makes the same exception.
  if (!FEnabled && !TakesPointerWhenDisabled() && GCaptureControl && IsWithin(GCaptureControl, this)) ReleaseCapture();
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // A colour of its own ends following the parent. The handler of CM_PARENTCOLORCHANGED also comes
  // through here and therefore sets the flag again afterwards.
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  // Without a parent only the flag is stored; InsertControl sends the same message later, and the
  // colour is taken then.
  if (FParent && Value) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(const TFont* Value) {
  // Assign may or may not report a change through OnChange. The flag shows whether FontChanged has
  // already run, and if not it is called by hand, so that FParentFont is cleared and
  // CM_FONTCHANGED sent in either case.
  FFontNotified = false;
  FFont->Assign(Value);
  if (!FFontNotified) FontChanged(FFont.get());
}

void TControl::FontChanged(TObject*) {
  FFontNotified = true;
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (FParent && Value) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetText(const std::string& Value) {
  if (Value == *FText) return;
  AssignText(MakeSharedText(Value));
}

void TControl::AssignText(TSharedText Value) {
  // A null text is taken as the empty one, which keeps FText safe to dereference in the
  // comparisons here and in SetText.
  if (!Value) Value = EmptySharedText();
  if (Value == FText) return;
  const bool Same = *Value == *FText;
  // An equal text shared from elsewhere takes the place of this one, so
  // that only one of the two stays.
  FText = std::move(Value);
  if (!Same) Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  // Cleared even when the value stays the same: setting the hint explicitly ends following the
  // parent. Callers that only pass on a parent's value set the flag back to true.
  FParentShowHint = false;
  if (Value == FShowHint) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
  // Children that follow this control's hint setting take the new value.
  if (auto* W = dynamic_cast<TWinControl*>(this))
    for (int I = 0; I < W->ControlCount(); ++I)
      if (TControl* C = W->Controls(I); C->FParentShowHint) {
        // The call clears the child's flag and carries the value on to the child's own followers;
        // the next line restores the flag, or the child would follow only once.
        C->SetShowHint(Value);
        C->FParentShowHint = true;
      }
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == FParentShowHint) return;
  FParentShowHint = Value;
  if (Value && FParent) {
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
  }
}

bool TControl::IsHintShown() const {
  const TControl* C = this;
  while (C->FParentShowHint && C->FParent) C = C->FParent;
  // The setting comes from the nearest control, starting with this one, that does not follow its
  // parent, or from the topmost one if they all follow.
  return C->FShowHint;
}

void TControl::Changed() { Invalidate(); }

// With a parent the request is made in the parent's coordinates. Only a windowed control can do
// without one, and a windowless control outside any parent has nothing to redraw.
void TControl::Invalidate() {
  if (FParent) {
    if (FVisible) FParent->InvalidateRect(BoundsRect());
  } else if (auto* W = dynamic_cast<TWinControl*>(this)) {
    W->InvalidateRect(ClientRect());
  }
}

void TControl::Update() {
  if (TWinControl* Root = RootOf(this)) Root->UpdateWindow();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// The message is handled before the call returns, without a queue. Result starts at 0, which the
// callers here read as "not handled".
std::intptr_t TControl::Perform(std::uint32_t Msg, std::intptr_t WParam, std::intptr_t LParam) {
  TMessage Message{Msg, WParam, LParam, 0};
  WndProc(Message);
  return Message.Result;
}

void TControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      WMMouse(Message);
      break;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        // The sender may give the colour itself: a WParam other than 0 means that LParam holds it.
        // The broadcasts in this unit send 0 and so have the parent's colour read.
        SetColor(Message.WParam != 0 ? static_cast<TColor>(Message.LParam) : FParent->Color());
        FParentColor = true;
      }
      break;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        SetFont(FParent->Font());
        FParentFont = true;
      }
      break;
    default:
      break;
  }
}

void TControl::WMMouse(TMessage& Message) {
  const TPoint P = LParamToPoint(Message.LParam);
  const TShiftState Shift = WParamToShift(Message.WParam);
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(Shift, P.X, P.Y);
      break;
    case WM_LBUTTONDOWN:
      // The capture is taken before MouseDown, so that the release comes here even if the pointer
      // has left the control by then. FClicked remembers that the press began on this control.
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) FClicked = true;
      MouseDown(mbLeft, Shift, P.X, P.Y);
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click: no click follows its release.
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) DblClick();
      MouseDown(mbLeft, Shift + ssDouble, P.X, P.Y);
      break;
    case WM_LBUTTONUP:
      // On release the capture goes first, then Click, then MouseUp, so a click handler can open
      // something that needs the mouse. MouseUp still runs on this object, so a click handler must
      // not destroy the control directly.
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      if (FClicked) {
        FClicked = false;
        // Dragging off the control before releasing cancels the click; the flag is cleared all the
        // same.
        if (ClientRect().Contains(P)) Click();
      }
      MouseUp(mbLeft, Shift, P.X, P.Y);
      break;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, Shift, P.X, P.Y);
      break;
    case WM_RBUTTONDBLCLK:
      MouseDown(mbRight, Shift + ssDouble, P.X, P.Y);
      break;
    case WM_RBUTTONUP:
      // The form shows the PopupMenu once the release has been handled.
      MouseUp(mbRight, Shift, P.X, P.Y);
      break;
    case WM_MBUTTONDOWN:
      MouseDown(mbMiddle, Shift, P.X, P.Y);
      break;
    case WM_MBUTTONDBLCLK:
      MouseDown(mbMiddle, Shift + ssDouble, P.X, P.Y);
      break;
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, Shift, P.X, P.Y);
      break;
    default:
      break;
  }
}

bool TControl::MouseCapture() const { return GCaptureControl == this; }

void TControl::SetMouseCapture(bool Value) {
  if (Value) {
    if (GCaptureControl == this) return;
    // The capture passes straight from one control to the next: the former holder gets no message,
    // and the window is told only that it is captured.
    GCaptureControl = this;
    if (TWinControl* Root = RootOf(this)) Root->WindowCaptureChanged(true);
  } else if (GCaptureControl == this) {
    ReleaseCapture();
  }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// ---- Common published properties ----

namespace {
// A property built for TControl, handed to the class descriptions of controls.
template <class F>
TPropInfo ControlProp(F Describe) {
  // The builder serves as a mould: an unnamed class description gets one property, whose record is
  // copied out. Describe has to add a property, since front on an empty list is undefined.
  TClassInfoBuilder<TControl> B("", nullptr);
  Describe(B);
  return B.Build().OwnProperties.front();
}
}  // namespace

TPropInfo PropAlign() {
  return ControlProp([](auto& B) { B.Enum("Align", &TControl::Align, &TControl::SetAlign, AlignIdents(), alNone); });
}

TPropInfo PropCaption() {
  return ControlProp([](auto& B) { B.String("Caption", &TControl::Caption, &TControl::SetCaption, ""); });
}

TPropInfo PropColor() {
  return ControlProp([](auto& B) {
    // The colour is stored only when it is the control's own. Storing an inherited one would turn
    // it into an explicit setting on reading and cut the tie to the parent.
    B.Color("Color", &TControl::Color, &TControl::SetColor).Stored([](const TControl& C) { return !C.ParentColor(); });
  });
}

TPropInfo PropEnabled() {
  return ControlProp([](auto& B) { B.Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled, true); });
}

TPropInfo PropFont() {
  return ControlProp([](auto& B) {
    B.Object("Font", [](TControl& C) { return C.Font(); }).Stored([](const TControl& C) { return !C.ParentFont(); });
  });
}

TPropInfo PropHint() {
  return ControlProp([](auto& B) { B.String("Hint", &TControl::Hint, &TControl::SetHint, ""); });
}

TPropInfo PropParentColor() {
  return ControlProp(
      [](auto& B) { B.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true); });
}

TPropInfo PropParentFont() {
  return ControlProp([](auto& B) { B.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true); });
}

TPropInfo PropParentShowHint() {
  return ControlProp(
      [](auto& B) { B.Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true); });
}

TPropInfo PropShowHint() {
  return ControlProp([](auto& B) {
    B.Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored([](const TControl& C) {
      return !C.ParentShowHint();
    });
  });
}

TPropInfo PropVisible() {
  return ControlProp([](auto& B) { B.Boolean("Visible", &TControl::Visible, &TControl::SetVisible, true); });
}

TPropInfo PropOnClick() {
  return ControlProp([](auto& B) { B.Event("OnClick", &TControl::OnClick); });
}

TPropInfo PropOnDblClick() {
  return ControlProp([](auto& B) { B.Event("OnDblClick", &TControl::OnDblClick); });
}

TPropInfo PropOnMouseDown() {
  return ControlProp([](auto& B) { B.Event("OnMouseDown", &TControl::OnMouseDown); });
}

TPropInfo PropOnMouseMove() {
  return ControlProp([](auto& B) { B.Event("OnMouseMove", &TControl::OnMouseMove); });
}

TPropInfo PropOnMouseUp() {
  return ControlProp([](auto& B) { B.Event("OnMouseUp", &TControl::OnMouseUp); });
}

// ---- TGraphicControl ----

const TClassInfo& TGraphicControl::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo()).Build();
  return Info;
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {
  // Drawing outside a paint pass (a control repainting itself at once) must
  // reach the screen too.
  FCanvas->OnChange = TNotifyEvent([this](TObject*) {
    // During a paint pass the frame is not presented from here, because the pass that called
    // PaintTo is still composing it.
    if (!FInPaint && FParent && Showing()) FParent->PresentRect(BoundsRect());
  });
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::TargetCanvas() { TargetControlCanvas(this, FCanvas.get()); }

TCanvas* TGraphicControl::Canvas() {
  // The target is worked out afresh at each call, since the control may have moved or been hidden
  // in part. Within a paint pass it has to stay as PaintTo set it, with the clip of that pass.
  if (!FInPaint) TargetCanvas();
  return FCanvas.get();
}

void TGraphicControl::PaintTo(TBitmap* Frame, TPoint Origin, const TRect& Clip) {
  FCanvas->SetTarget(Frame, Origin, Clip);
  TTemporaryChange Guard(FInPaint, true);
  Paint();
}

// ---- TWinControl ----

const TClassInfo& TWinControl::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TWinControl>("TWinControl", &TControl::StaticClassInfo()).Build();
  return Info;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  Destroying_();
  // The focus leaves without the exit handlers: the control is half gone.
  if (TWinControl* Root = RootOf(this); Root && Root != this) {
    TWinControl* Focused = Root->FocusedControl();
    if (Focused && IsWithin(Focused, this)) Root->FocusControl(nullptr);
  }
  // The children belong to their owners; they only lose their place here.
  while (!FControls.empty()) RemoveControl(FControls.back());
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  // A control has one parent at a time, so the old one lets go first, with its capture, focus and
  // tab order put right. Inserting a control again where it already is does nothing.
  if (AControl->FParent) AControl->FParent->RemoveControl(AControl);
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.push_back(W);
    // While a layout is read, the tab orders stored with the controls that
    // came before must not be renumbered: Loaded sorts by them. A control
    // that stores none keeps its place of creation.
    if (!Loading() && !W->Loading())
      UpdateTabOrders();
    else if (W->FTabOrder < 0)
      W->FTabOrder = static_cast<int>(FTabList.size()) - 1;
  }
  // FParent is set by now, which the handlers of both messages require. They take over the colour
  // and font only if the control's flags say that it follows its parent.
  AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (AControl->FParentShowHint) {
    AControl->SetShowHint(FShowHint);
    AControl->FParentShowHint = true;
  }
  AControl->RequestAlign();
  AControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto It = std::find(FControls.begin(), FControls.end(), AControl);
  if (It == FControls.end()) return;
  if (AControl->FVisible) InvalidateRect(AControl->BoundsRect());
  // Capture, hover and focus may sit deep inside the branch being removed, so each is tested
  // against the whole branch, and this happens while the control is still linked to its window.
  if (GCaptureControl && IsWithin(GCaptureControl, AControl)) ReleaseCapture();
  if (GMouseControl && IsWithin(GMouseControl, AControl)) GMouseControl = nullptr;
  if (TWinControl* Root = RootOf(this)) {
    TWinControl* Focused = Root->FocusedControl();
    if (Focused && IsWithin(Focused, AControl)) Root->FocusControl(nullptr);
  }
  FControls.erase(It);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), W), FTabList.end());
    UpdateTabOrders();
    W->FTabOrder = -1;
  }
  AControl->FParent = nullptr;
  // The space of an aligned control falls to its siblings. One with alNone took none from them, so
  // nothing has to move.
  if (AControl->FAlign != alNone) Realign();
}

void TWinControl::Broadcast(TMessage& Message) {
  // A copy: a handler may add or remove controls.
  const std::vector<TControl*> Children = FControls;
  for (TControl* C : Children) {
    C->WndProc(Message);
    // The first control that sets a result ends the round, so of two siblings with the same
    // accelerator only the earlier one answers.
    if (Message.Result != 0) return;
  }
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled) const {
  auto Hit = [&](TControl* C) {
    return C->Visible() && (C->Enabled() || C->TakesPointerWhenDisabled() || AllowDisabled) &&
           C->BoundsRect().Contains(P);
  };
  // Both passes run backwards through the creation order and try windowed controls first, the
  // reverse of the order in PaintTo, so the hit is the control seen on top at P.
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
    if (dynamic_cast<TWinControl*>(*It) && Hit(*It)) return *It;
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
    if (!dynamic_cast<TWinControl*>(*It) && Hit(*It)) return *It;
  return nullptr;
}

void TWinControl::Realign() {
  // SetBounds on a child asks its parent to align again, which would come back here from inside
  // the loops below. FRealigning stops that.
  if (FRealigning || Loading() || Destroying()) return;
  TTemporaryChange Guard(FRealigning, true);
  // R is the space still free, and each aligned control cuts its strip from it. In 200 by 100, a
  // top strip of 20, a bottom one of 10 and a left one of 50 leave (50, 20) with 150 by 70 for
  // alClient.
  TRect R = ClientRect();
  auto Collect = [&](TAlign A) {
    std::vector<TControl*> List;
    for (TControl* C : FControls)
      if (C->FAlign == A && C->FVisible) List.push_back(C);
    // Controls of one alignment stack in the order of their place, as the
    // user arranged them; ties keep creation order.
    std::stable_sort(List.begin(), List.end(), [A](TControl* X, TControl* Y) {
      switch (A) {
        case alTop:
          return X->Top() < Y->Top();
        // For the bottom and right sides the far edges are compared in falling order, so the
        // control nearest the border is placed first and keeps that place.
        case alBottom:
          return X->Top() + X->Height() > Y->Top() + Y->Height();
        case alLeft:
          return X->Left() < Y->Left();
        case alRight:
          return X->Left() + X->Width() > Y->Left() + Y->Width();
        default:
          return false;
      }
    });
    return List;
  };
  for (TControl* C : Collect(alTop)) {
    C->SetBounds(R.Left, R.Top, std::max(0, R.Width()), C->Height());
    R.Top += C->Height();
  }
  for (TControl* C : Collect(alBottom)) {
    R.Bottom -= C->Height();
    C->SetBounds(R.Left, R.Bottom, std::max(0, R.Width()), C->Height());
  }
  for (TControl* C : Collect(alLeft)) {
    C->SetBounds(R.Left, R.Top, C->Width(), std::max(0, R.Height()));
    R.Left += C->Width();
  }
  for (TControl* C : Collect(alRight)) {
    R.Right -= C->Width();
    C->SetBounds(R.Right, R.Top, C->Width(), std::max(0, R.Height()));
  }
  // Nothing is cut from R here: several alClient controls all get the same rectangle and lie on
  // top of one another.
  for (TControl* C : Collect(alClient)) C->SetBounds(R.Left, R.Top, std::max(0, R.Width()), std::max(0, R.Height()));
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The sizes are compared before the inherited call overwrites them. A mere move leaves the
  // children alone, since their places are relative to this control.
  const bool Sized = AWidth != FWidth || AHeight != FHeight;
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Sized) Realign();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Tab orders read from a layout arrive before all siblings exist: sort once
  // everything is there.
  std::stable_sort(FTabList.begin(), FTabList.end(),
                   [](TWinControl* A, TWinControl* B) { return A->FTabOrder < B->FTabOrder; });
  UpdateTabOrders();
  Realign();
}

void TWinControl::UpdateTabOrders() {
  // After this each FTabOrder equals the control's index in FTabList, without gaps or duplicates.
  for (std::size_t I = 0; I < FTabList.size(); ++I) FTabList[I]->FTabOrder = static_cast<int>(I);
}

void TWinControl::SetTabOrder(int Value) {
  if (!FParent) {
    FTabOrder = Value;
    return;
  }
  if (Loading()) {
    FTabOrder = Value;  // sorted when the parent has been read
    return;
  }
  auto& List = FParent->FTabList;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
  const int Count = static_cast<int>(List.size());
  // The position counts after the control has been taken out. With A, B, C in the list, giving A
  // the value 9 leaves two others, so it is clamped to 2 and the order becomes B, C, A.
  const int Index = std::clamp(Value, 0, Count);
  List.insert(List.begin() + Index, this);
  FParent->UpdateTabOrders();
}

bool TWinControl::Focused() const {
  TWinControl* Root = RootOf(this);
  return Root && Root->FocusedControl() == this;
}

// One hidden or disabled ancestor is enough to rule the control out.
bool TWinControl::CanFocus() const {
  for (const TControl* C = this; C; C = C->Parent())
    if (!C->Visible() || !C->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (TWinControl* Root = RootOf(this)) Root->FocusControl(this);
}

void TWinControl::SelectNext(bool Forward) {
  std::vector<TWinControl*> Order;
  // Collects the whole tree depth first, a container before its contents, following the tab order
  // at each level. The lambda gets itself as an argument because it cannot name itself.
  auto Walk = [&](auto& Self, const TWinControl* W) -> void {
    for (TWinControl* C : W->FTabList) {
      Order.push_back(C);
      Self(Self, C);
    }
  };
  Walk(Walk, this);
  std::vector<TWinControl*> Stops;
  for (TWinControl* C : Order)
    if (C->FTabStop && C->CanFocus()) Stops.push_back(C);
  if (Stops.empty()) return;
  TWinControl* Current = FocusedControl();
  auto It = std::find(Stops.begin(), Stops.end(), Current);
  std::size_t Next;
  if (It == Stops.end())
    Next = Forward ? 0 : Stops.size() - 1;
  else {
    const std::size_t I = static_cast<std::size_t>(It - Stops.begin());
    // The ends join up. Going back from stop 0 of 3 gives (0 + 3 - 1) % 3 = 2; adding the size
    // first keeps the unsigned value from dropping below zero.
    Next = Forward ? (I + 1) % Stops.size() : (I + Stops.size() - 1) % Stops.size();
  }
  Stops[Next]->SetFocus();
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::TextInput(const std::string&) {}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      // Handlers get this copy by reference and may set it to 0 to swallow the key. That is the
      // one thing that makes the result 1, which KeyInput reads as handled.
      std::uint16_t Key = static_cast<std::uint16_t>(Message.WParam);
      const TShiftState Shift = WParamToShift(Message.LParam);
      if (Message.Msg == WM_KEYDOWN)
        KeyDown(Key, Shift);
      else
        KeyUp(Key, Shift);
      Message.Result = Key == 0 ? 1 : 0;
      return;
    }
    case CM_DIALOGCHAR:
      Broadcast(Message);
      return;
    case CM_COLORCHANGED:
      // This control repaints first, then its children are told. A child that follows takes the
      // colour through SetColor, which sends CM_COLORCHANGED in turn, so the change works its way
      // down the tree.
      TControl::WndProc(Message);
      for (TControl* C : std::vector<TControl*>(FControls)) C->Perform(CM_PARENTCOLORCHANGED, 0, 0);
      return;
    case CM_FONTCHANGED:
      TControl::WndProc(Message);
      for (TControl* C : std::vector<TControl*>(FControls)) C->Perform(CM_PARENTFONTCHANGED, 0, 0);
      return;
    default:
      TControl::WndProc(Message);
  }
}

// ---- The window beneath: passed up to the form ----

void TWinControl::InvalidateRect(const TRect& R) {
  // R is in this control's coordinates and is handed on in the parent's, cut to the control's
  // bounds. At (10, 5) with 50 by 20, the area (40, 0) to (60, 10) becomes (50, 5) to (60, 15). A
  // hidden control ends the climb.
  if (!FParent || !FVisible) return;
  const TRect Q = IntersectRect(Moved(R, FLeft, FTop), BoundsRect());
  if (!Q.IsEmpty()) FParent->InvalidateRect(Q);
}

void TWinControl::PresentRect(const TRect& R) {
  if (!FParent || !FVisible) return;
  const TRect Q = IntersectRect(Moved(R, FLeft, FTop), BoundsRect());
  if (!Q.IsEmpty()) FParent->PresentRect(Q);
}

void TWinControl::UpdateWindow() {
  if (FParent) FParent->UpdateWindow();
}

TBitmap* TWinControl::WindowFrame(TPoint& Origin) {
  if (!FParent) {
    Origin = TPoint{};
    return nullptr;
  }
  // Each level adds its own place on the way back down, so Origin ends as this control's corner
  // within the frame. A branch without a window yields nullptr.
  TBitmap* Frame = FParent->WindowFrame(Origin);
  Origin = Offset(Origin, FLeft, FTop);
  return Frame;
}

void TWinControl::WindowCaptureChanged(bool Captured) {
  if (FParent) FParent->WindowCaptureChanged(Captured);
}

// The focus is known only to the top of the tree. A topmost control that does not override this
// reports none.
TWinControl* TWinControl::FocusedControl() { return FParent ? FParent->FocusedControl() : nullptr; }

void TWinControl::FocusControl(TWinControl* Control) {
  if (FParent) FParent->FocusControl(Control);
}

// ---- Painting ----

void TWinControl::PaintTo(TBitmap* Frame, TPoint Origin, const TRect& Clip) {
  if (Clip.IsEmpty()) return;
  // A clip wholly inside an opaque child that nothing painted after it
  // reaches (a list scrolled, an edit typed in) is that child's alone: what
  // lies under it would only be painted over.
  if (TWinControl* Cover = OpaqueCover(Clip)) {
    TRect R = Clip;
    OffsetRect(R, -Cover->Left(), -Cover->Top());
    Cover->PaintTo(Frame, Offset(Origin, Cover->Left(), Cover->Top()), R);
    return;
  }
  {
    // The block ends the temporary canvas before the children paint on the same frame.
    TCanvas Canvas;
    Canvas.SetTarget(Frame, Origin, Clip);
    PaintWindow(&Canvas);
  }
  // Windowless children first, in creation order (later over earlier), then
  // the windowed ones above them all.
  for (int Pass = 0; Pass < 2; ++Pass)
    for (TControl* C : std::vector<TControl*>(FControls)) {
      auto* W = dynamic_cast<TWinControl*>(C);
      if ((W != nullptr) != (Pass == 1) || !C->Visible()) continue;
      // The part of the clip that falls on the child is moved into its coordinates: for a child at
      // (10, 5), (0, 0) to (30, 30) becomes (0, 0) to (20, 25), with the origin shifted by (10,
      // 5). A child outside the clip is not painted at all.
      TRect R = IntersectRect(Clip, C->BoundsRect());
      if (R.IsEmpty()) continue;
      OffsetRect(R, -C->Left(), -C->Top());
      const TPoint At = Offset(Origin, C->Left(), C->Top());
      // The cast below is unchecked, so a visible child that is not windowed has to derive from
      // TGraphicControl and not straight from TControl.
      if (W)
        W->PaintTo(Frame, At, R);
      else
        static_cast<TGraphicControl*>(C)->PaintTo(Frame, At, R);
    }
}

TWinControl* TWinControl::OpaqueCover(const TRect& Clip) const {
  // The last control in the paint order (windowless ones, then windowed
  // ones, each in creation order) that the clip reaches.
  const TControl* Last = nullptr;
  for (int Pass = 0; Pass < 2; ++Pass)
    for (const TControl* C : FControls)
      if ((dynamic_cast<const TWinControl*>(C) != nullptr) == (Pass == 1) && C->Visible() &&
          !IntersectRect(Clip, C->BoundsRect()).IsEmpty())
        Last = C;
  auto* W = dynamic_cast<const TWinControl*>(Last);
  // Only the last control reached counts, since an earlier opaque one would still be painted over
  // in part. It has to contain the clip completely, or the uncovered rest would stay unpainted.
  if (!W || !W->ControlStyle().Contains(csOpaque) || IntersectRect(Clip, W->BoundsRect()) != Clip) return nullptr;
  return const_cast<TWinControl*>(W);
}

// ---- Input from the window ----

TControl* TWinControl::FindTarget(TPoint P, TPoint& Local, bool AllowDisabled) {
  // Descends one level at a time, turning the point into each child's coordinates, until no child
  // is hit. Local therefore belongs to the control returned, which is this one if nothing lies
  // under P.
  TControl* C = ControlAtPos(P, AllowDisabled);
  if (!C) {
    Local = P;
    return this;
  }
  const TPoint Q = Offset(P, -C->Left(), -C->Top());
  if (auto* W = dynamic_cast<TWinControl*>(C)) return W->FindTarget(Q, Local, AllowDisabled);
  Local = Q;
  return C;
}

namespace {
// Tells the controls that the pointer entered or left them. While a control
// holds the capture only it hears of the pointer coming and going.
void SetMouseControl(TControl* Under) {
  if (GMouseControl == Under) return;
  TControl* Capture = GCaptureControl;
  TControl* Old = GMouseControl;
  // The new value is stored before any handler runs. If the leave handler destroys the control now
  // under the pointer, its destructor clears GMouseControl, and the comparison below keeps the
  // enter message from being sent to it.
  GMouseControl = Under;
  if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE, 0, 0);
  if (Under && GMouseControl == Under && (!Capture || Under == Capture)) Under->Perform(CM_MOUSEENTER, 0, 0);
}
}  // namespace

void TWinControl::MouseInput(std::uint32_t Msg, TPoint P, TShiftState Shift) {
  TPoint Local;
  // The search for hover counts disabled controls, while the one for the message target further
  // down passes over them. A disabled control thus hears the pointer come and go, but a press on
  // it reaches what lies beneath.
  TControl* Under = ClientRect().Contains(P) ? FindTarget(P, Local, true) : nullptr;
  SetMouseControl(Under);

  TControl* Target;
  if (GCaptureControl) {
    Target = GCaptureControl;
    // The holder of the capture may be anywhere in the tree, or in another window, so the point
    // goes through screen coordinates. It may well lie outside the holder.
    Local = Target->ScreenToClient(ClientToScreen(P));
  } else {
    Target = FindTarget(P, Local, false);
  }
  if (!Target->ControlStyle().Contains(csDoubleClicks)) {
    // A control without csDoubleClicks sees the second press as an ordinary one, so that quick
    // clicking on it counts each time.
    if (Msg == WM_LBUTTONDBLCLK) Msg = WM_LBUTTONDOWN;
    if (Msg == WM_RBUTTONDBLCLK) Msg = WM_RBUTTONDOWN;
    if (Msg == WM_MBUTTONDBLCLK) Msg = WM_MBUTTONDOWN;
  }
  Target->Perform(Msg, ShiftToWParam(Shift), PointToLParam(Local));
}

void TWinControl::MouseExit() {
  // While a control holds the capture, leaving the window says nothing about where the pointer
  // counts; the next MouseInput sorts it out.
  if (!GCaptureControl) SetMouseControl(nullptr);
}

void TWinControl::KeyInput(bool Down, std::uint16_t Key, TShiftState Shift) {
  TWinControl* Target = FocusedControl();
  if (!Target) Target = this;
  // A key goes through stages, each reached only if the one before left it: the focused control,
  // the window's CM_DIALOGKEY, Tab, and last the accelerators. A release stops after the first
  // stage.
  const bool Handled =
      Target->Perform(Down ? WM_KEYDOWN : WM_KEYUP, static_cast<std::intptr_t>(Key), ShiftToWParam(Shift)) != 0;
  if (!Down || Handled) return;
  // The window's own keys (a dialog's Enter and Escape) come first.
  if (Perform(CM_DIALOGKEY, static_cast<std::intptr_t>(Key), ShiftToWParam(Shift)) != 0) return;
  if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
    SelectNext(!Shift.Contains(ssShift));
    return;
  }
  // Alt with a letter or digit is an accelerator, whoever has the focus.
  const bool Alnum = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z');
  // Key codes of letters are upper case, so 'F' is sent as 'f', the form that typed text usually
  // has too.
  if (Alnum && Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl))
    DialogChar(static_cast<char>(std::tolower(static_cast<unsigned char>(Key))));
}

void TWinControl::TextInputFromWindow(const std::string& Text) {
  TWinControl* Target = FocusedControl();
  if (!Target) Target = this;
  // Only a single printable ASCII character passes through KeyPress, which takes one char. Longer
  // text, including any character of several UTF-8 bytes, goes straight to TextInput.
  if (Text.size() == 1 && static_cast<unsigned char>(Text[0]) >= 0x20 && static_cast<unsigned char>(Text[0]) < 0x7F) {
    char C = Text[0];
    // The handler may replace the character, and what it leaves in C is what gets typed; 0 drops
    // it.
    Target->KeyPress(C);
    if (C == 0) return;
    // A control that takes no text, such as a button, lets the bare letter work as an accelerator
    // without Alt.
    if (!Target->WantsChars()) {
      DialogChar(C);
      return;
    }
    Target->TextInput(std::string(1, C));
    return;
  }
  Target->TextInput(Text);
}

bool TWinControl::DialogChar(char C) {
  TMessage Message{CM_DIALOGCHAR, static_cast<std::intptr_t>(static_cast<unsigned char>(C)), 0, 0};
  Broadcast(Message);
  return Message.Result != 0;
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
  // Outside a paint pass the target is looked up at each call; inside one the clip set by
  // PaintWindow has to stay in force.
  if (!FInPaint) TargetControlCanvas(this, FCanvas.get());
  return FCanvas.get();
}

void TCustomControl::PaintWindow(TCanvas* Canvas) {
  // Paint draws through the control's own canvas, so that one takes over the target, origin and
  // clip of the canvas handed in.
  FCanvas->SetTarget(Canvas->Target(), Canvas->Origin(), Canvas->ClipRect());
  TTemporaryChange Guard(FInPaint, true);
  Paint();
}

// ---- Free functions ----

bool IsAccel(std::uint16_t Key, const std::string& Text) {
  const char Hot = GetHotkey(Text);
  // The limit to 0xFF keeps the value within what std::tolower accepts. Both sides are lowered, so
  // a hotkey 's' matches the key code 'S' as well as the typed 's'.
  if (Key == 0 || Key > 0xFF || Hot == 0) return false;
  return std::tolower(static_cast<unsigned char>(Hot)) == std::tolower(static_cast<int>(Key));
}

TPoint GetCursorPos() { return Backend() ? Backend()->CursorPos() : TPoint{}; }

void ReleaseCapture() {
  TControl* Old = GCaptureControl;
  // Cleared before the window is told, so that code called from there finds no holder and a nested
  // call does not release the same control twice.
  GCaptureControl = nullptr;
  if (Old) {
    if (TWinControl* Root = RootOf(Old)) Root->WindowCaptureChanged(false);
  } else if (Backend()) {
    // No control holds the capture, yet a window may have taken it directly, so the backend is
    // asked to let go.
    Backend()->SetCapture(0);
  }
}

TControl* GetCaptureControl() { return GCaptureControl; }

TControl* GetMouseControl() { return GMouseControl; }
