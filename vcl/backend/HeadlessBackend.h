// A backend without a display: windows are records with their last presented
// frame, input is a queue that tests fill, time is a virtual clock that tests
// advance. Used by the tests and by `--screenshot`.
//
// With a scale above 1 it stands for a magnifying display: the screen size,
// the windows' bounds and frames and the scripted pointer positions are in
// the display's device pixels, as an X server sees them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vcl/backend/Backend.h"
#include "vcl/backend/Scale.h"

// Thrown when a loop waits for input and the scripted queue is empty: the
// test forgot to queue the events that end the loop. It is not a
// std::exception, so the application's exception report does not swallow it.
struct EHeadlessStarved {};

class THeadlessBackend : public TBackend {
public:
  explicit THeadlessBackend(int ScreenWidth = 1024, int ScreenHeight = 768, int Scale = 1);
  ~THeadlessBackend() override;

  // ---- TBackend ----
  TWindowId CreateWindow(const TWindowParams& Params) override;
  void DestroyWindow(TWindowId Window) override;
  void ShowWindow(TWindowId Window) override;
  void HideWindow(TWindowId Window) override;
  void SetWindowBounds(TWindowId Window, const TRect& Bounds) override;
  void SetWindowFlags(TWindowId Window, TWindowFlags Flags) override;
  void SetWindowOwner(TWindowId Window, TWindowId Owner) override;
  void SetWindowTitle(TWindowId Window, const std::string& Title) override;
  void SetWindowIcon(TWindowId Window, const TBitmap& Icon) override;
  void RaiseWindow(TWindowId Window) override;
  void MinimizeWindow(TWindowId Window) override;
  void RestoreWindow(TWindowId Window) override;
  void Present(TWindowId Window, const TBitmap& Frame, const TRect& Dirty) override;
  // Polls (TimeoutMs 0) or waits. A wait on an empty queue calls OnIdle and
  // returns what it queued, if anything; without OnIdle it throws
  // EHeadlessStarved.
  std::optional<TBackendEvent> WaitEvent(int TimeoutMs) override;
  void SetCapture(TWindowId Window) override { FCapture = Window; }
  TPoint CursorPos() override { return FScale.FromDevice(FCursor); }
  TRect ScreenRect() override { return FScale.FromDevice(Rect(0, 0, FScreenWidth, FScreenHeight)); }
  int Scale() const override { return FScale.Factor(); }
  // The whole screen unless a test poses as a desktop with panels.
  TRect WorkArea() override { return FWorkArea.IsEmpty() ? ScreenRect() : FScale.FromDevice(FWorkArea); }
  void SetWorkArea(const TRect& Area) { FWorkArea = Area; }  // device pixels
  // 32 unless a test poses as another display.
  int ScreenBitsPerPixel() override { return FScreenBits; }
  void SetScreenBitsPerPixel(int Bits) { FScreenBits = Bits; }
  using TBackend::SetClipboardText;
  void SetClipboardText(TSharedText Text) override { FClipboard = Text ? std::move(Text) : EmptySharedText(); }
  std::string ClipboardText() override { return *FClipboard; }
  // The clipboard's text itself, to see who shares it.
  const TSharedText& SharedClipboardText() const { return FClipboard; }
  bool PlaySoundFile(const std::string& FileName) override;
  bool PlaySoundData(std::span<const std::uint8_t> Wav) override;
  void StopSound() override { FSoundPlaying = false; }
  std::uint64_t Now() override { return FNow; }
  // Several monitors, when a test poses as such a display (device pixels,
  // each its work area): WorkAreaAt picks among them.
  void SetMonitors(std::vector<TRect> WorkAreas) { FMonitors = std::move(WorkAreas); }
  TRect WorkAreaAt(const TRect& Bounds) override;
  // Takes any key but one a test says another program holds.
  bool RegisterHotKey(const std::string& Key, std::string& Error) override;
  bool PasteInto(const std::string& Keys) override;
  void BeginBusy(int DelayMs) override { FBusySpans.push_back({FBusyDepth++, DelayMs}); }
  void EndBusy() override { --FBusyDepth; }

