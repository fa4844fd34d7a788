// The CLIPBOARD selection of X11, kept by a hidden window on a connection of
// our own: we own the selection when text is set and answer the requests of
// other programs (TARGETS, UTF8_STRING, STRING, TEXT, large texts in INCR
// steps); we read the selection of others for pasting; at program end we hand
// the text to a running clipboard manager (SAVE_TARGETS on CLIPBOARD_MANAGER)
// so that it outlives us.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class TX11Clipboard {
public:
  // Connects to the display named by DISPLAY; Valid() tells whether it could.
  TX11Clipboard();
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  bool Valid() const;
  // The connection's file descriptor, to wait on alongside other input.
  int Fd() const;

  // Takes the selection with Text (UTF-8).
  void SetText(const std::string& Text);
  // The clipboard's text: ours while we own it, else the owner's converted
  // to UTF-8, waiting at most Timeout for it; empty when there is none.
  std::string Text(std::chrono::milliseconds Timeout = std::chrono::milliseconds(1000));
  bool Owned() const;

  // Answers whatever the other programs asked; never blocks.
  void Pump();
  // Hands the text to the clipboard manager, if one runs and we own the
  // selection, waiting at most Timeout for it to take it. True when it did.
  bool HandOver(std::chrono::milliseconds Timeout = std::chrono::milliseconds(2000));

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
