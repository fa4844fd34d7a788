// The main window's keys, pressed as a user presses them, and the find line.
#include "ProgramFixture.h"
#include "app/ClipFind.h"

namespace {

using TClips = std::vector<std::string>;

class KeysTest : public ProgramTest {
protected:
  void Press(std::uint16_t Key, TShiftState Modifiers = {}) {
    H->SetModifiers(Modifiers);
    H->KeyStroke(Key);
    H->SetModifiers({});
  }
  static TClips Lines(const std::string& Text) {
    TClips Out;
    std::size_t Start = 0;
    for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
      Out.push_back(Text.substr(Start, End - Start));
    return Out;
  }
};

TEST_F(KeysTest, InsertAndCtrlNOpenTheAddItemWindowAsAddDoes) {
  WriteFile("Varnoth.Man", "one\r\n");
  for (const auto& Stroke : {std::pair<std::uint16_t, TShiftState>{VK_INSERT, {}}, {'N', {ssCtrl}}}) {
    Run({[&] {
           EXPECT_EQ(Form1->ActiveControl(), Form1->List);
           Press(Stroke.first, Stroke.second);
         },
         [&] {
           EXPECT_TRUE(Form4->Visible());
           EXPECT_TRUE(Form4->Modal());
           Type("two");
           H->KeyStroke(VK_RETURN);
         },
         [&] {
           EXPECT_FALSE(Form4->Visible());
           EXPECT_EQ(Clips(), (TClips{"one", "two"}));
           CloseProgram();
         }});
    WriteFile("Varnoth.Man", "one\r\n");
  }
}

TEST_F(KeysTest, DeleteRemovesEverySelectedClipAndNothingElse) {
  WriteFile("Varnoth.Man", "a\r\nb\r\nc\r\nd\r\ne\r\n");
  Run({[&] {
         ClickItem(1);
         ClickItem(3, {ssCtrl});
       },
       [&] {
         ASSERT_EQ(Form1->List->SelCount(), 2);
         Press(VK_DELETE);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "c", "e"}));
         // Nothing selected: Delete removes nothing.
         Form1->List->ClearSelection();
         Press(VK_DELETE);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "c", "e"}));
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "a\r\nc\r\ne\r\n");
}

TEST_F(KeysTest, CtrlCCopiesTheFocusedClipOrTheSelectedOnesOnePerLine) {
  WriteFile("Varnoth.Man", "one\r\ntwo\r\nthree\r\n");
  Run({[&] {
         ClickItem(1);
         Press('C', {ssCtrl});
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "two");
         ClickItem(2, {ssShift});
       },
       [&] { Press('C', {ssCtrl}); },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "two\nthree");
         CloseProgram();
       }});
}

TEST_F(KeysTest, F1ShowsTheHelpAndEscapeRollsTheWindowUpAndDown) {
  Run({[&] { Press(VK_F1); },
       [&] {
         ASSERT_NE(Form3, nullptr);
         EXPECT_TRUE(Form3->Visible());
         H->KeyStroke(VK_ESCAPE);  // closes the help window, the main window stays
       },
       [&] {
         EXPECT_FALSE(Form3->Visible());
         EXPECT_EQ(Form1->Height(), 235);
         H->RaiseWindow(Form1->WindowId());
         Press(VK_ESCAPE);
       },
       [&] {
         EXPECT_EQ(Form1->Height(), 19);
         Press(VK_ESCAPE);
       },
       [&] {
         EXPECT_EQ(Form1->Height(), 235);
         CloseProgram();
       }});
}

TEST_F(KeysTest, TheSortButtonsHintSaysWhetherSortingIsOn) {
  Run({[&] {
         EXPECT_EQ(SortButton()->Hint(), "Sort (off)");
         Click(SortButton());
       },
       [&] {
         EXPECT_EQ(SortButton()->Hint(), "Sort (on)");
         Click(SortButton());
       },
       [&] {
         EXPECT_EQ(SortButton()->Hint(), "Sort (off)");
         CloseProgram();
       }});
}

TEST_F(KeysTest, TypeAheadStaysWithoutAFindLine) {
  WriteFile("Varnoth.Man", "apple\r\nbanana\r\ncherry\r\n");
  Run({[&] { Type("c"); },
       [&] {
         EXPECT_EQ(Form1->List->ItemIndex(), 2);
         EXPECT_EQ(Clips().size(), 3u);
         CloseProgram();
       }});
}

