// The main window's keys, pressed as a user presses them, and the find line.
#include <algorithm>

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

// A list longer than one go: the key lists the first rows found, the timer
// of the find line the others, a few at each tick (the fixture's clock moves
// on between steps, so that a tick or two comes after each), and the keys
// act on the rows shown meanwhile.
TEST_F(KeysTest, ALongListIsFilteredInGoesAndKeysActOnTheRowsShown) {
  std::string File;
  TClips Matches;
  for (int I = 0; I < 30; ++I) {
    File += "Match " + std::to_string(I) + "\r\nother\r\n";
    Matches.push_back("Match " + std::to_string(I));
  }
  WriteFile("Varnoth.Man", File);
  // The list shows the start of Whole, and not all of it yet.
  const auto Partly = [&](const TClips& Whole) {
    const TClips Shown = Clips();
    EXPECT_GE(Shown.size(), 4u);
    EXPECT_LT(Shown.size(), Whole.size());
    EXPECT_TRUE(std::equal(Shown.begin(), Shown.end(), Whole.begin()));
    EXPECT_TRUE(Form1->FindLine()->Searching());
  };
  TClips Two;
  for (const char* T : {"Match 2", "Match 20", "Match 21", "Match 22", "Match 23", "Match 24", "Match 25", "Match 26",
                        "Match 27", "Match 28", "Match 29"})
    Two.push_back(T);
  TClips Left = Matches;
  Left.erase(Left.begin() + 25);
  TFindBudget Small;
  Small.Rows = 4;
  Run({[&] {
         Form1->FindLine()->SetBudget(Small);
         Press('F', {ssCtrl});
       },
       [&] { Type("match"); },
       [&] {
         Partly(Matches);
         Type(" 2");  // narrows among the rows found so far and the rest
       },
       [&] {
         Partly(Two);
         H->KeyStroke(VK_BACK);
         H->KeyStroke(VK_BACK);
       },
       [&] {
         Partly(Matches);
         Form1->FindLine()->Complete();
         EXPECT_EQ(Clips(), Matches);
         EXPECT_FALSE(Form1->FindLine()->Searching());
         ClickItem(0);
         Press(VK_END);
         for (int I = 0; I < 4; ++I) Press(VK_UP);  // "Match 25", selected
         Press(VK_DELETE);
       },
       [&] {
         // The clips found again in goes: the focus waits for its row.
         Partly(Left);
         EXPECT_EQ(Form1->List->ItemIndex(), Clips().size() > 25 ? 25 : 0);
         EXPECT_EQ(Form1->ActiveControl(), Form1->List);
         Form1->FindLine()->Complete();
         EXPECT_EQ(Clips(), Left);
         EXPECT_EQ(Form1->List->ItemIndex(), 25);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "Match 26");
         H->KeyStroke(VK_ESCAPE);
       },
       [&] {
         EXPECT_EQ(Clips().size(), 59u);
         EXPECT_EQ(Form1->List->ItemIndex(), 51);  // "Match 26" among every clip
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man").find("Match 25\r\n"), std::string::npos);
}

// The focus waits for its row after a Remove, unless the user moves it
// meanwhile.
TEST_F(KeysTest, AFocusMovedWhileTheRowsComeStaysWhereTheUserPutIt) {
  std::string File;
  for (int I = 0; I < 30; ++I) File += "Match " + std::to_string(I) + "\r\n";
  WriteFile("Varnoth.Man", File);
  TFindBudget Small;
  Small.Rows = 4;
  Run({[&] {
         Form1->FindLine()->SetBudget(Small);
         Press('F', {ssCtrl});
         Type("match");
       },
       [&] {
         Form1->FindLine()->Complete();
         ClickItem(0);
         Press(VK_END);
         Press(VK_UP);
         Press(VK_DELETE);  // "Match 28"
       },
       [&] {
         ASSERT_TRUE(Form1->FindLine()->Searching());
         EXPECT_EQ(Form1->List->ItemIndex(), 0);
         Press(VK_DOWN);
       },
       [&] {
         Form1->FindLine()->Complete();
         EXPECT_EQ(Clips().size(), 29u);
         EXPECT_EQ(Form1->List->ItemIndex(), 1);
         CloseProgram();
       }});
}

// Folded on a thread of its own (as a long list is), while the user types,
// deletes and closes the line: the same clips are found.
TEST_F(KeysTest, AListFoldedOnAThreadFindsTheSameClips) {
  std::string File;
  for (int I = 0; I < 3000; ++I) File += "Köln " + std::to_string(I) + "\r\nANDERE\r\n";
  WriteFile("Varnoth.Man", File);
  TFindBudget Threaded;
  Threaded.FoldAtOnce = 0;
  Run({[&] {
         Form1->FindLine()->SetBudget(Threaded);
         Press('F', {ssCtrl});
         Type("KÖLN 1");
       },
       [&] {
         Form1->FindLine()->Complete();
         EXPECT_EQ(Clips().size(), 1111u);  // 1, 10..19, 100..199, 1000..1999
         EXPECT_EQ(Clips().front(), "Köln 1");
         ClickItem(0);
         Press(VK_DELETE);  // the list changes: folded anew
       },
       [&] {
         Form1->FindLine()->Complete();
         EXPECT_EQ(Clips().size(), 1110u);
         Press('F', {ssCtrl});  // back in the line, its text selected
         Type("KÖLN 19");
       },
       [&] {
         Form1->FindLine()->Complete();
         // "Köln 19", "Köln 190".."Köln 199", "Köln 1900".."Köln 1999"
         EXPECT_EQ(Clips().size(), 111u);
         H->KeyStroke(VK_ESCAPE);
       },
       [&] {
         EXPECT_EQ(Clips().size(), 5999u);
         Press('F', {ssCtrl});
         Type("andere");
         H->KeyStroke(VK_ESCAPE);  // closed while the thread may still fold
       },
       [&] {
         EXPECT_FALSE(Form1->FindLine()->IsOpen());
         CloseProgram();
       }});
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

// A list folded on a thread (from a snapshot: the store changes meanwhile),
// searched in goes of a few clips each: every go's answer is the start of
// the whole one, and the whole one is the answer of a list folded at once.
TEST(ClipMatcherTest, FoldedOnAThreadAndSearchedInGoesItAnswersAsAtOnce) {
  TListItemStore Clips;
  for (int I = 0; I < 20000; ++I)
    Clips.Append((I % 3 ? "Straße " : "STRASSE ") + std::to_string(I) + (I % 7 ? " Ärger" : " ärger"));
  const TCaseFolding Fold;
  TClipMatcher AtOnce(Clips, Fold);
  TClipMatcher OnThread(Clips, Fold, 0);
  TClipMatcher InGoes(Clips, Fold, 0);
  for (int I = 0; I < Clips.Count(); I += 3) Clips.Put(I, "changed after the snapshot");
  TFindBudget Go;
  Go.Bytes = 1;  // a block's clips at a time
  Go.Candidates = 500;
  const char* Texts[] = {"straße 1", "straße 12", "strasse", "1 är", "ärger", "straße 1", "zzz", "99"};
  for (const char* Text : Texts) {
    const std::vector<int> Whole = AtOnce.Find(Text);
    EXPECT_EQ(OnThread.Find(Text), Whole) << Text;
    InGoes.Start(Text);
    std::vector<int> Before;
    for (int Goes = 0; !InGoes.Done(); ++Goes) {
      ASSERT_LT(Goes, 100000) << Text;
      InGoes.Step(Go);
      const std::vector<int>& Part = InGoes.Found();
      ASSERT_LE(Part.size(), Whole.size()) << Text;
      ASSERT_TRUE(std::equal(Before.begin(), Before.end(), Part.begin())) << Text;  // only grows
      ASSERT_TRUE(std::equal(Part.begin(), Part.end(), Whole.begin())) << Text;     // the start of the whole
      Before = Part;
    }
    EXPECT_EQ(InGoes.Found(), Whole) << Text;
  }
}

// A matcher dropped while its thread folds stops the thread.
TEST(ClipMatcherTest, DroppedWhileFoldingItStopsItsThread) {
  TListItemStore Clips;
  for (int I = 0; I < 50000; ++I) Clips.Append("clip " + std::to_string(I));
  const TCaseFolding Fold;
  for (int I = 0; I < 3; ++I) {
    TClipMatcher M(Clips, Fold, 0);
    if (I == 1) {
      EXPECT_EQ(M.Find("clip 4999").size(), 11u);
    }
    Clips.Delete(0);
  }
}

}  // namespace
