// The text module's Unicode parts: clusters, case folding, decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "vcl/text/CaseFold.h"
#include "vcl/text/Clusters.h"
#include "vcl/text/Utf8Text.h"

// The offsets are bytes, and the list holds both ends of the text, so n clusters give n + 1
// entries and empty text gives just 0. In the third case e is byte 0 and its mark bytes 1 and 2,
// which puts x at 3 and the end at 4.
TEST(Clusters, BoundariesFallBetweenWhatAReaderTakesAsOneCharacter) {
  const struct {
    const char* Text;
    std::vector<std::size_t> Boundaries;
  } Cases[] = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"e\xCC\x81x", {0, 3, 4}},                         // e + combining acute, x
      {"\r\n\n", {0, 2, 3}},                             // CR LF is one
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!", {0, 8, 9}},  // a flag: two regional indicators
      {"\xE0\xA4\x95\xE0\xA4\xBF", {0, 6}},              // Devanagari ka + vowel sign i
      {"\xD9\x84\xD8\xA7", {0, 2, 4}},                   // lam, alef: two, though drawn as one
      {"\xE9\xCC\x81", {0, 3}},                          // a Windows-1252 byte with a mark on it
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", {0, 9}},  // a Hangul syllable of three jamo
  };
  for (const auto& C : Cases) EXPECT_EQ(text::ClusterBoundaries(C.Text), C.Boundaries) << C.Text;
}

TEST(Clusters, NextAndPreviousAgreeWithTheBoundaries) {
  const std::string T = "a\xCC\x81\xCC\x82 \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xD7\xA9\xD7\x81x\xE0\xA4\x95\xE0\xA5\x8D";
  const std::vector<std::size_t> B = text::ClusterBoundaries(T);
  // Stops one short of the last entry, since each step needs a pair of neighbours: the first pair
  // is 0 and 5, the letter a with its two marks of two bytes each.
  for (std::size_t K = 0; K + 1 < B.size(); ++K) {
    EXPECT_EQ(text::NextCluster(T, B[K]), B[K + 1]);
    EXPECT_EQ(text::PrevCluster(T, B[K + 1]), B[K]);
  }
  // At either end of the text there is nowhere to go, and the position comes back unchanged.
  EXPECT_EQ(text::NextCluster(T, T.size()), T.size());
  EXPECT_EQ(text::PrevCluster(T, 0), 0u);
}

TEST(Clusters, AHugePileOfMarksCostsOnlyWhatIsNearTheCaret) {
  std::string T = "x";
  for (int I = 0; I < 100000; ++I) T += "\xCC\x81";
  // The caret still moves, and stays on character starts.
  const std::size_t Next = text::NextCluster(T, 0);
  EXPECT_GT(Next, 0u);
  // After the one-byte x the two-byte marks start at 1, 3, 5 and so on, so a character start here
  // is an odd offset. How far the caret moves is left open.
  EXPECT_EQ((Next - 1) % 2, 0u);
  const std::size_t Prev = text::PrevCluster(T, T.size());
  EXPECT_LT(Prev, T.size());
  // An answer of 0 would fail here too: the unsigned 0 - 1 wraps to an odd number.
  EXPECT_EQ((Prev - 1) % 2, 0u);
}

TEST(CaseFold, FoldsEveryAlphabetAndFindsWithoutRegardToCase) {
  EXPECT_EQ(text::FoldCase("ABC \xC3\x84 \xCE\xA3 \xD0\x96"), U"abc \u00E4 \u03C3 \u0436");
  EXPECT_EQ(text::FoldCase(U'\u0130'), U'i');    // one character to one
  EXPECT_EQ(text::FoldCase("\xC4"), U"\u00E4");  // a Windows-1252 byte
  const struct {
    const char* Text;
    std::u32string Folded;
    std::size_t At;
  } Finds[] = {
      {"Zebra \xC3\x96lfass", U"\u00F6lf", 6},
      {"Zebra", U"BRA", std::string::npos},  // the needle comes folded
      {"Zebra", U"bra", 2},
      {"\xD0\x9C\xD0\x98\xD0\xA0", U"\u0438\u0440", 2},
      {"abc", U"", 0},
      {"ab", U"abc", std::string::npos},
  };
  // The result is a byte offset, not a count of characters: the second Cyrillic letter is found at
  // 2. An empty needle is found at 0.
  for (const auto& F : Finds) EXPECT_EQ(text::FindFolded(F.Text, F.Folded), F.At) << F.Text;
  EXPECT_TRUE(text::StartsWithFolded("\xC3\x84rger", U"\u00E4r"));
  EXPECT_FALSE(text::StartsWithFolded("\xC3\x84", U"\u00E4r"));
}

// Starts gets one entry more than there are characters, the last being the length of the text. The
// lone E9 at 3 takes one byte, the emoji at 4 takes four, and so the end is 8.
TEST(Utf8Text, DecodeGivesEveryCharacterItsBytes) {
  std::vector<std::size_t> Starts;
  EXPECT_EQ(utf8text::Decode("a\xC3\xA9\xE9\xF0\x9F\x98\x80", &Starts), U"a\u00E9\u00E9\U0001F600");
  EXPECT_EQ(Starts, (std::vector<std::size_t>{0, 1, 3, 4, 8}));
}

TEST(Clusters, RandomBytesGiveOrderedBoundariesOnCharacterStarts) {
  std::mt19937 Random(24);
  for (int Round = 0; Round < 300; ++Round) {
    std::string T(Random() % 40, '\0');
    // About one byte in four is drawn from CC to FF, which makes lead bytes and broken sequences
    // frequent.
    for (char& C : T) C = static_cast<char>(Random() % 4 == 0 ? 0xCC + Random() % 0x34 : Random());
    std::vector<std::size_t> Starts;
    utf8text::Decode(T, &Starts);
    const std::vector<std::size_t> B = text::ClusterBoundaries(T);
    ASSERT_EQ(B.front(), 0u);
    ASSERT_EQ(B.back(), T.size());
    for (std::size_t K = 1; K < B.size(); ++K) {
      ASSERT_LT(B[K - 1], B[K]);
      // Starts ascends and ends with the text's length, so the search also finds the last
      // boundary.
      EXPECT_TRUE(std::binary_search(Starts.begin(), Starts.end(), B[K])) << K;
    }
  }
}
