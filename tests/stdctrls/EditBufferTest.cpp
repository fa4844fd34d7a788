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

TEST(EditBuffer, CaretAndDeletionTakeWholeClusters) {
  // A letter with two combining marks, a flag of two regional indicators,
  // Hebrew shin with a point, and an x: four clusters, in logical order.
  const std::string Accented = "e\xCC\x81\xCC\xA3", Flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",
                    Shin = "\xD7\xA9\xD7\x81";
  TEditBuffer B;
  B.SetText(Accented + Flag + Shin + "x");
  const std::size_t Ends[] = {Accented.size(), Accented.size() + Flag.size(),
                              Accented.size() + Flag.size() + Shin.size(), B.Text().size()};
  for (const std::size_t End : Ends) {
    B.Right(false);
    EXPECT_EQ(B.Caret(), End);
  }
  for (std::size_t K = 4; K-- > 0;) {
    B.Left(false);
    EXPECT_EQ(B.Caret(), K == 0 ? 0 : Ends[K - 1]);
  }
  B.MoveTo(Ends[1], false);
  B.Backspace();  // the whole flag
  EXPECT_EQ(B.Text(), Accented + Shin + "x");
  B.MoveTo(0, false);
  B.DeleteForward();  // the letter with both marks
  EXPECT_EQ(B.Text(), Shin + "x");
  B.Right(true);
  EXPECT_EQ(B.SelText(), Shin);
}
