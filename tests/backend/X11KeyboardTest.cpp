// The X11 backend's words for keys and pixels, without a display: key
// symbols of several layouts to virtual key codes and text, modifier masks
// to shift states, and colours to the pixels of true-colour and colour-map
// visuals.
#include <vector>

// GoogleTest before Xlib, whose macros (None ...) would clash with it.
// clang-format off
#include <gtest/gtest.h>
#include "vcl/backend/x11/X11Keyboard.h"
#include "vcl/backend/x11/X11Frame.h"
#include <X11/keysym.h>
// clang-format on

namespace {

TEST(X11Keyboard, KeySymsBecomeVirtualKeys) {
  struct {
    unsigned long Sym;
    std::uint16_t Vk;
  } const Cases[] = {
      {XK_a, 'A'},
      {XK_Z, 'Z'},
      {XK_0, '0'},
      {XK_KP_7, '7'},
      {XK_F1, VK_F1},
      {XK_F12, VK_F12},
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_ISO_Left_Tab, VK_TAB},
      {XK_Escape, VK_ESCAPE},
      {XK_KP_Home, VK_HOME},
      {XK_KP_Delete, VK_DELETE},
      {XK_Shift_R, VK_SHIFT},
      {XK_Control_L, VK_CONTROL},
      {XK_Alt_R, VK_MENU},
      {XK_Next, VK_NEXT},
      {XK_odiaeresis, 0},
      {XK_Cyrillic_a, 0},
      {XK_dead_acute, 0},
      {XK_Multi_key, 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(VirtualKeyOfKeySym(C.Sym), C.Vk) << std::hex << C.Sym;
}

TEST(X11Keyboard, OtherScriptsAreTold) {
  EXPECT_TRUE(NonLatinLetter(XK_Cyrillic_ze));
  EXPECT_TRUE(NonLatinLetter(XK_Greek_alpha));
  EXPECT_TRUE(NonLatinLetter(0x10005D0));  // Hebrew alef by its code point
  EXPECT_FALSE(NonLatinLetter(XK_a));
  EXPECT_FALSE(NonLatinLetter(XK_odiaeresis));
  EXPECT_FALSE(NonLatinLetter(XK_F5));
  EXPECT_FALSE(NonLatinLetter(0x1000101));  // a with macron: Latin
}

TEST(X11Keyboard, KeySymsTypeTheirCharacters) {
  EXPECT_EQ(KeySymText(XK_a), "a");
  EXPECT_EQ(KeySymText(XK_odiaeresis), "\xC3\xB6");
  EXPECT_EQ(KeySymText(0x1000416), "\xD0\x96");  // Cyrillic Zhe by its code point
  EXPECT_EQ(KeySymText(0x101F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(KeySymText(XK_KP_5), "5");
  EXPECT_EQ(KeySymText(XK_Return), "");
  EXPECT_EQ(KeySymText(XK_BackSpace), "");
  EXPECT_EQ(KeySymText(0x100D800), "");  // a lone surrogate types nothing
  EXPECT_EQ(KeySymText(0x1000007), "");  // nor a control character
}

TEST(X11Keyboard, MasksBecomeShiftStates) {
  EXPECT_EQ(ModifierState(ShiftMask | ControlMask, Mod1Mask), (TShiftState{ssShift, ssCtrl}));
  EXPECT_EQ(ModifierState(Mod1Mask, Mod1Mask), TShiftState{ssAlt});
  // Alt bound elsewhere: Mod1 is then something else.
  EXPECT_EQ(ModifierState(Mod1Mask, Mod4Mask), TShiftState{});
  EXPECT_EQ(ModifierState(Mod4Mask | LockMask, Mod4Mask), TShiftState{ssAlt});
  EXPECT_EQ(ButtonState(Button1Mask | Button3Mask), (TShiftState{ssLeft, ssRight}));
  EXPECT_EQ(ButtonState(Button2Mask | ShiftMask), TShiftState{ssMiddle});
}

Visual TrueVisual(unsigned long R, unsigned long G, unsigned long B) {
  Visual V{};
  V.c_class = TrueColor;
  V.red_mask = R;
  V.green_mask = G;
  V.blue_mask = B;
  return V;
}

TEST(X11PixelFormat, TrueColourKeepsEachChannelsHighBits) {
  Visual Rgb = TrueVisual(0xFF0000, 0xFF00, 0xFF);
  TX11PixelFormat F888(&Rgb, nullptr);
  EXPECT_TRUE(F888.Xrgb());
  EXPECT_EQ(F888.Pixel(RGB(0x12, 0x34, 0x56)), 0x123456u);
  Visual R565 = TrueVisual(0xF800, 0x7E0, 0x1F);
  TX11PixelFormat F565(&R565, nullptr);
  EXPECT_FALSE(F565.Xrgb());
  EXPECT_EQ(F565.Pixel(RGB(0xFF, 0xFF, 0xFF)), 0xFFFFu);
  EXPECT_EQ(F565.Pixel(RGB(0x08, 0x04, 0x08)), (1u << 11) | (1u << 5) | 1u);
  EXPECT_EQ(F565.Pixel(RGB(0x07, 0x03, 0x07)), 0u);
  // Blue first, as some servers have it.
  Visual Bgr = TrueVisual(0xFF, 0xFF00, 0xFF0000);
  TX11PixelFormat FBgr(&Bgr, nullptr);
  EXPECT_FALSE(FBgr.Xrgb());
  EXPECT_EQ(FBgr.Pixel(RGB(0x12, 0x34, 0x56)), 0x563412u);
}

TEST(X11PixelFormat, AColourMapIsAskedOncePerColour) {
  Visual Map{};
  Map.c_class = PseudoColor;
  std::vector<TColor> Asked;
  TX11PixelFormat F(&Map, [&](TColor C) {
    Asked.push_back(C);
    return static_cast<unsigned long>(Asked.size());
  });
  EXPECT_EQ(F.Pixel(RGB(1, 2, 3)), 1u);
  EXPECT_EQ(F.Pixel(RGB(9, 9, 9)), 2u);
  EXPECT_EQ(F.Pixel(RGB(1, 2, 3)), 1u);
  EXPECT_EQ(Asked, (std::vector<TColor>{RGB(1, 2, 3), RGB(9, 9, 9)}));
}

}  // namespace