  // ---- Scripted input ----
  // Pointer events at screen coordinates. The event goes to the window that
  // holds the pointer (pressed in it or captured), else to the topmost shown
  // window under the point; the coordinates in it are found when the event
  // is taken from the queue, as a display server would.
  void MouseMove(int ScreenX, int ScreenY);
  void MouseDown(TMouseButton Button, int ScreenX, int ScreenY);
  void MouseUp(TMouseButton Button, int ScreenX, int ScreenY);
  void MouseWheel(int Delta, int ScreenX, int ScreenY);
  // Press and release at one point.
  void Click(int ScreenX, int ScreenY, TMouseButton Button = mbLeft);
  // Keys go to the focused window (the one last shown or raised).
  void KeyDown(std::uint16_t Key);
  void KeyUp(std::uint16_t Key);
  void KeyStroke(std::uint16_t Key);
  void TypeText(const std::string& Text);
  // Modifiers held for the events queued from now on.
  void SetModifiers(TShiftState Modifiers) { FModifiers = Modifiers; }
  // The hotkey is pressed in another program, whose window Focus then has
  // the keyboard (what PasteInto gives it back to).
  void PressHotKey(const std::string& Focus = "another program");
  void SetHotKeyTaken(const std::string& Key) { FTakenHotKey = Key; }
  // The desktop asks the window to close.
  void CloseWindow(TWindowId Window);
  void Post(const TBackendEvent& Event) { FQueue.push_back(Event); }
  std::size_t Pending() const { return FQueue.size(); }
  // The display goes away, as when the X server ends (see OnDisplayLost):
  // the process ends.
  void LoseDisplay() { EndWithDisplayLost("lost the display"); }
  // Advances the virtual clock.
  void Advance(std::uint64_t Milliseconds) { FNow += Milliseconds; }
  std::function<void()> OnIdle;

  // ---- Inspection ----
  struct TWindowState {
    TWindowParams Params;  // Bounds in device pixels
    bool Visible = false;
    bool Minimized = false;
    std::vector<TWindowParams> Shows;  // the state the window was mapped with, each time
    TBitmap Frame;                     // the pixels last presented, magnified by the scale
    int PresentCount = 0;
    TRect LastDirty;
  };
  const TWindowState* Window(TWindowId Window) const;
  // Shown windows, bottom to top.
  std::vector<TWindowId> ZOrder() const;
  TWindowId Captured() const { return FCapture; }
  TWindowId Focused() const { return FFocus; }
  int SoundCount() const { return FSoundCount; }
  // Every busy span begun, with the depth it began at and its delay, and
  // how many are still open.
  struct TBusySpan {
    int Depth = 0;
    int DelayMs = 0;
  };
  const std::vector<TBusySpan>& BusySpans() const { return FBusySpans; }
  int BusyDepth() const { return FBusyDepth; }
  const std::string& LastSound() const { return FLastSound; }
  // The hotkey registered (empty: none), and each paste: the window it went
  // to, a space, and its keys.
  const std::string& HotKey() const { return FHotKey; }
  const std::vector<std::string>& Pastes() const { return FPastes; }
  void ForgetHotKey() {
    FHotKey.clear();
    FPastes.clear();
  }

private:
  TWindowState* Find(TWindowId Window);
  TWindowId WindowAt(TPoint P) const;
  void QueuePointer(TBackendEventKind Kind, TMouseButton Button, int X, int Y);
  TShiftState ButtonState() const;

  int FScreenWidth, FScreenHeight;  // device pixels
  int FScreenBits = 32;
  TRect FWorkArea;  // device pixels
  TDisplayScale FScale;
  std::map<TWindowId, TWindowState> FWindows;
  std::vector<TWindowId> FStack;  // bottom to top
  TWindowId FNextId = 1;
  TWindowId FCapture = 0;
  TWindowId FFocus = 0;
  TWindowId FGrab = 0;  // the window a held button was pressed in
  TPoint FCursor;       // device pixels
  std::deque<TBackendEvent> FQueue;
  TShiftState FModifiers;
  TShiftState FScriptButtons;  // buttons held by the queued script
  std::uint64_t FNow = 0;
  TSharedText FClipboard = EmptySharedText();
  std::string FLastSound;
  int FSoundCount = 0;
  bool FSoundPlaying = false;
  std::vector<TBusySpan> FBusySpans;
  int FBusyDepth = 0;
  std::vector<TRect> FMonitors;  // device pixels; none: the one screen
  std::string FHotKey, FTakenHotKey, FHotKeyFocus;
  std::vector<std::string> FPastes;
};
