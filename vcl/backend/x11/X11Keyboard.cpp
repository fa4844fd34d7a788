/*
 * Turns X key symbols, event state masks and untranslated keys into the toolkit's virtual key
 * codes, shift states and UTF-8 text. The functions keep no state and do not call the X server, so
 * the caller picks the key symbol for the right group and passes the mask that Alt is bound to. A
 * symbol that has no counterpart gives 0, false or an empty string and not an error.
 */
#include "vcl/backend/x11/X11Keyboard.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include "vcl/text/Utf8Text.h"

namespace {

// UTF-8 of a code point; "" for a control character or a surrogate.
std::string Utf8(std::uint32_t C) {
  // The upper bound and the surrogate gap have to be tested before AppendUtf8, since KeySymText
  // passes on any symbol in the Unicode range unchecked: 0x100D800 arrives here as 0xD800 and
  // types nothing.
  if (C < 0x20 || (C >= 0x7F && C < 0xA0) || (C >= 0xD800 && C < 0xE000) || C > 0x10FFFF) return {};
  std::string S;
  utf8text::AppendUtf8(S, static_cast<char32_t>(C));
  return S;
}

}  // namespace

std::uint16_t VirtualKeyOfKeySym(unsigned long K) {
  // Both cases of a letter give one code: XK_c is XK_a + 2 and becomes 'A' + 2, the same 'C' that
  // XK_C gives. Whether Shift was down has to be read from the shift state.
  if (K >= XK_a && K <= XK_z) return static_cast<std::uint16_t>('A' + (K - XK_a));
  if (K >= XK_A && K <= XK_Z) return static_cast<std::uint16_t>(K);
  if (K >= XK_0 && K <= XK_9) return static_cast<std::uint16_t>(K);
  if (K >= XK_F1 && K <= XK_F12) return static_cast<std::uint16_t>(VK_F1 + (K - XK_F1));
  switch (K) {
    case XK_BackSpace:
      return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:  // Shift+Tab
    case XK_KP_Tab:
      return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_space:
    case XK_KP_Space:
      return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    default:
      // Only the digit symbols of the keypad land here; its navigation symbols, such as
      // XK_KP_Home, were matched above. XK_KP_7 becomes '7', the code of the key in the top row.
      if (K >= XK_KP_0 && K <= XK_KP_9) return static_cast<std::uint16_t>('0' + (K - XK_KP_0));
      return 0;
  }
}

bool NonLatinLetter(unsigned long K) {
  // The legacy key symbols of the other scripts (Cyrillic 0x6xx, Greek 0x7xx,
  // Arabic, Hebrew, Thai ...), and letters given by their code point.
  if (K >= 0x4A1 && K <= 0xDFF) return true;
  // Code points below 0x370 are Latin letters with accents and the like, which are not another
  // script: 0x1000142 gives 0x142 and false, 0x1000416 gives 0x416 and true.
  if (K >= 0x1000100 && K <= 0x110FFFF) return (K - 0x1000000) >= 0x370;
  return false;
}

TShiftState ModifierState(unsigned State, unsigned AltMask) {
  TShiftState S;
  if (State & ShiftMask) S.Include(ssShift);
  if (State & ControlMask) S.Include(ssCtrl);
  // An AltMask of 0 stands for a server that binds Alt to no modifier; ssAlt is then left out
  // whatever State holds.
  if (AltMask != 0 && (State & AltMask)) S.Include(ssAlt);
  return S;
}

TShiftState ButtonState(unsigned State) {
  TShiftState S;
  if (State & Button1Mask) S.Include(ssLeft);
  if (State & Button2Mask) S.Include(ssMiddle);
  if (State & Button3Mask) S.Include(ssRight);
  return S;
}

std::string KeySymText(unsigned long K) {
  // Latin-1's printable characters are their own code points, and every
  // other character has the key symbol 0x1000000 + its code point.
  if ((K >= 0x20 && K <= 0x7E) || (K >= 0xA0 && K <= 0xFF)) return Utf8(static_cast<std::uint32_t>(K));
  if (K >= 0x1000100 && K <= 0x110FFFF) return Utf8(static_cast<std::uint32_t>(K - 0x1000000));
  if (K >= XK_KP_0 && K <= XK_KP_9) return Utf8(static_cast<std::uint32_t>('0' + (K - XK_KP_0)));
  switch (K) {
    case XK_KP_Space:
      return " ";
    case XK_KP_Decimal:
      return ".";
    case XK_KP_Add:
      return "+";
    case XK_KP_Subtract:
      return "-";
    case XK_KP_Multiply:
      return "*";
    case XK_KP_Divide:
      return "/";
    case XK_KP_Equal:
      return "=";
    case XK_EuroSign:
      return "\u20AC";
    default:
      return {};
  }
}
