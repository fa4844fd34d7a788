#include <gtest/gtest.h>

#include "vcl/controls/EditBuffer.h"

namespace {

TEST(EditBuffer, TypingReplacesTheSelection) {
  TEditBuffer B;
  B.SetText("Enter the text");
  B.SelectAll();
  B.Insert("h");
  B.Insert("\xC3\xA9");  // e-acute, two bytes
  B.Insert("llo");
  EXPECT_EQ(B.Text(), "h\xC3\xA9llo");
  B.MoveTo(3, false);  // just after the e-acute
  B.Backspace();
  EXPECT_EQ(B.Text(), "hllo");
  B.MoveTo(0, false);
  B.DeleteForward();
  EXPECT_EQ(B.Text(), "llo");
}

TEST(EditBuffer, CaretMovesByCharactersAndExtends) {
  TEditBuffer B;
  B.SetText(
      "a\xE2\x82\xAC"
      "b");  // a, euro sign (three bytes), b
  B.MoveTo(0, false);
  B.Right(false);
  B.Right(true);
  EXPECT_EQ(B.SelText(), "\xE2\x82\xAC");
  B.Right(false);  // collapses to the selection's end
  EXPECT_EQ(B.Caret(), 4u);
  B.MoveTo(2, false);  // inside the euro sign: snaps to its start
  EXPECT_EQ(B.Caret(), 1u);
  B.MoveTo(5, true);
  EXPECT_EQ(B.SelText(),
            "\xE2\x82\xAC"
            "b");
  B.Left(false);
  EXPECT_EQ(B.Caret(), 1u);
}

}  // namespace
