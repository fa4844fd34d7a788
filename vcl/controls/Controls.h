// Controls: the base of everything placed on a window.
//
// Every control of a window is painted by us into the window's off-screen
// frame: windowless controls (TGraphicControl) first in creation order (later
// over earlier), then windowed controls (TWinControl) above them. A control's
// Canvas draws on that frame at the control's position, clipped to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"
#include "vcl/core/Input.h"
#include "vcl/core/Messages.h"
#include "vcl/core/SharedText.h"
#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TControlStyleItem { csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks };
using TControlStyle = TSet<TControlStyleItem>;

// One-byte border style of controls; forms use the wider TFormBorderStyle.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, std::uint16_t&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;

// Mouse messages carry the shift state's bits in WParam and the point, in the
// receiving control's client coordinates, in LParam.
constexpr std::intptr_t PointToLParam(TPoint P) {
  return static_cast<std::intptr_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(P.Y)) << 32) |
                                    static_cast<std::uint32_t>(P.X));
}
constexpr TPoint LParamToPoint(std::intptr_t L) {
  return TPoint{static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(L) & 0xFFFFFFFFu)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(L) >> 32))};
}
constexpr std::intptr_t ShiftToWParam(TShiftState S) { return static_cast<std::intptr_t>(S.Bits()); }
constexpr TShiftState WParamToShift(std::intptr_t W) { return TShiftState::FromBits(static_cast<std::uint64_t>(W)); }

const TIdentMap& AlignIdents();
const TIdentMap& AlignmentIdents();
const TIdentMap& BorderStyleIdents();

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  static const TClassInfo& StaticClassInfo();  // Left, Top, Width, Height
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // The layout reader places a control on the windowed control it was read in.
  void SetParentComponent(TComponent* Value) override;
  void Loaded() override;

  // ---- Place ----
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  // The form the control lies on (itself for a form), or nullptr.
  TCustomForm* GetParentForm() const;

  // ---- Look ----
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent visible.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);  // sends CM_ENABLEDCHANGED
  // Whether the pointer still reaches the control (presses, releases, clicks)
  // while it is disabled. A control that only draws itself disabled and keeps
  // its events overrides this to answer true.
  virtual bool TakesPointerWhenDisabled() const { return false; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);  // sends CM_COLORCHANGED, ParentColor := false
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);  // Assign; sends CM_FONTCHANGED, ParentFont := false
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  // Caption and Text are one string; a change sends CM_TEXTCHANGED.
  const std::string& Caption() const { return *FText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& Text() const { return *FText; }
  virtual void SetText(const std::string& Value);
  // The text as the control holds it, to be shared rather than copied.
  const TSharedText& SharedText() const { return FText; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

  // ---- Painting ----
  // Asks for a repaint of the control's rectangle: the window paints what lies
  // beneath, then the control, at the next paint pass.
  virtual void Invalidate();
  // Paints the invalid parts of the window now.
  void Update();
  // Invalidate, then Update.
  virtual void Repaint();

  // ---- Messages ----
  std::intptr_t Perform(std::uint32_t Msg, std::intptr_t WParam, std::intptr_t LParam);
  // Handles a message; overrides handle theirs and pass the rest on.
  virtual void WndProc(TMessage& Message);

  // ---- Pointer ----
  // While a control holds the capture, pointer moves and releases come to it,
  // in its coordinates, also outside it.
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // Events (published by the classes that show them).
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // The control's own pointer handling. The defaults raise the events.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();

  // Properties that classes publish as they choose (see the Prop* functions).
  bool IsHintShown() const;  // ShowHint, or the parents' through ParentShowHint

protected:
  // Called when the colour, font or text changed, and for the parent notifications.
  void Changed();
  virtual void Resize() {}
  // The default handling of the pointer messages.
  void WMMouse(TMessage& Message);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  // Takes Value as the text, shared (null: empty); CM_TEXTCHANGED when that
  // changes the text.
  void AssignText(TSharedText Value);

  TSharedText FText = EmptySharedText();
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TPopupMenu* FPopupMenu = nullptr;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};

private:
  friend class TWinControl;
  void FontChanged(TObject* Sender);
  void RequestAlign();
  bool FClicked = false;       // a left press began here; its release inside clicks
  bool FFontNotified = false;  // FontChanged ran (SetFont checks that Assign reported it)
};

// Common published properties of controls, for class descriptions:
//   TClassInfoBuilder<TDfGradient>("TDfGradient", &TGraphicControl::StaticClassInfo())
//       .Object("Gradient", ...).Add(PropColor()).Add(PropAlign()).Add(PropVisible()).Add(PropOnClick()) ...
TPropInfo PropAlign();
TPropInfo PropCaption();
TPropInfo PropColor();
TPropInfo PropEnabled();
TPropInfo PropFont();
TPropInfo PropHint();
TPropInfo PropParentColor();
TPropInfo PropParentFont();
TPropInfo PropParentShowHint();
TPropInfo PropShowHint();
TPropInfo PropVisible();
TPropInfo PropOnClick();
TPropInfo PropOnDblClick();
TPropInfo PropOnMouseDown();
TPropInfo PropOnMouseMove();
TPropInfo PropOnMouseUp();

