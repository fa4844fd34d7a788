// Hints: the small tooltip window with a control's hint text, and the
// manager that shows it when the pointer rests over a control whose hint is
// shown (TControl::IsHintShown) and hides it again.
//
// These are windows of their own, so this unit builds on the forms and the
// application (vcl/forms): programs that use it link vcl_forms.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/controls/Timer.h"
#include "vcl/forms/Forms.h"

// A borderless tooltip window in the application's hint colour with a thin
// black frame around the text.
class THintWindow : public TCustomForm {
public:
  explicit THintWindow(TComponent* AOwner);
  // The size the window needs for Hint, lines wrapped at MaxWidth pixels.
  TRect CalcHintRect(int MaxWidth, const std::string& Hint);
  // Shows Hint in the window at Rect (screen coordinates).
  void ActivateHint(const TRect& ScreenRect, const std::string& Hint);
  void ReleaseHint();
  const std::string& HintText() const { return FHintText; }
  void PaintWindow(TCanvas* Canvas) override;

private:
  std::string FHintText;
};

// Watches the pointer through the application's event hook. After the
// pointer rested HintPause ms over a control with a hint shown, the hint
// appears beside the pointer; it goes when the pointer leaves the control,
// on a press or a key, or after HintHidePause ms.
class THintManager : public TComponent {
public:
  explicit THintManager(TComponent* AOwner);
  ~THintManager() override;

  unsigned HintPause() const { return FHintPause; }
  void SetHintPause(unsigned Ms) { FHintPause = Ms; }
  unsigned HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(unsigned Ms) { FHintHidePause = Ms; }

  // The window, while a hint is shown; nullptr otherwise.
  THintWindow* ShownHint() const;
  // The control whose hint is (or is about to be) shown.
  TControl* HintControl() const { return FControl; }

  void HandleEvent(const TBackendEvent& Event);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  enum TState { hsIdle, hsWaiting, hsShown, hsDone };
  void TimerFired(TObject* Sender);
  void SetControl(TControl* Value);
  void Hide(TState Next);
  void ShowNow();

  THintWindow* FWindow;
  TTimer* FTimer;
  TControl* FControl = nullptr;
  TState FState = hsIdle;
  unsigned FHintPause = 500;
  unsigned FHintHidePause = 2500;
  bool FHooked = false;
  friend THintManager* InstallHints();
};

// Makes the application show hints: creates its hint manager (owned by the
// application) and hooks it to the application's events. Returns the manager;
// calling it again returns the same one.
THintManager* InstallHints();

// The part of a hint before a "|" (the short hint).
std::string GetShortHint(const std::string& Hint);
