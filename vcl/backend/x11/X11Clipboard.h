// The CLIPBOARD selection of X11, kept by a hidden window on a connection of
// our own: we own the selection when text is set and answer the requests of
// other programs (TARGETS, TIMESTAMP, UTF8_STRING, STRING, TEXT, several at
// once through MULTIPLE, large texts in INCR steps); we read the selection of
// others for pasting; at program end we hand the text to a running clipboard
// manager (SAVE_TARGETS on CLIPBOARD_MANAGER) so that it outlives us.
//
// A request whose requestor is a window of the program's own (the
// clipboard's, or one the backend names, see SetOwnWindows) comes from no
// reader of ours: it is ignored, and nothing of that window is touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TX11Clipboard {
public:
  // A requestor that has not asked for the next step of a large text for
  // this long has given up: its transfer ends. A program reading the
  // clipboard asks for each step as soon as the last one arrives, within
  // milliseconds even on a loaded machine or over a remote connection;
  // five seconds also lets a program that stalls briefly (swapping, a
  // busy main loop) finish, and bounds what dead requestors can hold.
  static constexpr std::chrono::milliseconds TransferIdleLimit{5000};
  // At program end the clipboard manager is waited for while it works, and
  // no longer than this after its last word: a live manager asks for the
  // text within a few milliseconds of being told to save it, and one that
  // stays silent this long will not. Little is lost if the hand-over is
  // given up: the text is whatever the program put there, which the program
  // still has.
  static constexpr std::chrono::milliseconds HandOverSilence{500};
  // And no longer than this in all, even for a manager that keeps asking.
  static constexpr std::chrono::milliseconds HandOverLimit{10000};
  // The most conversions one MULTIPLE request may ask for; a longer list is
  // refused whole.
  static constexpr std::size_t MaxMultiple = 1024;

  // Connects to the display named by DISPLAY; Valid() tells whether it
  // could. OnLost runs once if the connection breaks later (the X server
  // ended), inside whichever call found out; from then on the clipboard is
  // not Valid and touches the connection no more.
  explicit TX11Clipboard(std::function<void(const std::string& DisplayName)> OnLost = {});
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  bool Valid() const;
  // The connection's file descriptor, to wait on alongside other input.
  int Fd() const;

  // The program's other windows (the backend's): IsOwn tells whether an X
  // window is one of them.
  void SetOwnWindows(std::function<bool(unsigned long Window)> IsOwn);

  // Takes the selection with Text (UTF-8), shared: it is sent from as it is
  // to every program that asks, and copied only for one that asks for
  // Latin-1. Null is the empty text.
  void SetText(std::shared_ptr<const std::string> Text);
  // The clipboard's text: ours while we own it, else the owner's converted
  // to UTF-8, waiting at most Timeout for it; empty when there is none.
  std::string Text(std::chrono::milliseconds Timeout = std::chrono::milliseconds(1000));
  bool Owned() const;

  // Answers whatever the other programs asked and ends the transfers they
  // abandoned; never blocks.
  void Pump();
  // Milliseconds until Pump has an abandoned transfer to end, or -1 when
  // none runs: a wait for input should last no longer.
  int PumpTimeout() const;
  // Hands the text to the clipboard manager, if one runs and we own the
  // selection, waiting while it works (see HandOverSilence). True when it
  // took the text.
  bool HandOver(std::chrono::milliseconds Silence = HandOverSilence);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
