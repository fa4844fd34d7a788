// The backend: the few services of the desktop that the forms need. Native
// windows that show pixel frames, input events, timers' clock, pointer
// capture, the screen's size and depth, the clipboard and sound. Everything
// above it is shared by both implementations (X11Backend for a real desktop,
// HeadlessBackend for tests and screenshots).
//
// This header must stay free of Xlib's headers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"
#include "vcl/core/Input.h"
#include "vcl/core/SharedText.h"
#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Types.h"

// A native window; 0 is no window.
using TWindowId = std::uint32_t;

enum TWindowFlag {
  wfBorderless,   // no frame or title bar of the desktop
  wfStayOnTop,    // above the normal windows
  wfTooltip,      // a hint window: no focus, no taskbar entry
  wfPopup,        // a popup menu: no taskbar entry, takes the pointer
  wfModal,        // shown modally over the other windows
  wfDisabled,     // takes no input (the other windows while a modal one runs)
  wfSkipTaskbar,  // no taskbar entry
};
using TWindowFlags = TSet<TWindowFlag>;

struct TWindowParams {
  TRect Bounds;  // the client area on the screen
  TWindowFlags Flags;
  std::string Title;
  // The window this one belongs to (a dialog's owner): the desktop keeps it
  // above its owner and treats the two as one program's. 0: none.
  TWindowId Owner = 0;
};

enum class TBackendEventKind {
  MouseMove,
  MouseDown,
  MouseUp,
  MouseWheel,
  MouseLeave,  // the pointer left the window
  KeyDown,
  KeyUp,
  TextInput,  // typed text, UTF-8
  Close,      // the desktop asks the window to close
  Expose,     // the window's pixels must be presented again
  Moved,      // the desktop moved the window (X, Y: its new client origin)
  Minimized,
  Restored,
  FocusIn,
  FocusOut,
  Quit,    // the session ends
  HotKey,  // the key registered with RegisterHotKey was pressed, in any program
};

struct TBackendEvent {
  TBackendEventKind Kind = TBackendEventKind::MouseMove;
  TWindowId Window = 0;
  std::uint64_t Time = 0;        // the backend clock when the event happened
  int X = 0, Y = 0;              // pointer position in the window's client area
  int ScreenX = 0, ScreenY = 0;  // the same on the screen
  TMouseButton Button = mbLeft;
  int WheelDelta = 0;     // positive away from the user
  std::uint16_t Key = 0;  // virtual key code (VK_*, 'A'..'Z', '0'..'9')
  TShiftState State;      // modifiers and buttons held after the event (a press
                          // includes its button, a release no longer does)
  std::string Text;
};

class TBackend {
public:
  virtual ~TBackend() = default;

  // ---- Windows ----
  virtual TWindowId CreateWindow(const TWindowParams& Params) = 0;
  virtual void DestroyWindow(TWindowId Window) = 0;
  // Maps the window with its whole state as last set (flags, owner, bounds):
  // desktops forget a window's state when it is hidden, so every show gives
  // it again.
  virtual void ShowWindow(TWindowId Window) = 0;
  virtual void HideWindow(TWindowId Window) = 0;
  // Moves and sizes the client area (screen coordinates).
  virtual void SetWindowBounds(TWindowId Window, const TRect& Bounds) = 0;
  virtual void SetWindowFlags(TWindowId Window, TWindowFlags Flags) = 0;
  // Makes the window belong to Owner (0: to none); see TWindowParams::Owner.
  virtual void SetWindowOwner(TWindowId Window, TWindowId Owner) = 0;
  virtual void SetWindowTitle(TWindowId Window, const std::string& Title) = 0;
  virtual void SetWindowIcon(TWindowId Window, const TBitmap& Icon) = 0;
  // Brings the window to the front and gives it the keyboard.
  virtual void RaiseWindow(TWindowId Window) = 0;
  virtual void MinimizeWindow(TWindowId Window) = 0;
  virtual void RestoreWindow(TWindowId Window) = 0;
  // Shows Frame's pixels (client-sized) in the window; only Dirty (frame
  // coordinates) has changed since the last present.
  virtual void Present(TWindowId Window, const TBitmap& Frame, const TRect& Dirty) = 0;
  // Moves Window with the pointer as a title bar does, the left button having
  // gone down at Press (screen coordinates): true when the desktop's window
  // manager took the move over (it follows the pointer until the button is
  // released); false when the caller must move the window itself.
  virtual bool BeginWindowMove(TWindowId Window, TPoint Press) {
    (void)Window;
    (void)Press;
    return false;
  }

  // ---- Input ----
  // An edit field takes the keyboard: from now on typed text comes through
  // the desktop's input method (dead keys, compose sequences), which is
  // opened the first time. Nothing before needs it.
  virtual void StartTextInput() {}
  // The next event, waiting at most TimeoutMs milliseconds (negative: no
  // limit). An idle program sleeps here.
  virtual std::optional<TBackendEvent> WaitEvent(int TimeoutMs) = 0;
  // Sends every pointer event to Window, also outside it (0 releases).
  virtual void SetCapture(TWindowId Window) = 0;
  virtual TPoint CursorPos() = 0;
  virtual TRect ScreenRect() = 0;
  // The whole-number magnification of every window on the display (see
  // Scale.h). Everything above the backend works in unmagnified pixels:
  // window bounds, pointer positions, CursorPos and ScreenRect included.
  virtual int Scale() const { return 1; }
  // The part of the screen that windows may take: the screen less the
  // desktop's panels and docks.
  virtual TRect WorkArea() { return ScreenRect(); }
  // The same for the monitor that shows the most of Bounds (the nearest one
  // when none does), on a display of several monitors.
  virtual TRect WorkAreaAt(const TRect& Bounds) {
    (void)Bounds;
    return WorkArea();
  }
  // Bits a pixel of the screen takes: 8 on a 256-colour display, 16, or 32 on
  // a true-colour one.
  virtual int ScreenBitsPerPixel() = 0;
  // An operation that may keep the program from answering begins or ends
  // (they nest): once one has run DelayMs, the desktop's busy pointer shows
  // over the program's windows until the last one ends. A quick operation
  // changes nothing on the screen.
  virtual void BeginBusy(int DelayMs) { (void)DelayMs; }
  virtual void EndBusy() {}

