// Forms (one native window each), the application object and the screen.
//
// A form paints every control on it into its own off-screen frame (a TBitmap
// of its client size): the paint pass fills the invalid part with the form's
// colour, paints the windowless controls in creation order and the windowed
// ones above them, then presents the changed part to the backend.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/backend/Backend.h"
#include "vcl/controls/Controls.h"

class TTimer;

enum TFormStyle { fsNormal, fsStayOnTop };
// poOwnerFormCenter centres the form on the window it belongs to (see
// OwnerForm) every time it is shown, on the screen when it belongs to none.
enum TPosition { poDesigned, poScreenCenter, poOwnerFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

const TIdentMap& FormStyleIdents();
const TIdentMap& PositionIdents();

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7;

// When TApplication::CreateForm reads a form's layout and raises its
// OnCreate: at once, or when the form is first shown or painted.
enum TFormCreation { fcNow, fcWhenShown };

// The window kind that hint windows and popup menus ask for.
enum TWindowKind { wkNormal, wkTooltip, wkPopup };

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // ---- Properties ----
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowKind WindowKind() const { return FWindowKind; }
  void SetWindowKind(TWindowKind Value);
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  bool Active() const { return FActive; }
  // The form this one's window belongs to while it is shown: chosen at each
  // show, the main form for the program's other windows, the form the user
  // worked in for a modal one. The desktop keeps the window above it, and a
  // window that belongs to a stay-on-top one stays on top too.
  TCustomForm* OwnerForm() const { return FOwnerForm; }

  // ---- Showing and closing ----
  void SetVisible(bool Value) override;
  // Shows the form and brings it to the front.
  void Show();
  void BringToFront();
  // Asks the form to close: OnCloseQuery, then OnClose decides. The main form
  // ends the program; any other form hides (a modal one ends its modal run).
  void Close();
  // Shows the form modally: the other windows take no input until it closes.
  // Returns the ModalResult that ended the run (mrCancel when closed).
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Modal() const { return FModal; }

  // Moves the window where it can be seen whole, off the desktop's panels,
  // on the monitor of the program's main window; its left and top edges win
  // when it is larger than that. Done at each show before the OnShow
  // handler, which may call it again after placing the window.
  void KeepInWorkArea();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  // ---- Life ----
  // Reads the form's layout from the embedded resource of that name onto
  // this form (its controls are created, owned by the form).
  void ReadLayout(const std::string& ResourceName);
  // Raise OnCreate and OnDestroy; an exception from a handler is reported and
  // does not stop the caller. Whoever frees a form calls DoDestroy first,
  // while the derived form is whole (the application does).
  void DoCreate();
  void DoDestroy();
  // Reads the layout and raises OnCreate now if CreateForm left them for the
  // form's first showing (fcWhenShown); showing or painting the form calls it.
  void CreationNeeded();

  // ---- Painting ----
  // The off-screen frame the controls are painted into (client-sized).
  TBitmap* Frame() { return &SizedFrame(); }
  // Paints the invalid part of the frame and presents what changed.
  void PaintPass();
  // The part waiting for the next paint pass (empty when none).
  TRect InvalidRect() const { return FInvalid; }
  void PaintWindow(TCanvas* Canvas) override;

  // ---- The native window ----
  TWindowId WindowId() const { return FWindow; }
  // The flags the native window is made with (hint windows and popup menus
  // ask for theirs through WindowKind).
  virtual TWindowFlags WindowFlags() const;
  // Handles one backend event for this form's window.
  void HandleEvent(const TBackendEvent& Event);
  // Takes input or not (while another form runs modally).
  void SetWindowEnabled(bool Value);
  bool WindowEnabled() const { return FWindowEnabled; }
  // The desktop minimised or restored the window.
  void WindowMinimized(bool Value) { FMinimized = Value; }

  // ---- TWinControl ----
  TCustomForm* AsForm() override { return this; }
  void InvalidateRect(const TRect& R) override;
  void PresentRect(const TRect& R) override;
  void UpdateWindow() override;
  TBitmap* WindowFrame(TPoint& Origin) override;
  void WindowCaptureChanged(bool Captured) override;
  TWinControl* FocusedControl() override { return FActiveControl; }
  void FocusControl(TWinControl* Control) override { SetActiveControl(Control); }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void WndProc(TMessage& Message) override;

protected:
  virtual void DoShow();
  virtual void DoHide();
  // A key that the focused control left alone (Enter, Escape...): true when
  // the form took it. Tab and the accelerators come after it.
  virtual bool DialogKey(std::uint16_t Key, TShiftState Shift);
  // Moves the window with the pointer until the left button is released.
  void MoveLoop();

private:
  friend class TApplication;
  void CreateWindowNow();
  void DestroyWindowNow();
  void PresentNow();
  // Paints the invalid part of the frame, without presenting it.
  void PaintInvalid();
  // The frame, sized to the client area.
  TBitmap& SizedFrame();
  void SelectFirst();
  void SetActive(bool Value);
  void ShowPopupMenu(TPoint P);
  TCustomForm* ChooseOwnerForm() const;
  void BringModalToFront();
  bool OwnedBy(const TCustomForm* Form) const;
  void PlaceForShow();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDesigned;
  TWindowKind FWindowKind = wkNormal;
  TWinControl* FActiveControl = nullptr;
  bool FActive = false;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FCreated = false;          // OnCreate ran
  bool FCreationPending = false;  // CreateForm left the layout and OnCreate for the first show
  bool FDestroyed = false;        // OnDestroy ran
  bool FPlaced = false;           // Position applied at the first show
  TCustomForm* FOwnerForm = nullptr;
  bool FWindowEnabled = true;
  bool FMinimized = false;
  bool FPainting = false;

