#include "vcl/forms/Forms.h"

#include <algorithm>
#include <cstdlib>

#include "vcl/core/Guards.h"
#include "vcl/core/Streaming.h"
#include "vcl/forms/Menus.h"

namespace {

// The platform's double-click rule: a second press of the same button within
// this time and distance of the first.
constexpr std::uint64_t DoubleClickTime = 500;
constexpr int DoubleClickDistance = 4;

}  // namespace

const TIdentMap& FormStyleIdents() {
  static const TIdentMap Map = {{fsNormal, "fsNormal"}, {fsStayOnTop, "fsStayOnTop"}};
  return Map;
}

const TIdentMap& PositionIdents() {
  static const TIdentMap Map = {
      {poDesigned, "poDesigned"}, {poScreenCenter, "poScreenCenter"}, {poOwnerFormCenter, "poOwnerFormCenter"}};
  return Map;
}

// ---- TCustomForm ----

const TClassInfo& TCustomForm::StaticClassInfo() {
  // A form stores its client size; Width and Height follow from it.
  static const TClassInfo Info =
      TClassInfoBuilder<TCustomForm>("TCustomForm", &TWinControl::StaticClassInfo())
          .Integer("Width", &TControl::Width, &TControl::SetWidth)
          .Stored([](const TCustomForm&) { return false; })
          .Integer("Height", &TControl::Height, &TControl::SetHeight)
          .Stored([](const TCustomForm&) { return false; })
          .Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, BorderStyleIdents(), bsSizeable)
          .Add(PropCaption())
          .Integer("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
          .Integer("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
          .Color("Color", &TControl::Color, &TControl::SetColor, clBtnFace)
          .Add(PropFont())
          .Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, FormStyleIdents(), fsNormal)
          .Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, false)
          .Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition, PositionIdents(), poDesigned)
          .Boolean("Visible", &TControl::Visible, &TCustomForm::SetVisible, false)
          .Event("OnActivate", &TCustomForm::OnActivate)
          .Event("OnClose", &TCustomForm::OnClose)
          .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
          .Event("OnCreate", &TCustomForm::OnCreate)
          .Event("OnDeactivate", &TCustomForm::OnDeactivate)
          .Event("OnDestroy", &TCustomForm::OnDestroy)
          .Event("OnHide", &TCustomForm::OnHide)
          .Event("OnShow", &TCustomForm::OnShow)
          .Add(PropOnClick())
          .Add(PropOnDblClick())
          .Add(PropOnMouseDown())
          .Add(PropOnMouseMove())
          .Add(PropOnMouseUp())
          .Build();
  return Info;
}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  FWidth = 320;
  FHeight = 240;
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // The frame takes its size when first painted (SizedFrame): a layout sets
  // the client size in steps, and a form that is never shown needs none.
  FInvalid = ClientRect();
  if (Application) Application->AddForm(this);
}

TCustomForm::~TCustomForm() {
  Destroying_();
  // The controls go first, while the form is whole.
  DestroyComponents();
  if (GetCaptureControl() == this) ReleaseCapture();
  DestroyWindowNow();
  if (Application) Application->RemoveForm(this);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (FWindow && Backend()) Backend()->SetWindowFlags(FWindow, WindowFlags());
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  if (FWindow && Backend()) Backend()->SetWindowFlags(FWindow, WindowFlags());
}

void TCustomForm::SetWindowKind(TWindowKind Value) {
  if (Value == FWindowKind) return;
  FWindowKind = Value;
  if (FWindow && Backend()) Backend()->SetWindowFlags(FWindow, WindowFlags());
}