  // ---- Clipboard ----
  // Takes the clipboard with Text (UTF-8), kept as it is shared until
  // another text takes its place: the backend copies none of it, however
  // many programs ask for it. A backend overriding this says
  // `using TBackend::SetClipboardText;` to keep the form below.
  virtual void SetClipboardText(TSharedText Text) = 0;
  void SetClipboardText(const std::string& Text) { SetClipboardText(MakeSharedText(Text)); }
  virtual std::string ClipboardText() = 0;

  // ---- A key from any program ----
  // Makes Key, written as "Super+V" or "Ctrl+Alt+C", a key of the whole
  // display: each press, whichever program has the focus, gives a HotKey
  // event. False, with Error saying why, when Key names no key or another
  // program holds it.
  virtual bool RegisterHotKey(const std::string& Key, std::string& Error) {
    (void)Key;
    Error = "this display takes no keys for the whole desktop";
    return false;
  }
  // Gives the keyboard back to the window that had it when the hotkey was
  // last pressed and presses Keys ("Ctrl+V", "Shift+Insert") in it, as the
  // user would. False when that cannot be done.
  virtual bool PasteInto(const std::string& Keys) {
    (void)Keys;
    return false;
  }

  // ---- Sound ----
  // Plays a WAV file or WAV data asynchronously; a new sound cuts off the one
  // playing. Returns false when the sound cannot be played.
  virtual bool PlaySoundFile(const std::string& FileName) = 0;
  virtual bool PlaySoundData(std::span<const std::uint8_t> Wav) = 0;
  virtual void StopSound() = 0;

  // ---- Time ----
  // A monotonic clock in milliseconds.
  virtual std::uint64_t Now() = 0;

  // Called once when the program ends (the clipboard is handed over here).
  virtual void Shutdown() {}

  // ---- Descriptors besides the display ----
  // A wait for events also ends, without an event, when one of these
  // descriptors is readable (a file watch, a worker thread's signal); the
  // application then serves it.
  void WatchDescriptor(int Fd);
  void UnwatchDescriptor(int Fd);
  const std::vector<int>& WatchedDescriptors() const { return FWatched; }
  // Whether one of them is readable now.
  bool WatchedReady() const;

  // ---- Ending from another thread ----
  // Asks the program to end as when the session ends: the event wait in
  // progress, or the next one, returns a Quit event. The one call that is
  // safe from any thread (a termination signal's thread makes it).
  void PostQuit() {
    FQuitPosted.store(true);
    Wake();
  }

  // ---- Losing the display ----
  // The connection to the desktop can break: the X server ended, the session
  // was killed. The backend then writes why on the standard error stream,
  // calls OnDisplayLost once, from inside whichever of its calls found out,
  // hands the clipboard over if it still can, and ends the process with
  // status 1; returning into the call that found out would wait for ever on
  // the dead connection. OnDisplayLost saves what must not be lost and must
  // not wait for input: from then on every call of the backend returns at
  // once without touching the display (windows are not made, a wait for an
  // event returns Quit).
  std::function<void()> OnDisplayLost;
  bool DisplayLost() const { return FDisplayLost.load(); }

protected:
  // For a backend whose display is gone: see OnDisplayLost. Reason ends the
  // sentence "<program>: " on the standard error stream. Returns, doing
  // nothing, only when the loss is being handled already (a second
  // connection breaking meanwhile).
  void EndWithDisplayLost(const std::string& Reason);
  // True once after PostQuit: every WaitEvent asks before it waits.
  bool TakePostedQuit() { return FQuitPosted.exchange(false); }
  // Ends a wait in progress early; called from any thread.
  virtual void Wake() {}

private:
  std::vector<int> FWatched;
  std::atomic<bool> FQuitPosted{false};
  std::atomic<bool> FDisplayLost{false};
};

// Around an operation that may take long (sorting, reading or clearing a
// long list): the busy pointer shows if it still runs after DelayMs.
class TBusyPointer {
public:
  explicit TBusyPointer(int DelayMs = 100);
  ~TBusyPointer();
  TBusyPointer(const TBusyPointer&) = delete;
  TBusyPointer& operator=(const TBusyPointer&) = delete;

private:
  TBackend* FBackend;
};

// The backend in use, or nullptr before one is installed. The application
// installs one when it starts; tests install a HeadlessBackend.
TBackend* Backend();
// Installs Value as the backend in use (nullptr removes it) and returns the
// previous one.
std::unique_ptr<TBackend> InstallBackend(std::unique_ptr<TBackend> Value);
// True when a desktop (an X display) can be reached.
bool DisplayAvailable();
// Asks the desktop to bring a window of another process (Pid) to the front
// and give it the focus (a program that runs once per user, started again).
// Uses a connection of its own to the display named by DISPLAY. False when
// there is no display or the process shows no window there.
bool ActivateProcessWindow(long Pid);
// A backend for this process: X11 on a desktop, else headless.
std::unique_ptr<TBackend> CreateDefaultBackend();
