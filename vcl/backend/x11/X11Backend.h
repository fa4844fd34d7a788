// The backend of a real desktop, on Xlib: the program's windows, their
// frames (shared memory, or plain requests to a remote display), the
// pointer and the keyboard (the keyboard extension's symbols for every
// layout; the input method for text once an edit first takes the focus),
// what the window manager is told (ICCCM and EWMH), and the X11 clipboard.
// One wait, on the connections and a wake-up descriptor, sleeps until there
// is something to do.
//
// This header stays free of Xlib's headers (and their macros).
#pragma once

#include <atomic>

#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "vcl/backend/Backend.h"
#include "vcl/backend/Scale.h"

class TX11Clipboard;
class TX11ErrorRoute;
class TX11BusyPointer;
class TSoundPlayer;
class TX11HotKeyThread;
struct TX11State;

class TX11Backend : public TBackend {
public:
  // Throws Exception when the display cannot be reached. Scale magnifies
  // every window (1..MaxScale); 0 takes the desktop's setting (GDK_SCALE,
  // else Xft.dpi), else 1.
  explicit TX11Backend(int Scale = 0);
  ~TX11Backend() override;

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
  bool BeginWindowMove(TWindowId Window, TPoint Press) override;
  void StartTextInput() override;
  std::optional<TBackendEvent> WaitEvent(int TimeoutMs) override;
  void SetCapture(TWindowId Window) override;
  TPoint CursorPos() override;
  TRect ScreenRect() override;
  int Scale() const override { return FScale.Factor(); }
  TRect WorkArea() override;
  TRect WorkAreaAt(const TRect& Bounds) override;
  // The key is grabbed and waited for by a thread with a connection of its
  // own, which wakes this backend's wait at each press.
  bool RegisterHotKey(const std::string& Key, std::string& Error) override;
  bool PasteInto(const std::string& Keys) override;
  int ScreenBitsPerPixel() override { return FScreenBits; }
  void BeginBusy(int DelayMs) override;
  void EndBusy() override;
  using TBackend::SetClipboardText;
  void SetClipboardText(TSharedText Text) override;
  std::string ClipboardText() override;
  bool PlaySoundFile(const std::string& FileName) override;
  bool PlaySoundData(std::span<const std::uint8_t> Wav) override;
  void StopSound() override;
  std::uint64_t Now() override;
  void Shutdown() override;

protected:
  void Wake() override;

private:
  struct TWin;
  TWin* Find(TWindowId Window);
  TWin* FindX(unsigned long XWindow);
  // Whether XWindow is one of this backend's windows (the clipboard refuses
  // requests that name one as requestor).
  bool OwnsXWindow(unsigned long XWindow) { return FindX(XWindow) != nullptr; }
  void MakeXWindow(TWin& W);
  void ConnectionLost(const std::string& DisplayName);
  void Translate(const void* XEvent);
  void Push(TBackendEvent Event);
  // The clipboard, its connection made at the first call; null when it
  // cannot be made.
  TX11Clipboard* Clipboard();

  TDisplayScale FScale;
  std::unique_ptr<TX11State> FX;
  std::unique_ptr<TX11ErrorRoute> FErrors;
  std::map<TWindowId, std::unique_ptr<TWin>> FWindows;
  TWindowId FNextId = 1;
  std::deque<TBackendEvent> FEvents;  // made of X events, not yet taken
  std::unique_ptr<TX11Clipboard> FClipboard;
  bool FClipboardTried = false;
  std::unique_ptr<TSoundPlayer> FSound;
  std::unique_ptr<TX11HotKeyThread> FHotKey;
  std::atomic<bool> FHotKeyPressed{false};  // set by the hotkey's thread
  // Made at the first busy operation; its thread shows the busy pointer.
  std::unique_ptr<TX11BusyPointer> FBusyPointer;
  int FBusyDepth = 0;
  std::string FLocalClipboard;  // when no X connection of our own could be made
  int FScreenBits = 0;
  int FWakeFd = -1;  // an eventfd in the wait's poll set, written by Wake
};