TWindowFlags TCustomForm::WindowFlags() const {
  TWindowFlags Flags;
  if (FBorderStyle == bsNone) Flags.Include(wfBorderless);
  if (FFormStyle == fsStayOnTop) Flags.Include(wfStayOnTop);
  // A window above a stay-on-top owner must be on top itself: the desktop
  // stacks every on-top window above every other.
  for (const TCustomForm* O = FOwnerForm; O; O = O->FOwnerForm)
    if (O->FFormStyle == fsStayOnTop) Flags.Include(wfStayOnTop);
  if (FWindowKind == wkTooltip) Flags = Flags + wfTooltip + wfBorderless + wfStayOnTop;
  if (FWindowKind == wkPopup) Flags = Flags + wfPopup + wfBorderless + wfStayOnTop;
  // The program has one taskbar entry: the main form's, titled with the
  // application's title.
  if (!Application || Application->MainForm() != this) Flags.Include(wfSkipTaskbar);
  if (FModal) Flags.Include(wfModal);
  if (!FWindowEnabled) Flags.Include(wfDisabled);
  return Flags;
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
  if (Value == FActiveControl) return;
  if (Value && (Value == this || Value->GetParentForm() != this)) return;
  TWinControl* Old = FActiveControl;
  FActiveControl = Value;
  if (Old && !Old->Destroying()) {
    Old->DoExit();
    if (Old->OnExit) Old->OnExit(Old);
    Old->Invalidate();
  }
  if (Value && FActiveControl == Value && !Value->Destroying()) {
    Value->DoEnter();
    if (Value->OnEnter) Value->OnEnter(Value);
    Value->Invalidate();
  }
}

void TCustomForm::SelectFirst() {
  if (!FActiveControl) SelectNext(true);
}

void TCustomForm::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (Value && OnActivate) OnActivate(this);
  if (!Value && OnDeactivate) OnDeactivate(this);
}

// ---- Showing and closing ----

void TCustomForm::SetVisible(bool Value) {
  if (Loading()) {
    FVisible = Value;  // shown once the layout is read
    return;
  }
  if (Value) CreationNeeded();  // a form stored as visible is shown by it
  if (Value == FVisible) return;
  if (Value) {
    FOwnerForm = ChooseOwnerForm();
    CreateWindowNow();
    // The place the form is given, kept where it can be seen; its OnShow
    // handler has the last word.
    PlaceForShow();
    KeepInWorkArea();
    DoShow();
    FVisible = true;
    // The whole frame is painted, then presented once the window is on the
    // screen.
    InvalidateRect(ClientRect());
    PaintInvalid();
    if (FWindow && Backend()) {
      // The whole state at every show: the desktop forgets it on hiding.
      Backend()->SetWindowOwner(FWindow, FOwnerForm ? FOwnerForm->FWindow : 0);
      Backend()->SetWindowFlags(FWindow, WindowFlags());
      Backend()->SetWindowBounds(FWindow, BoundsRect());
      Backend()->ShowWindow(FWindow);
      FDirty = ClientRect();
      PresentNow();
    }
    SelectFirst();
    Perform(CM_VISIBLECHANGED, 1, 0);
  } else {
    DoHide();
    FVisible = false;
    TControl* Capture = GetCaptureControl();
    if (Capture && Capture->GetParentForm() == this) ReleaseCapture();
    if (FWindow && Backend()) Backend()->HideWindow(FWindow);
    FOwnerForm = nullptr;
    SetActive(false);
    Perform(CM_VISIBLECHANGED, 0, 0);
  }
}

TCustomForm* TCustomForm::ChooseOwnerForm() const {
  if (FWindowKind != wkNormal || !Application || Application->MainForm() == this) return nullptr;
  auto Usable = [this](TCustomForm* F) {
    return F && F != this && F->FVisible && F->FWindow && F->FWindowKind == wkNormal && !F->OwnedBy(this);
  };
  if (FModal) {
    // A modal window belongs to the window the user worked in, else to the
    // innermost modal window shown (which the run of this one has disabled
    // by now).
    if (TCustomForm* Active = Screen ? Screen->ActiveForm() : nullptr; Usable(Active)) return Active;
    const std::vector<TCustomForm*>& Forms = Application->Forms();
    for (auto It = Forms.rbegin(); It != Forms.rend(); ++It)
      if ((*It)->FModal && Usable(*It)) return *It;
  }
  TCustomForm* Main = Application->MainForm();
  return Usable(Main) ? Main : nullptr;
}

bool TCustomForm::OwnedBy(const TCustomForm* Form) const {
  for (const TCustomForm* O = FOwnerForm; O; O = O->FOwnerForm)
    if (O == Form) return true;
  return false;
}

void TCustomForm::PlaceForShow() {
  const TRect Whole = Backend() ? Backend()->ScreenRect() : Rect(0, 0, 1024, 768);
  auto CentreOn = [this](const TRect& R) {
    SetBounds(R.Left + (R.Width() - FWidth) / 2, R.Top + (R.Height() - FHeight) / 2, FWidth, FHeight);
  };
  if (!FPlaced && FPosition == poScreenCenter) CentreOn(Whole);
  if (FPosition == poOwnerFormCenter) CentreOn(FOwnerForm ? FOwnerForm->BoundsRect() : Whole);
  FPlaced = true;
}

