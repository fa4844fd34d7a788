// Case-insensitive collation of byte strings (read as Utf8Text.h reads them)
// in the order of the program's locale.
//
// Texts compare by three levels: the base letters (the locale's primary
// weights, so that "ä" sorts beside "a" in German and after "z" in Swedish,
// and "ch" after "h" in Czech), then the accents (its secondary weights),
// then the case-folded characters themselves, which orders texts that the
// locale takes as equal (punctuation, spacing) the same way every time.
// Letter case never counts: every character is folded to lower case first,
// for every script, not only ASCII (text::FoldCase, see CaseFold.h). In the
// C and POSIX locales the folded characters alone decide, in code-point
// order (plain byte order of the folded UTF-8).
//
// The weights of each character are taken from the locale once, the first
// time the character is met, so comparing costs a table look-up per
// character. Two- and three-letter contractions of Latin letters (Czech
// "ch", Hungarian "dzs") are found once per collator.
#pragma once

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class TCollator {
public:
  // The collation of the program's LC_COLLATE locale as it stands now.
  TCollator();

  // Negative, zero or positive as A sorts before, with or after B.
  int Compare(std::string_view A, std::string_view B);
  // A byte string whose plain byte order is the order of Compare.
  std::string Key(std::string_view Text);
  // Whether this is the code-point order of the C locale.
  bool CodePointOrder() const { return FLocale == nullptr; }
  // The character folded to lower case as every comparison folds it
  // (Unicode's case mapping, every script): for case-insensitive matching.
  char32_t Fold(char32_t C) const;

  // Short sort keys for many texts: Survey every text, then take Prefix of
  // each. A smaller prefix sorts first; equal prefixes leave the order to
  // Compare. The prefix packs the ranks of the text's first base letters
  // among all base letters surveyed, so it tells more texts apart than
  // their first eight bytes would; it is valid only for surveyed texts.
  void Survey(std::string_view Text);
  std::uint64_t Prefix(std::string_view Text);

private:
  // The weights of one collation element (a character or a contraction):
  // primary weights at FPool[Offset], then the secondary ones. In the C
  // locale the one primary weight is the folded code point plus one.
  struct TElement {
    std::uint32_t Offset = 0;
    std::uint16_t Primary = 0;
    std::uint16_t Secondary = 0;
  };
  struct TEntry {
    char32_t Folded = 0;
    bool Filled = false;
    bool Starter = false;  // the folded character begins a contraction
    TElement Element;
  };
  struct TContraction {
    std::u32string Chars;  // folded, the first included
    TElement Element;
  };
  // A reading position in a text and the weights not yet handed out.
  struct TCursor {
    std::string_view Text;
    std::size_t Pos = 0;
    std::uint32_t Next = 0, End = 0;  // into FPool
  };
  // An ASCII character's weight on a level, when that is all it takes: its
  // index in FPool, None when it has no weight on the level, Complex when
  // the character needs the general way (several weights, a contraction).
  static constexpr std::uint32_t None = 0, Complex = UINT32_MAX;
  static constexpr int Levels = 2;
  static constexpr int PrefixWeights = 16;  // at most, in a prefix

  TEntry& Entry(char32_t C);
  // The element of a string of folded characters (weighed by the locale).
  TElement Weigh(const std::u32string& Folded);
  // The element at the cursor, moving past it.
  const TElement& NextElement(TCursor& Cursor);
  // The index in FPool of the next weight of Level (0 primary, 1
  // secondary), or 0 at the end.
  std::uint32_t NextIndex(TCursor& Cursor, int Level);
  void FindContractions();
  void RankPrimaries();
  template <class TSink>
  void WriteKey(std::string_view Text, TSink& Sink);

  struct TFreeLocale {
    void operator()(locale_t L) const { freelocale(L); }
  };
  using TLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, TFreeLocale>;

  TLocale FLocale;                      // none: code-point order
  TLocale FFold;                        // the character classes (which are letters)
  std::vector<std::uint32_t> FPool{0};  // index 0 stands for the end
  std::vector<TEntry> FLow;             // characters below 0x800
  std::unordered_map<char32_t, TEntry> FHigh;
  std::vector<TContraction> FContractions;  // grouped by first letter, longest first
  std::uint32_t FAscii[Levels][128] = {};
  // The rank of each primary weight in FPool among those surveyed, and the
  // bits a rank takes; empty until a prefix is asked for after a survey.
  std::vector<std::uint32_t> FRanks;
  int FRankBits = 0;
};
