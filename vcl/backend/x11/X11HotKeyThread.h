// The hotkey for a backend whose X connection the user-interface thread reads:
// a thread with a connection of its own grabs the key and waits for its
// presses, and a short connection of its own presses keys into the window
// the hotkey came from (see x11/X11HotKey.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TX11HotKeyThread {
public:
  // OnPress runs on the thread at each press of the key: it notes the press
  // and wakes the user-interface thread, nothing more.
  explicit TX11HotKeyThread(std::function<void()> OnPress);
  ~TX11HotKeyThread();
  TX11HotKeyThread(const TX11HotKeyThread&) = delete;
  TX11HotKeyThread& operator=(const TX11HotKeyThread&) = delete;

  // Grabs Key ("Super+V") on the display named by DISPLAY and starts
  // waiting for it; false, with Error saying why, when it cannot be had.
  // Once only.
  bool Start(const std::string& Key, std::string& Error);
  // Gives the focus back to the window that had it at the last press and
  // presses Keys there.
  bool PasteInto(const std::string& Keys) const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
