// The backend of a real desktop: SDL2 windows with software surfaces, SDL's
// input, timers' clock and audio, and our own X11 clipboard.
#pragma once

#include <map>
#include <memory>

#include "vcl/backend/Backend.h"

struct SDL_Window;
class TX11Clipboard;
class TSound;

class TSdlBackend : public TBackend {
public:
  // Throws Exception when SDL cannot reach the display.
  TSdlBackend();
  ~TSdlBackend() override;

  TWindowId CreateWindow(const TWindowParams& Params) override;
  void DestroyWindow(TWindowId Window) override;
  void ShowWindow(TWindowId Window) override;
  void HideWindow(TWindowId Window) override;
  void SetWindowBounds(TWindowId Window, const TRect& Bounds) override;
  void SetWindowFlags(TWindowId Window, TWindowFlags Flags) override;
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
  int ScreenBitsPerPixel() override { return FScreenBits; }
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
  std::optional<TBackendEvent> Translate(const void* SdlEvent);
  int DisplayFd();

  std::map<TWindowId, SDL_Window*> FWindows;
  std::map<TWindowId, TWindowFlags> FFlags;
  std::unique_ptr<TX11Clipboard> FClipboard;
  std::unique_ptr<TSound> FSound;
  std::string FLocalClipboard;  // when no X connection of our own could be made
  int FDisplayFd = -1;
  int FScreenBits = 0;
  int FWakeFd = -1;  // an eventfd in the wait's poll set, written by Wake
};