TEST_F(KeysTest, FindShowsTheMatchesAtEachKeyAndEnterCopiesTheFocusedOne) {
  WriteFile("Varnoth.Man", "Grüße aus Köln\r\nplain\r\nKÖLNER Dom\r\nköln\r\nother\r\n");
  Run({[&] { Press('F', {ssCtrl}); },
       [&] {
         TEdit* Line = Form1->FindLine()->Edit();
         ASSERT_NE(Line, nullptr);
         EXPECT_TRUE(Line->Visible());
         EXPECT_FALSE(Form1->Label2->Visible());
         EXPECT_EQ(Form1->ActiveControl(), Line);
         EXPECT_EQ(Clips().size(), 5u);  // nothing typed: every clip
         Type("k");
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"Grüße aus Köln", "KÖLNER Dom", "köln"}));
         Type("Ö");
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"Grüße aus Köln", "KÖLNER Dom", "köln"}));
         Type("lne");
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"KÖLNER Dom"}));
         H->KeyStroke(VK_BACK);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"Grüße aus Köln", "KÖLNER Dom", "köln"}));
         H->KeyStroke(VK_DOWN);  // moves in the list from the find line
       },
       [&] {
         EXPECT_EQ(Form1->List->ItemIndex(), 1);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "KÖLNER Dom");
         H->KeyStroke(VK_ESCAPE);
       },
       [&] {
         // Every clip again, the match still focused; the caption is back.
         EXPECT_EQ(Clips().size(), 5u);
         EXPECT_EQ(Form1->List->ItemIndex(), 2);
         EXPECT_FALSE(Form1->FindLine()->Edit()->Visible());
         EXPECT_TRUE(Form1->Label2->Visible());
         EXPECT_EQ(Form1->ActiveControl(), Form1->List);
         Type("o");  // type-ahead again
       },
       [&] {
         EXPECT_EQ(Form1->List->ItemIndex(), 4);
         CloseProgram();
       }});
}

TEST_F(KeysTest, CommandsOnAFilteredListActOnTheClipsItShows) {
  WriteFile("Varnoth.Man", "x1\r\nmatch a\r\nx2\r\nmatch b\r\nx3\r\nmatch c\r\nx4\r\n");
  Run({[&] { Press('F', {ssCtrl}); }, [&] { Type("match"); },
       [&] {
         ASSERT_EQ(Clips(), (TClips{"match a", "match b", "match c"}));
         ClickItem(1);
       },
       [&] {
         Press(VK_DELETE);  // the list has the focus now
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"match a", "match c"}));
         EXPECT_EQ(Form1->List->ItemIndex(), 1);
         Click(RemoveButton());  // the focused row: "match c"
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"match a"}));
         // Closing the program while the list is filtered saves every clip.
         CloseProgram();
       }});
  EXPECT_EQ(Lines(ReadFile("Varnoth.Man")), (TClips{"x1", "match a", "x2", "x3", "x4"}));
}

TEST_F(KeysTest, CommandsOnEveryClipShowEveryClipFirst) {
  WriteFile("Varnoth.Man", "b one\r\na two\r\nc three\r\n");
  Run({[&] { Press('F', {ssCtrl}); }, [&] { Type("t"); },
       [&] {
         ASSERT_EQ(Clips(), (TClips{"a two", "c three"}));
         Click(SortButton());
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a two", "b one", "c three"}));
         EXPECT_FALSE(Form1->FindLine()->IsOpen());
         Press('F', {ssCtrl});
       },
       [&] { Type("three"); },
       [&] {
         ASSERT_EQ(Clips(), (TClips{"c three"}));
         Click(ClearButton());
       },
       [&] {
         EXPECT_TRUE(Clips().empty());
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "");
}

// ---- The search itself ----

std::vector<int> Found(TClipMatcher& M, const std::string& Text) { return M.Find(Text); }

TEST(ClipMatcherTest, FindsEveryClipHoldingTheTextInAnyCase) {
  TListItemStore Clips;
  for (const char* C : {"Alpha", "BETA", "alphabet", "ÄRGER", "ärgerlich", "Straße", "\xC4rger in 1252", "", "gamma"})
    Clips.Append(C);
  const TCaseFolding Fold;
  TClipMatcher M(Clips, Fold);
  const struct {
    std::string Text;
    std::vector<int> Expected;
  } Cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"alpha", {0, 2}},
      {"ALPHAB", {2}},       // narrowed from the answer before
      {"bet", {1, 2}},       // not held by the text before: all searched again
      {"ä", {3, 4, 6}},      // folded in every alphabet, also a byte read as Windows-1252
      {"Ärger", {3, 4, 6}},  //
      {"ärgerl", {4}},       //
      {"ä", {3, 4, 6}},      // back to a shorter text
      {"hab", {2}},          // "Alpha" and "BETA" side by side do not match
      {"SS", {}},            // folding maps letter to letter: "ß" stays "ß"
      {"straß", {5}},
      {"zzz", {}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Found(M, C.Text), C.Expected) << C.Text;
}

TEST(ClipMatcherTest, AnswersKeptFollowTheClipsRemoved) {
  TListItemStore Clips;
  for (const char* C : {"ab", "x", "abc", "ab", "y", "abcd"}) Clips.Append(C);
  const TCaseFolding Fold;
  TClipMatcher M(Clips, Fold);
  EXPECT_EQ(Found(M, "ab"), (std::vector<int>{0, 2, 3, 5}));
  EXPECT_EQ(Found(M, "abc"), (std::vector<int>{2, 5}));
  M.Remove({1, 2});  // "x" and the first "abc"
  EXPECT_EQ(M.Count(), 4);
  EXPECT_EQ(Found(M, "abc"), (std::vector<int>{3}));       // kept, renumbered
  EXPECT_EQ(Found(M, "ab"), (std::vector<int>{0, 1, 3}));  // the shorter one kept too
  EXPECT_EQ(Found(M, ""), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Found(M, "y"), (std::vector<int>{2}));
}

}  // namespace