void TCustomForm::KeepInWorkArea() {
  // Hints and popup menus place themselves; a window of the program opens
  // where it can be seen whole, off the desktop's panels, on the monitor of
  // the program's main window. Its left and top edges win when it is larger
  // than the area.
  if (FWindowKind != wkNormal || !Backend()) return;
  const TCustomForm* Main = Application ? Application->MainForm() : nullptr;
  const bool OnMain = Main && Main != this && Main->FVisible;
  const TRect Area = Backend()->WorkAreaAt(OnMain ? Main->BoundsRect() : BoundsRect());
  if (Area.IsEmpty()) return;
  const int L = std::max(std::min(FLeft, Area.Right - FWidth), Area.Left);
  const int T = std::max(std::min(FTop, Area.Bottom - FHeight), Area.Top);
  SetBounds(L, T, FWidth, FHeight);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

bool TCustomForm::DialogKey(std::uint16_t, TShiftState) { return false; }

void TCustomForm::BringModalToFront() {
  if (!Application) return;
  if (TCustomForm* Modal = Application->ModalForm(); Modal && Modal != this) Modal->BringToFront();
}

void TCustomForm::BringToFront() {
  if (FWindow && FVisible && Backend()) Backend()->RaiseWindow(FWindow);
}

void TCustomForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  if (!CanClose) return;
  TCloseAction Action = caHide;
  if (OnClose) OnClose(this, Action);
  if (Action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  } else if (Action == caMinimize) {
    if (FWindow && Backend()) Backend()->MinimizeWindow(FWindow);
  } else {
    // caFree hides as well; the form itself stays with its owner.
    Hide();
  }
}

TModalResult TCustomForm::ShowModal() {
  if (FVisible || FModal) throw Exception("Cannot make a visible window modal");
  if (!Application) throw Exception("No application");
  ReleaseCapture();
  // While the modal run lasts the other windows take no input.
  std::vector<TCustomForm*> Disabled;
  for (TCustomForm* F : Application->Forms())
    if (F != this && F->FWindowEnabled) {
      F->SetWindowEnabled(false);
      Disabled.push_back(F);
    }
  TScopeGuard Restore([this, &Disabled] {
    for (TCustomForm* F : Disabled)
      if (Application &&
          std::find(Application->Forms().begin(), Application->Forms().end(), F) != Application->Forms().end())
        F->SetWindowEnabled(true);
    FModal = false;
  });

  FModal = true;
  FModalResult = mrNone;
  Show();
  while (FModalResult == mrNone) {
    Application->HandleMessage();
    if (Application->Terminated()) {
      FModalResult = mrCancel;
      break;
    }
    if (FModalResult != mrNone) {
      // Closing the modal form: its handlers may refuse.
      bool CanClose = true;
      if (OnCloseQuery) OnCloseQuery(this, CanClose);
      TCloseAction Action = caHide;
      if (CanClose && OnClose) OnClose(this, Action);
      if (!CanClose || Action == caNone) FModalResult = mrNone;
    }
  }
  const TModalResult Result = FModalResult;
  FModal = false;
  Hide();
  return Result;
}

void TCustomForm::SetWindowEnabled(bool Value) {
  if (Value == FWindowEnabled) return;
  FWindowEnabled = Value;
  if (FWindow && Backend()) Backend()->SetWindowFlags(FWindow, WindowFlags());
}

// ---- Life ----

void TCustomForm::ReadLayout(const std::string& ResourceName) { ReadComponentRes(ResourceName, *this); }

void TCustomForm::CreationNeeded() {
  if (!FCreationPending) return;
  FCreationPending = false;
  if (Application) Application->CompleteCreateForm(this);
}

void TCustomForm::DoCreate() {
  FCreated = true;
  if (!OnCreate) return;
  if (Application)
    Application->Protect([this] { OnCreate(this); });
  else
    OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  if (!OnDestroy) return;
  if (Application)
    Application->Protect([this] { OnDestroy(this); });
  else
    OnDestroy(this);
}

// ---- The native window ----