  TWindowId FWindow = 0;
  TBitmap FFrame;
  TRect FInvalid;  // to repaint at the next paint pass
  TRect FDirty;    // repainted or drawn, not yet presented

  // Double-click detection on this window.
  std::uint64_t FLastClickTime = 0;
  TPoint FLastClickPos;
  // Where the left button went down on the screen, while it is held: a move
  // of the window by the pointer starts from there.
  std::optional<TPoint> FLeftPress;
  TMouseButton FLastClickButton = mbLeft;
  bool FLastClickValid = false;
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// The application: the forms, the message loop and the default exception
// report.
class TApplication : public TComponent {
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Installs the backend (X11 on a desktop, headless otherwise) unless one is
  // installed already, and answers the loss of its display (see
  // TBackend::OnDisplayLost) by running every form's OnDestroy, with reports
  // on the standard error stream, before the process ends.
  void Initialize();

  // Makes a form of class T owned by the application. Ref is set before the
  // form's layout is read and its OnCreate runs, so that handlers can reach
  // the form through it. The first form made is the main form. With
  // fcWhenShown the layout and OnCreate wait until the form is first shown
  // (or painted), for a form that nothing reaches into before that; the
  // main form is always made at once.
  template <class T>
  void CreateForm(T*& Ref, TFormCreation When = fcNow) {
    T* Form = new T(this);
    Ref = Form;
    FinishCreateForm(Form, When);
  }
  TCustomForm* MainForm() const { return FMainForm; }

  // Shows the main form and handles events until it closes, then frees the
  // forms (OnDestroy of each first). After Terminate, even one made before
  // Run, it only frees the forms.
  void Run();
  // Handles every pending event (input, timers, paints) and returns.
  void ProcessMessages();
  // Handles one event, waiting for it (sleeping until a timer is due) when
  // none is waiting; the forms are painted before such a wait.
  void HandleMessage();
  // Ends Run's loop after the current event.
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // True once the session asked the program to end (a termination signal, a
  // logout): from then on nothing may wait for the user, so message boxes
  // report on the standard error stream instead.
  bool EndRequested() const { return FEndRequested; }
  // Frees every form, OnDestroy first, last made first.
  void DestroyForms();

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  // The program's icon, shown by the desktop for the main window.
  TBitmap* Icon() { return &FIcon; }
  void SetIcon(const TBitmap* Value);

  // Hides every window of the program; Restore brings them back.
  void Minimize();
  void Restore();
  bool Minimized() const { return FMinimized; }

  // Reports an exception that left a handler: its message goes to the
  // exception hook (a message box once there is one; stderr until then).
  void HandleException(const std::exception& E);
  // Runs Fn, reporting an exception that leaves it; true when none left.
  bool Protect(const std::function<void()>& Fn);
  using TExceptionHook = std::function<void(const std::string& Message)>;
  void SetExceptionHook(TExceptionHook Hook) { FExceptionHook = std::move(Hook); }
  // Called with every backend event after it was handled (the hint window
  // follows the pointer through it).
  using TEventHook = std::function<void(const TBackendEvent& Event)>;
  void SetEventHook(TEventHook Hook) { FEventHook = std::move(Hook); }
  // Calls Ready on the user-interface thread whenever Fd is readable (the
  // message loop sleeps until then, or until an event or a timer is due).
  void WatchDescriptor(int Fd, std::function<void()> Ready);
  void UnwatchDescriptor(int Fd);
  // Raised each time the message loop has handled every waiting event,
  // painted and presented every form, and is about to wait for the next one.
  TNotifyEvent OnIdle;
  // Raised when the key registered with the backend's RegisterHotKey is
  // pressed, in whichever program.
  TNotifyEvent OnHotKey;

  // The forms, in creation order (created by CreateForm or by code).
  const std::vector<TCustomForm*>& Forms() const { return FForms; }
  TCustomForm* FindForm(TWindowId Window) const;
  // The modal form that takes input now (the innermost modal run's), or
  // nullptr.
  TCustomForm* ModalForm() const;

private:
  friend class TCustomForm;
  void FinishCreateForm(TCustomForm* Form, TFormCreation When);
  // Reads the form's layout resource, raises OnCreate and shows a form
  // stored as visible.
  void CompleteCreateForm(TCustomForm* Form);
  void DisplayLost();
  void Dispatch(const TBackendEvent& Event);
  void FireTimers();
  void ServeDescriptors();
  void PaintForms();
  int NextTimeout() const;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);

  TCustomForm* FMainForm = nullptr;
  std::vector<TCustomForm*> FForms;
  std::string FTitle;
  TColor FHintColor = clInfoBk;
  TBitmap FIcon;
  bool FTerminated = false;
  bool FEndRequested = false;
  bool FWatchingDisplay = false;  // OnDisplayLost of the backend is ours
  bool FMinimized = false;
  std::vector<TCustomForm*> FMinimizedForms;
  TExceptionHook FExceptionHook;
  TEventHook FEventHook;
  std::vector<std::pair<int, std::function<void()>>> FDescriptors;
};

// The screen: its size and the program's forms.
class TScreen : public TComponent {
public:
  explicit TScreen(TComponent* AOwner);
  int Width() const;
  int Height() const;
  int FormCount() const;
  TCustomForm* Forms(int Index) const;
  // The form whose window has the keyboard, or nullptr.
  TCustomForm* ActiveForm() const;
};

// The program-wide application and screen objects.
extern TApplication* Application;
extern TScreen* Screen;
