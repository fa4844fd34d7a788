/*
 * Runs the list item store through appends, inserts, deletes and sorting, and checks each result
 * against a plain vector that is given the same edits. The store's snapshot and its merging with
 * another store are read back the same way, with item counts large enough to spread over several
 * blocks. The last tests cover the text helpers: stepping through and repairing UTF-8, and
 * splitting text into lines. An edit made to a store must be made to its vector at the same index
 * and in the same order, or the comparison means nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/controls/ListItems.h"
#include "vcl/controls/Strings.h"
#include "vcl/text/Utf8Text.h"

namespace {

std::vector<std::string> All(const TListItemStore& S) {
  std::vector<std::string> R;
  for (int I = 0; I < S.Count(); ++I) R.push_back(S.Get(I));
  return R;
}

TEST(ListItemStore, SortsCaseInsensitivelyAndStably) {
  TListItemStore S;
  for (const char* T : {"b", "A", "c", "a", "B"}) S.Append(T);
  S.SetKeyed(true);
  S.Sort();
  // "A" was appended before "a" and "b" before "B", so equal texts must keep that order. A place
  // is looked up behind equal items: "aa" goes after "A" and "a", at 2, and the empty text before
  // everything, at 0.
  EXPECT_EQ(All(S), (std::vector<std::string>{"A", "a", "b", "B", "c"}));
  EXPECT_EQ(S.SortedPlace("C"), 5);  // after the equal "c"
  EXPECT_EQ(S.SortedPlace("aa"), 2);
  EXPECT_EQ(S.SortedPlace(""), 0);
}

TEST(ListItemStore, ManyItemsAcrossBlocksKeepOrderAndSelection) {
  // Enough items for several blocks, then inserts and deletes in the middle
  // that split and merge them.
  TListItemStore S;
  std::vector<std::string> Mirror;
  for (int I = 0; I < 3000; ++I) {
    S.Append(std::to_string(I));
    Mirror.push_back(std::to_string(I));
  }
  for (int I = 0; I < 1000; ++I) {
    // The + 1 allows an insert behind the last item. With I = 1 and 3001 items, 7919 % 3002 gives
    // 1915, so the places jump about the list.
    const int At = (I * 7919) % (S.Count() + 1);
    S.Insert(At, "x" + std::to_string(I));
    Mirror.insert(Mirror.begin() + At, "x" + std::to_string(I));
  }
  S.SetSelected(1500, true);
  // Deletes in front of the selected item move its index, so it is recognised later by its text.
  const std::string SelectedText = S.Get(1500);
  for (int I = 0; I < 3500; ++I) {
    // At most 3500 of the 4000 items go, so the divisor never reaches zero. A skipped selected
    // item stays in both the store and the mirror.
    const int At = (I * 104729) % S.Count();
    if (S.Selected(At)) continue;
    S.Delete(At);
    Mirror.erase(Mirror.begin() + At);
  }
  ASSERT_EQ(All(S), Mirror);
  EXPECT_EQ(S.SelCount(), 1);
  int Found = -1;
  for (int I = 0; I < S.Count(); ++I)
    if (S.Selected(I)) Found = I;
  ASSERT_GE(Found, 0);
  EXPECT_EQ(S.Get(Found), SelectedText);
  // The range is given from the last index down to 0, so reversed ends must select just as well.
  S.SelectRange(S.Count() - 1, 0, true);
  EXPECT_EQ(S.SelCount(), S.Count());
  S.ClearSelection();
  EXPECT_EQ(S.SelCount(), 0);
}

TEST(ListItemStore, ASharedCopyKeepsTheBytesItWasTakenWithBlockByBlockWhileTheStoreChanges) {
  // Several blocks, one of them a long item alone (shared as it is).
  TListItemStore S;
  std::vector<std::string> Before;
  for (int I = 0; I < 6000; ++I) Before.push_back("clip " + std::to_string(I));
  Before.insert(Before.begin() + 3000, std::string(TListItemStore::MaxBlockBytes, 'L'));
  for (const std::string& T : Before) S.Append(T);
  const TListItemStore Snap = S.SharedCopy();
  // Ends holds where each item stops within its block's text, and an item starts where the one
  // before it stopped. Ends of 6 and 12 cut "clip 0clip 1" into bytes 0 to 5 and 6 to 11. From
  // starts at 0 again in each block.
  const auto Texts = [&Snap] {
    std::vector<std::string> R;
    for (std::size_t K = 0; K < Snap.BlockCount(); ++K) {
      const TListItemStore::TBlockView B = Snap.Block(K);
      for (std::size_t I = 0, From = 0; I < B.Ends.size(); From = B.Ends[I++])
        R.emplace_back(B.Text.substr(From, B.Ends[I] - From));
    }
    return R;
  };
  ASSERT_EQ(Texts(), Before);
  // Every kind of change, in every block: the snapshot stays as it was.
  std::vector<std::string> After = Before;
  // Steps of 97 pass over index 3000 (2910, then 3007), so the long item is still whole when it is
  // replaced on its own below.
  for (int I = 0; I < S.Count(); I += 97) {
    S.Put(I, "changed");
    After[static_cast<std::size_t>(I)] = "changed";
  }
  S.Put(3000, "short now");
  After[3000] = "short now";
  S.Insert(10, "inserted");
  After.insert(After.begin() + 10, "inserted");
  S.Delete(5000);
  After.erase(After.begin() + 5000);
  EXPECT_EQ(Texts(), Before);
  EXPECT_EQ(All(S), After);
  S.Clear();
  EXPECT_EQ(Texts(), Before);
}

TEST(ListItemStore, AppendItemsMovesEveryItemAndItsSelectionAfterTheOwnOnes) {
  const struct { int Own, Appended; } Cases[] = {{0, 0}, {0, 5}, {5, 0}, {3, 5000}, {5000, 3}, {4096, 4096}};
  for (const auto& C : Cases) {
    TListItemStore S, Other;
    std::vector<std::string> Expected;
    for (int I = 0; I < C.Own; ++I) Expected.push_back("a" + std::to_string(I));
    for (int I = 0; I < C.Appended; ++I) Expected.push_back("b" + std::to_string(I));
    for (int I = 0; I < C.Own; ++I) S.Append(Expected[static_cast<std::size_t>(I)]);
    for (int I = 0; I < C.Appended; ++I) Other.Append(Expected[static_cast<std::size_t>(C.Own + I)]);
    // Selecting the last item on each side shows whether the flags move with their items: the own
    // one stays at Own - 1 and the other must end up last.
    if (C.Own > 0) S.SetSelected(C.Own - 1, true);
    if (C.Appended > 0) Other.SetSelected(C.Appended - 1, true);
    S.AppendItems(Other);
    EXPECT_EQ(All(S), Expected) << C.Own << "+" << C.Appended;
    EXPECT_EQ(Other.Count(), 0);
    EXPECT_EQ(S.SelCount(), (C.Own > 0) + (C.Appended > 0));
    if (C.Appended > 0) {
      EXPECT_TRUE(S.Selected(S.Count() - 1));
    }
    // The store goes on working across the seam.
    if (S.Count() > 0) {
      // The insert lands between the own and the appended items. With 5 + 0 it becomes the last
      // item, and the delete then removes it again.
      S.Insert(C.Own, "seam");
      S.Delete(S.Count() - 1);
      Expected.insert(Expected.begin() + C.Own, "seam");
      Expected.pop_back();
      EXPECT_EQ(All(S), Expected) << C.Own << "+" << C.Appended;
    }
  }
}

TEST(Utf8Text, InvalidBytesReadAsWindows1252) {
  // 0x80 is the euro sign, 0xE9 alone is e-acute; a valid sequence stays whole.
  EXPECT_EQ(utf8text::ToValidUtf8("\x80\xE9 \xC3\xA9"), "\xE2\x82\xAC\xC3\xA9 \xC3\xA9");
  const std::string Mixed = "a\xC3\xA9\xE9z";
  std::vector<std::size_t> Starts;
  for (std::size_t P = 0; P < Mixed.size(); P = utf8text::NextChar(Mixed, P)) Starts.push_back(P);
  EXPECT_EQ(Starts, (std::vector<std::size_t>{0, 1, 3, 4}));
  // The loop ends after I = 1, so Starts[I - 1] stays in range. Going back from 4 gives 3, then 1,
  // then 0.
  for (std::size_t I = Starts.size(); I-- > 1;) EXPECT_EQ(utf8text::PrevChar(Mixed, Starts[I]), Starts[I - 1]);
}

// The quick validity check says exactly when the conversion would change the
// text: each flaw of UTF-8 at every place in and around the eight-byte runs
// it skips over.
TEST(Utf8Text, ValidExactlyWhenTheConversionChangesNothing) {
  const std::string Pieces[] = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xE9",         "\xC3",        "\xE2\x82", "\xF0\x9F\x98",
      "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xC3\xA9\xA9", "\xE0\x80\x80"};
  for (const std::string& Piece : Pieces)
    for (std::size_t Before = 0; Before < 20; ++Before)
      for (std::size_t After : {0, 1, 7, 8, 9}) {
        // Up to 19 leading letters move the piece over every offset of an eight-byte run. After 7
        // letters, a two-byte piece lies across the first boundary.
        const std::string Text = std::string(Before, 'a') + Piece + std::string(After, 'z');
        EXPECT_EQ(utf8text::IsValidUtf8(Text), utf8text::ToValidUtf8(Text) == Text)
            << testing::PrintToString(Piece) << " after " << Before;
      }
  EXPECT_TRUE(utf8text::IsValidUtf8(""));
  EXPECT_TRUE(utf8text::IsValidUtf8(std::string(1000, 'x')));
}

TEST(StringList, LinesSplitAtAnyLineEnd) {
  EXPECT_EQ(SplitLines("a\r\n\r\nb\nc\rd"), (std::vector<std::string>{"a", "", "b", "c", "d"}));
  EXPECT_TRUE(SplitLines("").empty());
  TStringList L;
  // The closing line end finishes the second line and starts no third, so index 2 is already out
  // of range.
  L.SetText("Edit\r\n1\r\n");
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(L.Text(), "Edit\r\n1\r\n");
  EXPECT_THROW(L.Get(2), Exception);
}

}  // namespace
