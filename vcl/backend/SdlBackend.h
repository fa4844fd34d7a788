// The backend of a real desktop: SDL2 windows with software surfaces, SDL's
// input, timers' clock and audio, and our own X11 clipboard.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "vcl/backend/Backend.h"
#include "vcl/backend/Scale.h"

struct SDL_Window;
class TX11Clipboard;
class TX11ErrorRoute;
class TSound;
class TX11BusyPointer;
class TX11HotKeyThread;

class TSdlBackend : public TBackend {
public:
  // Throws Exception when SDL cannot reach the display. Scale magnifies every
  // window (1..MaxScale); 0 takes the desktop's setting (GDK_SCALE, else
  // Xft.dpi), else 1.
  explicit TSdlBackend(int Scale = 0);
  ~TSdlBackend() override;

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
  std::optional<TBackendEvent> WaitEvent(int TimeoutMs) override;
  void SetCapture(TWindowId Window) override;
  TPoint CursorPos() override;
  TRect ScreenRect() override;
  int Scale() const override { return FScale.Factor(); }
  TRect WorkArea() override;
  TRect WorkAreaAt(const TRect& Bounds) override;
  // The key is grabbed and waited for by a thread with a connection of its
  // own (SDL reads the program's connection and knows no such keys).
  bool RegisterHotKey(const std::string& Key, std::string& Error) override;
  bool PasteInto(const std::string& Keys) override;
  int ScreenBitsPerPixel() override { return FScreenBits; }
  void BeginBusy(int DelayMs) override;
  void EndBusy() override;
  void SetClipboardText(const std::string& Text) override;
  std::string ClipboardText() override;
  bool PlaySoundFile(const std::string& FileName) override;
  bool PlaySoundData(std::span<const std::uint8_t> Wav) override;
  void StopSound() override;
  std::uint64_t Now() override;
  void Shutdown() override;

protected:
  void Wake() override;

private:
  SDL_Window* Find(TWindowId Window) const;
  // Ours whose X window that is, or 0.
  TWindowId WindowOf(unsigned long XWindow) const;
  void ConnectionLost(const std::string& DisplayName);
  std::optional<TBackendEvent> Translate(const void* SdlEvent);
  int DisplayFd();

  TDisplayScale FScale;
  // Made right after SDL starts and ended just before it stops: SDL's own
  // connection to the display reports its errors and its end here.
  std::unique_ptr<TX11ErrorRoute> FErrors;
  std::map<TWindowId, SDL_Window*> FWindows;
  std::map<TWindowId, TWindowFlags> FFlags;
  std::map<TWindowId, TWindowId> FOwners;
  // What each window shows on the X server, as far as this backend knows,
  // so that requests that would change nothing are not made.
  struct TServerState {
    // Where the window was last put, or moved to by the desktop, while it
    // stays put: a move to the same place is skipped (SDL's move costs
    // several round trips). None until it is first put, and none once
    // hidden, since the desktop may move a window it unmaps.
    std::optional<TPoint> Placed;
    // The surface's size at the last present (X: width, Y: height), and the
    // request number of the last present of the whole surface: an exposure
    // the server made before that request, and a size change to the size
    // presented, need no new present.
    TPoint PresentedSize;
    unsigned long WholePresent = 0;
  };
  std::map<TWindowId, TServerState> FServer;
  // The last X event of a pointer (its window and its place on the screen),
  // so that the SDL event made from it needs no question to the X server,
  // and the last exposure's request number, for the SDL event made from it.
  struct TPointerRoot {
    TWindowId Window = 0;
    TPoint Screen;
  } FPointerRoot;
  struct TExposure {
    TWindowId Window = 0;
    unsigned long Serial = 0;
  };
  std::optional<TExposure> FExposure;
  std::uint32_t FUserTime = 0;  // X server time of the user's last key or button
  std::unique_ptr<TX11Clipboard> FClipboard;
  std::unique_ptr<TSound> FSound;
  // Made at the first busy operation; its thread shows the busy pointer.
  std::unique_ptr<TX11BusyPointer> FBusyPointer;
  int FBusyDepth = 0;
  std::string FLocalClipboard;  // when no X connection of our own could be made
  int FDisplayFd = -1;
  int FScreenBits = 0;
  int FWakeFd = -1;  // an eventfd in the wait's poll set, written by Wake
  std::unique_ptr<TX11HotKeyThread> FHotKey;
  std::atomic<bool> FHotKeyPressed{false};  // set by the hotkey's thread
};