// A control without a window of its own, painted on its parent.
class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Draws on the window's frame at the control's position, clipped to the
  // control (and, during a paint pass, to the part being repainted). Drawing
  // outside a paint pass (Paint called directly) reaches the screen too.
  TCanvas* Canvas();
  // Draws the control. Called by the paint pass after what lies beneath.
  virtual void Paint() {}

  // The paint pass: Paint with the canvas on Frame at Origin (the control's
  // place in the frame), clipped to Clip (control coordinates).
  void PaintTo(TBitmap* Frame, TPoint Origin, const TRect& Clip);

private:
  void TargetCanvas();
  std::unique_ptr<TCanvas> FCanvas;
  bool FInPaint = false;
};

// A control that contains other controls, takes the keyboard focus and, in
// this layer, is painted into its window's frame like the rest.
class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<std::size_t>(Index)); }
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Sends Message to every child control in order until one sets a non-zero Result.
  void Broadcast(TMessage& Message);
  // The topmost visible child at a client point (windowed children above windowless ones).
  TControl* ControlAtPos(TPoint P, bool AllowDisabled = false) const;
  // Lays out aligned children (alTop, alBottom, alLeft, alRight, alClient).
  void Realign();

  // ---- Focus and keys ----
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  bool Focused() const;
  bool CanFocus() const;
  virtual void SetFocus();
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // Typed text (UTF-8), delivered to the focused control.
  virtual void TextInput(const std::string& Text);
  virtual void DoEnter() {}
  virtual void DoExit() {}
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Paints the control's own face (a windowed control draws itself here).
  virtual void PaintWindow(TCanvas* Canvas) { (void)Canvas; }

  void WndProc(TMessage& Message) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Loaded() override;

  // A control that takes typed characters itself (an edit, a list) answers
  // true; plain keys then never reach the accelerators of the window.
  virtual bool WantsChars() const { return false; }
  // Moves the focus to the next (or previous) control of the window that can
  // take it, in tab order.
  void SelectNext(bool Forward);
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const { return FTabList; }

  // ---- The window beneath ----
  // A form implements these for the controls on it; any other windowed
  // control passes them on to its parent. Rectangles and points are in this
  // control's client coordinates.
  virtual TCustomForm* AsForm() { return nullptr; }
  // Marks R for repainting at the next paint pass.
  virtual void InvalidateRect(const TRect& R);
  // R was drawn outside a paint pass: show it on the screen.
  virtual void PresentRect(const TRect& R);
  // Runs the paint pass now.
  virtual void UpdateWindow();
  // The frame the controls paint into, and this control's place in it.
  virtual TBitmap* WindowFrame(TPoint& Origin);
  // The pointer capture of the native window changed.
  virtual void WindowCaptureChanged(bool Captured);
  // The control with the keyboard focus, and moving it there.
  virtual TWinControl* FocusedControl();
  virtual void FocusControl(TWinControl* Control);

  // ---- Input from the window ----
  // Paints this control and its children: the face (PaintWindow), then the
  // windowless children in creation order, then the windowed ones. Origin is
  // the control's place in Frame; Clip is in control coordinates. A clip
  // wholly inside an opaque windowed child (csOpaque: it paints every pixel
  // of its bounds) that no control painted later reaches is left to it.
  void PaintTo(TBitmap* Frame, TPoint Origin, const TRect& Clip);
  // That child, or nullptr.
  TWinControl* OpaqueCover(const TRect& Clip) const;
  // The deepest visible, enabled control at a client point (this control
  // when no child is there), and the point in its coordinates.
  TControl* FindTarget(TPoint P, TPoint& Local, bool AllowDisabled = false);
  // A pointer message at a client point: goes to the control holding the
  // capture, else to the control under the pointer. Sends CM_MOUSEENTER and
  // CM_MOUSELEAVE as the control under the pointer changes. A double click
  // (WM_LBUTTONDBLCLK) reaches a control without csDoubleClicks as a press.
  void MouseInput(std::uint32_t Msg, TPoint P, TShiftState Shift);
  // The pointer left the window.
  void MouseExit();
  // A key pressed or released: goes to the focused control (or this one).
  // A key it leaves alone is offered to this control (CM_DIALOGKEY); then Tab
  // moves the focus and Alt+letter is an accelerator.
  void KeyInput(bool Down, std::uint16_t Key, TShiftState Shift);
  // Typed text: goes to the focused control; a single character it leaves
  // alone is offered to the accelerators (CM_DIALOGCHAR).
  void TextInputFromWindow(const std::string& Text);
  // Offers a character to the accelerators of the controls; true when one took it.
  bool DialogChar(char C);

protected:
  std::vector<TControl*> FControls;
  int FTabOrder = -1;
  bool FTabStop = false;

private:
  void UpdateTabOrders();
  std::vector<TWinControl*> FTabList;
  bool FRealigning = false;
};

// A windowed control with a canvas and a Paint of its own (the panel).
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas();
  virtual void Paint() {}
  void PaintWindow(TCanvas* Canvas) override;

private:
  std::unique_ptr<TCanvas> FCanvas;
  bool FInPaint = false;
};

// True when Text holds "&" followed by the character Key (case-insensitive).
bool IsAccel(std::uint16_t Key, const std::string& Text);

// The current pointer position on the screen.
TPoint GetCursorPos();
// Ends any pointer capture.
void ReleaseCapture();
// The control holding the pointer capture, or nullptr.
TControl* GetCaptureControl();
// The control the pointer is over (the last CM_MOUSEENTER), or nullptr.
TControl* GetMouseControl();
