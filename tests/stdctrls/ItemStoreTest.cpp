// The list's item store under edits that cross its blocks: short items and
// items far longer than a block, inserted, replaced, deleted and cut off
// anywhere, checked against a plain vector, and searched from any item; and
// a sort that keeps the selection and follows the items it is told to.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "vcl/controls/ListItems.h"

namespace {

struct TMirror {
  std::vector<std::string> Texts;
  std::vector<bool> Selected;
};

::testing::AssertionResult Same(const TListItemStore& S, const TMirror& M) {
  if (S.Count() != static_cast<int>(M.Texts.size()))
    return ::testing::AssertionFailure() << S.Count() << " items, not " << M.Texts.size();
  int Selected = 0;
  for (int I = 0; I < S.Count(); ++I) {
    if (S.View(I) != M.Texts[static_cast<std::size_t>(I)])
      return ::testing::AssertionFailure() << "item " << I << " differs (" << S.View(I).size() << " bytes, not "
                                           << M.Texts[static_cast<std::size_t>(I)].size() << ")";
    if (S.Selected(I) != M.Selected[static_cast<std::size_t>(I)])
      return ::testing::AssertionFailure() << "selection of item " << I << " differs";
    Selected += M.Selected[static_cast<std::size_t>(I)] ? 1 : 0;
  }
  if (S.SelCount() != Selected) return ::testing::AssertionFailure() << "SelCount " << S.SelCount();
  std::size_t N = 0;
  bool Ok = true;
  S.ForEach([&](std::string_view T) {
    Ok = Ok && N < M.Texts.size() && T == M.Texts[N];
    ++N;
  });
  if (!Ok || N != M.Texts.size()) return ::testing::AssertionFailure() << "ForEach differs";
  return ::testing::AssertionSuccess();
}

TEST(ItemStore, ShortAndLongItemsStayInOrderThroughEdits) {
  // Sizes around a block's (64 KB) and its half, and far beyond.
  const std::size_t Sizes[] = {0, 1, 40, 40, 40, 900, 20000, 32768, 32769, 65536, 70000, 300000};
  std::mt19937 Random(3);
  auto Text = [&](std::size_t Size) {
    std::string T(Size, static_cast<char>('a' + Random() % 26));
    if (Size > 0) T[Size / 2] = static_cast<char>('0' + Random() % 10);
    return T;
  };
  TListItemStore S;
  TMirror M;
  // Items taken as shared texts along the way, with what they held: no
  // later edit of the store may change one.
  std::vector<std::pair<TSharedText, std::string>> Taken;
  for (int Step = 0; Step < 1500; ++Step) {
    const std::size_t N = M.Texts.size();
    if (N > 0 && Step % 7 == 0) {
      const std::size_t At = Random() % N;
      Taken.emplace_back(S.SharedItem(static_cast<int>(At)), M.Texts[At]);
      ASSERT_EQ(*Taken.back().first, M.Texts[At]);
    }
    const unsigned Op = Random() % 10;
    // Appends and inserts outnumber deletes, so that blocks fill and split.
    if (Op < 3 || N == 0) {
      const std::string T = Text(Sizes[Random() % std::size(Sizes)]);
      S.Append(T);
      M.Texts.push_back(T);
      M.Selected.push_back(false);
    } else if (Op < 6) {
      const std::size_t At = Random() % (N + 1);
      const std::string T = Text(Sizes[Random() % std::size(Sizes)]);
      S.Insert(static_cast<int>(At), T);
      M.Texts.insert(M.Texts.begin() + static_cast<std::ptrdiff_t>(At), T);
      M.Selected.insert(M.Selected.begin() + static_cast<std::ptrdiff_t>(At), false);
    } else if (Op < 8) {
      const std::size_t At = Random() % N;
      S.Delete(static_cast<int>(At));
      M.Texts.erase(M.Texts.begin() + static_cast<std::ptrdiff_t>(At));
      M.Selected.erase(M.Selected.begin() + static_cast<std::ptrdiff_t>(At));
    } else if (Op < 9) {
      const std::size_t At = Random() % N;
      const std::string T = Text(Sizes[Random() % std::size(Sizes)]);
      S.Put(static_cast<int>(At), T);
      M.Texts[At] = T;
    } else {
      const std::size_t At = Random() % N;
      const bool Value = Random() % 2 == 0;
      S.SetSelected(static_cast<int>(At), Value);
      M.Selected[At] = Value;
    }
    if (Step % 50 == 49) {
      ASSERT_TRUE(Same(S, M)) << "after step " << Step << " op " << Op;
      for (const auto& [Shared, Was] : Taken) ASSERT_EQ(*Shared, Was) << "a shared item changed by step " << Step;
      // A search from any item that goes round past the last: for an item's
      // own text, and for one that no item has.
      const std::size_t From = Random() % M.Texts.size();
      const std::string Wanted = Random() % 4 == 0 ? "none" : M.Texts[Random() % M.Texts.size()];
      int Expected = -1;
      for (std::size_t K = 0; K < M.Texts.size() && Expected < 0; ++K)
        if (M.Texts[(From + K) % M.Texts.size()] == Wanted) Expected = static_cast<int>((From + K) % M.Texts.size());
      EXPECT_EQ(S.FindFrom(static_cast<int>(From), [&](std::string_view T) { return T == Wanted; }), Expected)
          << "from " << From << " after step " << Step;
    }
  }
  ASSERT_TRUE(Same(S, M));

  // Cut off in a block's middle, at a block's start, then all of it.
  for (const int Keep : {static_cast<int>(M.Texts.size() * 2 / 3), static_cast<int>(M.Texts.size() / 2), 1, 0}) {
    S.Truncate(Keep);
    M.Texts.resize(static_cast<std::size_t>(Keep));
    M.Selected.resize(static_cast<std::size_t>(Keep));
    ASSERT_TRUE(Same(S, M)) << "kept " << Keep;
  }
}

// A long item is shared as the store holds it, not copied; a short one
// among others is copied out of its block.
TEST(ItemStore, ALongItemIsSharedUncopied) {
  TListItemStore S;
  S.Append("short");
  S.Append("other");
  S.Append(std::string(200000, 'x'));
  S.Append("after");
  const TSharedText Long = S.SharedItem(2);
  EXPECT_EQ(Long->data(), S.View(2).data());
  EXPECT_EQ(S.SharedItem(2), Long);
  EXPECT_EQ(*S.SharedItem(1), "other");
  EXPECT_NE(S.SharedItem(1)->data(), S.View(1).data());
  // Changed while shared, the store makes a string of its own.
  S.Put(2, std::string(200000, 'y'));
  EXPECT_EQ(*Long, std::string(200000, 'x'));
  EXPECT_EQ(S.View(2), std::string(200000, 'y'));
}

// A shared copy and its original change apart: edits of either, in any
// block, never show in the other, also while a thread reads the copy as the
// original changes (a save or snapshot joined off the user's thread).
TEST(ItemStore, ASharedCopyAndItsOriginalChangeApart) {
  std::mt19937 Random(7);
  const auto Pick = [&Random](std::size_t N) { return static_cast<std::size_t>(Random() % N); };
  TListItemStore Original;
  std::vector<std::string> Texts;
  for (int I = 0; I < 20000; ++I) {
    Texts.push_back("item " + std::to_string(I) + std::string(Pick(40), 'x'));
    Original.Append(Texts.back());
  }
  Texts.push_back(std::string(100000, 'L'));  // a block of its own
  Original.Append(Texts.back());
  const auto Edit = [&](TListItemStore& S, std::vector<std::string>& M) {
    for (int N = 0; N < 300; ++N) {
      const std::size_t At = Pick(M.size());
      switch (Pick(3)) {
        case 0:
          M.insert(M.begin() + static_cast<std::ptrdiff_t>(At), "new " + std::to_string(N));
          S.Insert(static_cast<int>(At), M[At]);
          break;
        case 1:
          M.erase(M.begin() + static_cast<std::ptrdiff_t>(At));
          S.Delete(static_cast<int>(At));
          break;
        default:
          M[At] = "put " + std::to_string(N);
          S.Put(static_cast<int>(At), M[At]);
          break;
      }
    }
  };
  const auto Mirror = [](const std::vector<std::string>& M) { return TMirror{M, std::vector<bool>(M.size())}; };
  {
    TListItemStore Copy = Original.SharedCopy();
    std::vector<std::string> OriginalTexts = Texts, CopyTexts = Texts;
    Edit(Original, OriginalTexts);
    EXPECT_TRUE(Same(Copy, Mirror(CopyTexts)));
    Edit(Copy, CopyTexts);
    EXPECT_TRUE(Same(Original, Mirror(OriginalTexts)));
    EXPECT_TRUE(Same(Copy, Mirror(CopyTexts)));
    Original.Truncate(10);
    OriginalTexts.resize(10);
    EXPECT_TRUE(Same(Copy, Mirror(CopyTexts)));
    Texts = OriginalTexts;
  }
  for (int I = 0; I < 20000; ++I) {
    Texts.push_back("more " + std::to_string(I));
    Original.Append(Texts.back());
  }
  std::string Joined;
  const std::vector<std::string> Before = Texts;
  std::thread Reader([&Joined, Copy = Original.SharedCopy()] {
    for (int Pass = 0; Pass < 5; ++Pass) {
      Joined.clear();
      Copy.ForEach([&Joined](std::string_view T) {
        Joined.append(T);
        Joined += '\n';
      });
    }
  });
  Edit(Original, Texts);
  Reader.join();
  std::string Expected;
  for (const std::string& T : Before) Expected += T + '\n';
  EXPECT_EQ(Joined, Expected);
  EXPECT_TRUE(Same(Original, Mirror(Texts)));
}

TEST(ItemStore, SortKeepsTheSelectionAndFollowsTrackedItems) {
  TListItemStore S;
  const std::vector<std::string> Texts = {
      "delta", "Alpha", "charlie", "bravo", "alpha", "echo", std::string(70000, 'b')};
  for (const std::string& T : Texts) S.Append(T);
  S.SetSelected(1, true);  // Alpha
  S.SetSelected(5, true);  // echo
  int Charlie = 2, Long = 6, None = -1;
  S.SetKeyed(true);
  S.Sort({&Charlie, &Long, &None});
  const std::vector<std::string> Expected = {"Alpha", "alpha", std::string(70000, 'b'), "bravo", "charlie",
                                             "delta", "echo"};
  TMirror M{Expected, {true, false, false, false, false, false, true}};
  EXPECT_TRUE(Same(S, M));
  EXPECT_EQ(Charlie, 4);
  EXPECT_EQ(Long, 2);
  EXPECT_EQ(None, -1);
  // Another store's items come over whole; each keeps its own collator.
  TListItemStore Other;
  Other.Append("x");
  S.SwapItems(Other);
  EXPECT_TRUE(Same(S, TMirror{{"x"}, {false}}));
  EXPECT_TRUE(Same(Other, M));
  EXPECT_TRUE(S.Keyed());
  EXPECT_FALSE(Other.Keyed());
  EXPECT_EQ(S.SortedPlace("a"), 0);
}

}  // namespace
