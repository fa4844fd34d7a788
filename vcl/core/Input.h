// The input vocabulary shared by every layer: virtual key codes, the shift
// state (modifiers, held pointer buttons, the double-click mark) and the
// pointer buttons. The backends translate the desktop's input into these
// words; the forms and controls read them as they are.
#pragma once

#include <cstdint>

#include "vcl/core/Classes.h"

// Virtual key codes. Letters and digits are their upper-case ASCII codes
// ('A'..'Z', '0'..'9'); 0 is a key that has no code here.
constexpr std::uint16_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                        VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
                        VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                        VK_INSERT = 0x2D, VK_DELETE = 0x2E;
// The function keys have consecutive codes.
constexpr std::uint16_t VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
                        VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B;

// Modifiers and pointer buttons held, and ssDouble on the second press of a
// double click.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The shift-state item of a held pointer button.
constexpr TShiftStateItem ButtonShift(TMouseButton Button) {
  return Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle;
}