void TCustomForm::CreateWindowNow() {
  if (FWindow || !Backend()) return;
  TWindowParams Params;
  Params.Bounds = BoundsRect();
  Params.Flags = WindowFlags();
  Params.Owner = FOwnerForm ? FOwnerForm->FWindow : 0;
  const bool Main = Application && Application->MainForm() == this;
  Params.Title = Main ? Application->Title() : Text();
  FWindow = Backend()->CreateWindow(Params);
  // Every window of the program shows the program's icon; hints and popup
  // menus have no frame to show it in.
  if (FWindowKind == wkNormal && Application && !Application->Icon()->Empty())
    Backend()->SetWindowIcon(FWindow, *Application->Icon());
}

void TCustomForm::DestroyWindowNow() {
  if (FWindow && Backend()) Backend()->DestroyWindow(FWindow);
  FWindow = 0;
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  const bool Sized = AWidth != FWidth || AHeight != FHeight;
  const bool Moved = ALeft != FLeft || ATop != FTop;
  if (!Sized && !Moved) return;
  if (Sized) {
    FInvalid = TRect{};
    FDirty = TRect{};
  }
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Sized) InvalidateRect(ClientRect());
  if (FWindow && Backend()) Backend()->SetWindowBounds(FWindow, BoundsRect());
}

void TCustomForm::HandleEvent(const TBackendEvent& Event) {
  const TPoint P{Event.X, Event.Y};
  const TShiftState Shift = Event.State;
  const bool Input = Event.Kind == TBackendEventKind::MouseMove || Event.Kind == TBackendEventKind::MouseDown ||
                     Event.Kind == TBackendEventKind::MouseUp || Event.Kind == TBackendEventKind::MouseWheel ||
                     Event.Kind == TBackendEventKind::KeyDown || Event.Kind == TBackendEventKind::KeyUp ||
                     Event.Kind == TBackendEventKind::TextInput || Event.Kind == TBackendEventKind::Close;
  if (Input && (!FWindowEnabled || !FVisible)) {
    // A click on a window that a modal run keeps from input brings the
    // modal window back to the front, with the keyboard.
    if (FVisible && Event.Kind == TBackendEventKind::MouseDown) BringModalToFront();
    return;
  }
  switch (Event.Kind) {
    case TBackendEventKind::MouseMove:
      MouseInput(WM_MOUSEMOVE, P, Shift);
      break;
    case TBackendEventKind::MouseDown: {
      const bool Double = FLastClickValid && FLastClickButton == Event.Button &&
                          Event.Time - FLastClickTime <= DoubleClickTime &&
                          std::abs(P.X - FLastClickPos.X) <= DoubleClickDistance &&
                          std::abs(P.Y - FLastClickPos.Y) <= DoubleClickDistance;
      // A third press starts a new click.
      FLastClickValid = !Double;
      FLastClickTime = Event.Time;
      FLastClickPos = P;
      FLastClickButton = Event.Button;
      if (Event.Button == mbLeft) FLeftPress = TPoint{Event.ScreenX, Event.ScreenY};
      static constexpr std::uint32_t Down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
      static constexpr std::uint32_t Dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
      MouseInput(Double ? Dbl[Event.Button] : Down[Event.Button], P, Shift);
      break;
    }
    case TBackendEventKind::MouseUp: {
      if (Event.Button == mbLeft) FLeftPress.reset();
      static constexpr std::uint32_t Up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
      MouseInput(Up[Event.Button], P, Shift);
      if (Event.Button == mbRight && !GetCaptureControl()) ShowPopupMenu(P);
      break;
    }
    case TBackendEventKind::MouseWheel: {
      // The wheel turns the focused control: WParam is the rotation, 120 per
      // notch, positive away from the user; LParam the pointer on the screen.
      TWinControl* Target = FActiveControl ? FActiveControl : this;
      Target->Perform(WM_MOUSEWHEEL, Event.WheelDelta * 120, PointToLParam(ClientToScreen(P)));
      break;
    }
    case TBackendEventKind::MouseLeave:
      MouseExit();
      break;
    case TBackendEventKind::KeyDown:
    case TBackendEventKind::KeyUp:
      KeyInput(Event.Kind == TBackendEventKind::KeyDown, Event.Key, Shift);
      break;
    case TBackendEventKind::TextInput:
      // With Alt held the key itself is the accelerator (see KeyInput).
      if (Event.State.Contains(ssAlt) && !Event.State.Contains(ssCtrl)) break;
      TextInputFromWindow(Event.Text);
      break;
    case TBackendEventKind::Close:
      Close();
      break;
    case TBackendEventKind::Expose:
      // Presented by the next paint pass, with whatever else has changed.
      FDirty = ClientRect();
      break;
    case TBackendEventKind::Moved:
      FLeft = Event.X;
      FTop = Event.Y;
      break;
    case TBackendEventKind::Minimized:
      FMinimized = true;
      break;
    case TBackendEventKind::Restored:
      FMinimized = false;
      FDirty = ClientRect();
      break;
    case TBackendEventKind::FocusIn:
      SetActive(true);
      // The keyboard belongs to the modal window while its run lasts.
      if (!FWindowEnabled) BringModalToFront();
      break;
    case TBackendEventKind::FocusOut:
      SetActive(false);
      break;
    case TBackendEventKind::Quit:
    case TBackendEventKind::HotKey:  // the application's
      break;
  }
}

