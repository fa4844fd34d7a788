// A key that works from any program (a "hotkey"), and keys pressed into
// another program's window, on an X display.
//
// The key is grabbed passively on the root window: the X server then sends
// its presses to us whichever window has the focus. A grab names exact
// modifiers, so it is made once for every combination of the lock
// modifiers (Caps Lock, Num Lock, Scroll Lock) that may be on. Only one
// client may grab a key: when another holds it the server refuses with
// BadAccess, and the grab is given up whole.
//
// Keys for another window are sent through the XTEST extension, as if
// typed, after the focus has gone back to that window.
//
// Everything works against a Display* the caller owns; nothing here waits
// for events. This header stays free of Xlib's headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;  // Xlib's Display

// A key and the modifiers held with it, as a user writes them:
// "Super+V", "Ctrl+Alt+C", "Super+F12", "Shift+Insert". Modifier names are
// Ctrl (Control), Alt, Shift and Super (Win, Mod4), in any case; the key is
// an X key name ("V", "F12", "Insert", "space", "Return").
struct TKeyCombination {
  unsigned Modifiers = 0;  // X modifier bits: ShiftMask, ControlMask, Mod1Mask (Alt), Mod4Mask (Super)
  unsigned long KeySym = 0;
};

// Reads a key combination; nullopt with Error saying what is wrong.
std::optional<TKeyCombination> ParseKeyCombination(std::string_view Text, std::string& Error);

class TX11HotKey {
public:
  enum TResult { hkGrabbed, hkTaken, hkNoKey };

  // The key is grabbed by Grab, and given up when this goes.
  TX11HotKey(_XDisplay* Display, const TKeyCombination& Key);
  ~TX11HotKey();
  TX11HotKey(const TX11HotKey&) = delete;
  TX11HotKey& operator=(const TX11HotKey&) = delete;

  // Grabs the key on the display's root window and waits for the server's
  // answer: hkTaken when another client holds the key (nothing stays
  // grabbed), hkNoKey when the keyboard has no key for it. The server's
  // refusal is an error on the connection: whoever routes the connection's
  // errors (see X11Errors.h) passes each one to NoteError meanwhile.
  TResult Grab();
  void NoteError(int Code, int Request);

  TResult Result() const { return FResult; }
  // Whether an X event (an XEvent*) is a press of the hotkey, with any lock
  // modifiers on.
  bool IsPress(const void* Event) const;

private:
  _XDisplay* FDisplay;
  unsigned FKeyCode = 0;
  unsigned FModifiers = 0;
  std::vector<unsigned> FGrabbed;  // the modifier sets grabbed
  unsigned FLocks = 0;             // the lock modifiers' bits
  TResult FResult = hkNoKey;
  bool FRefused = false;
};

// The window that has the keyboard focus now (0: none), to give it back
// later.
unsigned long FocusedWindow(_XDisplay* Display);

// Gives the focus back to Window (asking the window manager to activate its
// top-level window, and setting it directly too), then presses and releases
// Keys there through XTEST, releasing first any modifier still held down
// (the user's own, from the key that chose the clip). False when the
// display has no XTEST or a key has no key code.
bool SendKeysTo(_XDisplay* Display, unsigned long Window, const TKeyCombination& Keys);
