// Key combinations as a user writes them for the hotkey and the paste keys.
#include <gtest/gtest.h>

#include "vcl/backend/x11/X11HotKey.h"

// After the test framework: X's headers define names such as None.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

TEST(KeyCombination, NamesAreReadAsTheUserWritesThem) {
  const struct {
    const char* Text;
    unsigned Modifiers;
    unsigned long KeySym;
  } Good[] = {
      {"Super+V", Mod4Mask, XK_v},
      {"super+v", Mod4Mask, XK_v},
      {"Ctrl+Alt+C", ControlMask | Mod1Mask, XK_c},
      {" Control + alt + c ", ControlMask | Mod1Mask, XK_c},
      {"Super+F12", Mod4Mask, XK_F12},
      {"Shift+Insert", ShiftMask, XK_Insert},
      {"shift+insert", ShiftMask, XK_Insert},
      {"Win+space", Mod4Mask, XK_space},
      {"F9", 0, XK_F9},
      {"Ctrl+Shift+Return", ControlMask | ShiftMask, XK_Return},
  };
  for (const auto& G : Good) {
    std::string Error;
    const std::optional<TKeyCombination> K = ParseKeyCombination(G.Text, Error);
    ASSERT_TRUE(K) << G.Text << ": " << Error;
    EXPECT_EQ(K->Modifiers, G.Modifiers) << G.Text;
    EXPECT_EQ(K->KeySym, G.KeySym) << G.Text;
  }
  for (const char* Bad : {"", "+", "Super+", "Hyper+V", "Ctrl+NoSuchKey", "Ctrl++", "V+Super"}) {
    std::string Error;
    EXPECT_FALSE(ParseKeyCombination(Bad, Error)) << Bad;
    EXPECT_FALSE(Error.empty()) << Bad;
  }
}

}  // namespace
