// The keyboard of X11 in the words of vcl/core/Input.h: a key symbol as the
// keyboard extension reports it for the key's group (layout) becomes a
// virtual key code, and the modifier mask of an event a shift state.
//
// This header stays free of Xlib's headers (and their macros).
#pragma once

#include <cstdint>
#include <string>

#include "vcl/core/Input.h"

// The virtual key code of a key symbol (letters of either case and digits are
// their upper-case ASCII codes, the keypad's keys those of the keys they
// stand for), or 0 for a symbol without one.
std::uint16_t VirtualKeyOfKeySym(unsigned long KeySym);

// Whether a key symbol is a letter of a script other than the Latin one
// (Cyrillic, Greek ...): such a key takes the code of the Latin letter its
// place has in another group of the keyboard, as desktops do for shortcuts.
bool NonLatinLetter(unsigned long KeySym);

// The modifiers of an X event's state mask: AltMask is the ModN mask that
// Alt is bound to on this server (Mod1 on nearly every one).
TShiftState ModifierState(unsigned State, unsigned AltMask);
// The pointer buttons of an X event's state mask.
TShiftState ButtonState(unsigned State);

// The text a key symbol types when no input method is open: its character
// in UTF-8, or "" for a symbol that types none (a function key, a control
// character).
std::string KeySymText(unsigned long KeySym);