void TCustomForm::ShowPopupMenu(TPoint P) {
  // The menu of the control under the pointer, or of the nearest parent
  // that has one.
  TPoint Local;
  for (TControl* C = ClientRect().Contains(P) ? FindTarget(P, Local) : nullptr; C; C = C->Parent())
    if (TPopupMenu* Menu = C->PopupMenu()) {
      const TPoint S = ClientToScreen(P);
      Menu->Popup(S.X, S.Y);
      return;
    }
}

void TCustomForm::WindowCaptureChanged(bool Captured) {
  if (FWindow && Backend()) Backend()->SetCapture(Captured ? FWindow : 0);
}

void TCustomForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SYSCOMMAND:
      if ((Message.WParam & 0xFFF0) == SC_MOVE) {
        MoveLoop();
        Message.Result = 0;
        return;
      }
      break;
    case CM_DIALOGKEY:
      Message.Result = DialogKey(static_cast<std::uint16_t>(Message.WParam), WParamToShift(Message.LParam)) ? 1 : 0;
      return;
    case CM_TEXTCHANGED:
      if (FWindow && Backend() && !(Application && Application->MainForm() == this))
        Backend()->SetWindowTitle(FWindow, Text());
      break;
    default:
      break;
  }
  TWinControl::WndProc(Message);
}

// ---- Painting ----

void TCustomForm::InvalidateRect(const TRect& R) { FInvalid = UnionRect(FInvalid, IntersectRect(R, ClientRect())); }

void TCustomForm::PresentRect(const TRect& R) { FDirty = UnionRect(FDirty, IntersectRect(R, ClientRect())); }

// A hidden form keeps what is invalid for the paint that comes with its
// showing: a control repainted while a layout is read paints nothing yet.
void TCustomForm::UpdateWindow() {
  if (FVisible) PaintPass();
}

TBitmap* TCustomForm::WindowFrame(TPoint& Origin) {
  Origin = TPoint{};
  return &SizedFrame();
}

TBitmap& TCustomForm::SizedFrame() {
  if (FFrame.Width() != FWidth || FFrame.Height() != FHeight) FFrame.SetSize(FWidth, FHeight);
  return FFrame;
}

void TCustomForm::PaintWindow(TCanvas* Canvas) {
  Canvas->Brush()->SetColor(ColorToRGB(FColor));
  Canvas->FillRect(ClientRect());
}

void TCustomForm::PaintPass() {
  if (FPainting) return;  // asked again from within the paint: it goes on
  CreationNeeded();
  PaintInvalid();
  PresentNow();
}

void TCustomForm::PaintInvalid() {
  if (FPainting || FInvalid.IsEmpty()) return;
  const TRect R = FInvalid;
  FInvalid = TRect{};
  TTemporaryChange Painting(FPainting, true);
  auto Paint = [&] { PaintTo(&SizedFrame(), TPoint{}, R); };
  if (Application)
    Application->Protect(Paint);
  else
    Paint();
  FDirty = UnionRect(FDirty, R);
}

void TCustomForm::PresentNow() {
  if (FDirty.IsEmpty() || !FWindow || !FVisible || !Backend()) return;
  const TRect R = FDirty;
  FDirty = TRect{};
  Backend()->Present(FWindow, SizedFrame(), R);
}

// ---- TForm ----

const TClassInfo& TForm::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TForm>("TForm", &TCustomForm::StaticClassInfo()).Build();
  return Info;
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
