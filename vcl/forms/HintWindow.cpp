/*
 * Shows a control's hint in a tooltip window once the pointer has paused over it, driven by
 * backend events and one timer. HandleEvent picks the control and starts the pause; when the timer
 * fires, TimerFired either shows the hint through ShowNow or hides the one that is up. FState
 * tells these cases apart, and hsDone keeps a hint away until the manager drops or changes its
 * control. InstallHints connects the manager to the application's events.
 */
#include "vcl/forms/HintWindow.h"

#include <algorithm>

THintWindow::THintWindow(TComponent* AOwner) : TCustomForm(AOwner) {
  SetBorderStyle(bsNone);
  SetWindowKind(wkTooltip);
  SetVisible(false);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& Hint) {
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.Canvas();
  C->SetFont(Font());
  TRect R = Rect(0, 0, MaxWidth, 0);
  // DT_CALCRECT draws nothing and sets R to the space the text needs. An empty hint is measured as
  // a single space, so the window still gets the height of a line.
  DrawText(C, Hint.empty() ? std::string(" ") : Hint, R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // A pixel of frame on each side, and room around the text.
  return Rect(0, 0, R.Right + 8, R.Bottom + 4);
}

void THintWindow::ActivateHint(const TRect& ScreenRect, const std::string& Hint) {
  FHintText = Hint;
  SetColor(Application ? Application->HintColor() : clInfoBk);
  SetBounds(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
  Invalidate();
  // Shown without taking the keyboard from the window the user works in.
  SetVisible(true);
}

void THintWindow::ReleaseHint() { SetVisible(false); }

void THintWindow::PaintWindow(TCanvas* Canvas) {
  const TRect Client = Rect(0, 0, Width(), Height());
  Canvas->Brush()->SetColor(ColorToRGB(Color()));
  Canvas->FillRect(Client);
  Canvas->Brush()->SetColor(ColorToRGB(clWindowFrame));
  Canvas->FrameRect(Client);
  Canvas->SetFont(Font());
  Canvas->Font()->SetColor(ColorToRGB(clInfoText));
  Canvas->Brush()->SetStyle(bsClear);
  // Must agree with the margins in CalcHintRect, or the text wraps differently from how it was
  // measured. Text of 100 x 13 gives a window of 108 x 17, and here a rectangle 103 wide and 14
  // high.
  TRect R = Rect(4, 2, Client.Right - 1, Client.Bottom - 1);
  DrawText(Canvas, FHintText, R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- THintManager ----

THintManager::THintManager(TComponent* AOwner)
    : TComponent(AOwner), FWindow(new THintWindow(this)), FTimer(new TTimer(this)) {
  FTimer->SetEnabled(false);
  FTimer->OnTimer = TNotifyEvent(this, &THintManager::TimerFired);
}

THintManager::~THintManager() {
  SetControl(nullptr);
  // While the application itself goes, its hook goes with it.
  const bool OwnerGoing = Owner() && Owner()->Destroying();
  // The hook holds a plain pointer to this manager, so it must not outlive it. A manager that
  // InstallHints did not hook leaves the application's hook alone.
  if (FHooked && Application && !OwnerGoing) Application->SetEventHook(nullptr);
}

THintWindow* THintManager::ShownHint() const { return FState == hsShown ? FWindow : nullptr; }

void THintManager::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FControl) {
    FControl = nullptr;
    Hide(hsIdle);
  }
  // The window and the timer can be freed before the manager. ShowNow makes a new window when it
  // needs one, but without the timer no further hint appears.
  if (AComponent == FWindow) FWindow = nullptr;
  if (AComponent == FTimer) FTimer = nullptr;
}

void THintManager::SetControl(TControl* Value) {
  if (FControl == Value) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = Value;
  if (FControl) FControl->FreeNotification(this);
}

void THintManager::Hide(TState Next) {
  if (FTimer) FTimer->SetEnabled(false);
  if (FWindow && FState == hsShown) FWindow->ReleaseHint();
  FState = Next;
}

void THintManager::HandleEvent(const TBackendEvent& Event) {
  using K = TBackendEventKind;
  switch (Event.Kind) {
    case K::MouseMove: {
      TControl* Under = GetMouseControl();
      // A hint with nothing before the "|", such as "|Saves the file", counts as no hint.
      if (Under && (!Under->IsHintShown() || GetShortHint(Under->Hint()).empty())) Under = nullptr;
      if (Under && FWindow && Under->GetParentForm() == FWindow) return;  // over the hint itself
      if (Under != FControl) {
        // Going back to hsIdle, also from hsDone, lets the code below start the pause for the new
        // control within this same event.
        Hide(hsIdle);
        SetControl(Under);
      }
      // Every move restarts the pause until the hint is shown.
      if (FControl && (FState == hsIdle || FState == hsWaiting) && FTimer) {
        FState = hsWaiting;
        // Switching the timer off and on starts its count again: with a pause of 500 ms, a move
        // after 400 ms puts the hint off to 900 ms.
        FTimer->SetEnabled(false);
        FTimer->SetInterval(FHintPause);
        FTimer->SetEnabled(true);
      }
      break;
    }
    case K::MouseDown:
    case K::MouseWheel:
    case K::KeyDown:
      // A press hides the hint; it comes back only after the pointer left
      // the control.
      if (FControl) Hide(hsDone);
      break;
    case K::MouseLeave:
    case K::FocusOut:
    case K::Minimized:
      Hide(hsIdle);
      SetControl(nullptr);
      break;
    default:
      break;
  }
}

void THintManager::TimerFired(TObject*) {
  if (FState == hsWaiting && FControl)
    ShowNow();
  else
    Hide(hsDone);
}

void THintManager::ShowNow() {
  if (!FTimer) return;
  if (!FWindow) FWindow = new THintWindow(this);  // the forms were freed since

  const std::string Text = GetShortHint(FControl->Hint());
  const TRect Screen = Backend() ? Backend()->ScreenRect() : Rect(0, 0, 1024, 768);
  TRect R = FWindow->CalcHintRect(Screen.Width() / 3, Text);
  // Below the pointer, clear of a cursor shape, kept on the screen.
  const TPoint P = GetCursorPos();
  int X = P.X, Y = P.Y + 20;
  if (X + R.Width() > Screen.Right) X = Screen.Right - R.Width();
  // Goes above the pointer instead of sliding up over it. With a screen bottom of 768, a hint 17
  // high and the pointer at 750, 770 + 17 is too low, so Y becomes 729 and the hint ends 4 pixels
  // above the pointer.
  if (Y + R.Height() > Screen.Bottom) Y = P.Y - R.Height() - 4;
  // Done last, so that a hint too large for the screen keeps its left and top edges visible.
  X = std::max(X, Screen.Left);
  Y = std::max(Y, Screen.Top);
  FWindow->ActivateHint(Bounds(X, Y, R.Width(), R.Height()), Text);
  FState = hsShown;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(FHintHidePause);
  FTimer->SetEnabled(true);
}

THintManager* InstallHints() {
  if (!Application) return nullptr;
  for (int I = 0; I < Application->ComponentCount(); ++I)
    if (auto* M = dynamic_cast<THintManager*>(Application->Components(I))) return M;
  auto* Manager = new THintManager(Application);
  Application->SetEventHook([Manager](const TBackendEvent& E) { Manager->HandleEvent(E); });
  Manager->FHooked = true;
  return Manager;
}

// Without a "|", find returns npos and substr gives the whole hint; "Save|Saves the file" gives
// "Save".
std::string GetShortHint(const std::string& Hint) { return Hint.substr(0, Hint.find('|')); }
