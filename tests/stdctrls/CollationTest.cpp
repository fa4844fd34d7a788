// The order of a sorted list: the locale orders the base letters (German
// umlauts beside their vowels, Swedish ones after z, Czech "ch" after h,
// Hungarian "dzs" after "dz"), letter case never counts, and the C locale
// orders by code point. Checked against the locale's own transformation
// (strxfrm) on random texts, and the store's sort against a plain stable
// sort by the same comparison.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vcl/controls/ListItems.h"
#include "vcl/text/Collation.h"

// glibc keeps a few bytes of the LOCPATH search list for each locale it
// loads through it, which LeakSanitizer reports; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// LC_COLLATE set to one of the test's locales (or "C") for a scope.
class TCollateScope {
public:
  explicit TCollateScope(const char* Name) : FOld(std::setlocale(LC_COLLATE, nullptr)) {
    setenv("LOCPATH", PELLOX_TEST_LOCALES, 1);
    Valid = std::setlocale(LC_COLLATE, Name) != nullptr;
  }
  ~TCollateScope() { std::setlocale(LC_COLLATE, FOld.c_str()); }
  TCollateScope(const TCollateScope&) = delete;
  TCollateScope& operator=(const TCollateScope&) = delete;
  bool Valid;

private:
  std::string FOld;
};

std::vector<std::string> Items(const TListItemStore& S) {
  std::vector<std::string> R;
  S.ForEach([&R](std::string_view T) { R.emplace_back(T); });
  return R;
}

std::vector<std::string> SortedByStore(const std::vector<std::string>& Texts) {
  TListItemStore S;
  for (const std::string& T : Texts) S.Append(T);
  S.SetKeyed(true);
  S.Sort();
  return Items(S);
}

int Sign(int V) { return (V > 0) - (V < 0); }

TEST(Collation, SortsByTheLocaleWithoutRegardToCase) {
  struct TCase {
    const char* Locale;
    std::vector<std::string> Texts, Sorted;
  };
  const TCase Cases[] = {
      // Code points of the folded text: every letter folds, and the
      // Windows-1252 byte of É reads as É.
      {"C",
       {"b", "Éb", "A", "éb", "a", "c",
        "\xC9"
        "b"},
       {"A", "a", "b", "c", "Éb", "éb",
        "\xC9"
        "b"}},
      {"de_DE.UTF-8",
       {"Zebra", "Ölfass", "äpfel", "Ärger", "öde", "apfel", "Bär"},
       {"apfel", "äpfel", "Ärger", "Bär", "öde", "Ölfass", "Zebra"}},
      // Accents count after the base letters; texts equal but for letter
      // case keep their order.
      {"de_DE.UTF-8",
       {"éb", "ec", "Eb", "Éb", "eb",
        "\xC9"
        "B"},
       {"Eb", "eb", "éb", "Éb",
        "\xC9"
        "B",
        "ec"}},
      {"sv_SE.UTF-8",
       {"Ölfass", "Zebra", "öde", "äpfel", "Ärger", "apfel", "Åsa"},
       {"apfel", "Zebra", "Åsa", "äpfel", "Ärger", "öde", "Ölfass"}},
      {"cs_CZ.UTF-8",
       {"chata", "hrad", "Cesta", "cizí", "Chrám", "ihned"},
       {"Cesta", "cizí", "hrad", "chata", "Chrám", "ihned"}},
      {"hu_HU.UTF-8",
       {"dzsungel", "dzéta", "dzurrog", "e", "Dzsessz", "dz"},
       {"dz", "dzéta", "dzurrog", "Dzsessz", "dzsungel", "e"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Locale);
    TCollateScope Scope(C.Locale);
    ASSERT_TRUE(Scope.Valid) << "the test locale was not made";
    EXPECT_EQ(SortedByStore(C.Texts), C.Sorted);
  }
}

// Random texts of letters, accents, contractions, spaces and dashes, each
// written twice in random letter case.
struct TTexts {
  std::vector<std::string> Lower, Mixed;
};
TTexts RandomTexts(std::size_t Count, unsigned Seed) {
  static const char* const Pieces[][2] = {{"a", "A"},   {"b", "B"},   {"c", "C"}, {"h", "H"},   {"e", "E"}, {"é", "É"},
                                          {"ä", "Ä"},   {"ö", "Ö"},   {"o", "O"}, {"z", "Z"},   {"s", "S"}, {"ß", "ß"},
                                          {"ch", "CH"}, {"cs", "Cs"}, {"d", "D"}, {"dz", "DZ"}, {"ž", "Ž"}, {"l", "L"},
                                          {"j", "J"},   {"n", "N"},   {"y", "Y"}, {"g", "G"},   {"-", "-"}, {" ", " "},
                                          {"å", "Å"},   {"ø", "Ø"},   {"œ", "Œ"}, {"σ", "Σ"},   {"ж", "Ж"}, {"1", "1"}};
  std::mt19937 Random(Seed);
  std::uniform_int_distribution<std::size_t> Length(0, 7), Piece(0, std::size(Pieces) - 1);
  TTexts T;
  for (std::size_t I = 0; I < Count; ++I) {
    std::string Lower, Mixed;
    for (std::size_t N = Length(Random); N > 0; --N) {
      const std::size_t P = Piece(Random);
      Lower += Pieces[P][0];
      Mixed += Pieces[P][Random() % 2];
    }
    T.Lower.push_back(Lower);
    T.Mixed.push_back(Mixed);
  }
  return T;
}

// The locale's base letters and accents (its first two levels) of a text.
std::string LocaleLevels(locale_t Locale, const std::string& Text) {
  std::vector<char> Out(Text.size() * 64 + 64);
  const std::size_t N = strxfrm_l(Out.data(), Text.c_str(), Out.size(), Locale);
  const std::string Key(Out.data(), std::min(N, Out.size()));
  const std::size_t First = Key.find('\1');
  return Key.substr(0, First == std::string::npos ? std::string::npos : Key.find('\1', First + 1));
}

TEST(Collation, AgreesWithTheLocaleAndKeepsItsOrderInKeysAndPrefixes) {
  for (const char* Name : {"C", "de_DE.UTF-8", "sv_SE.UTF-8", "cs_CZ.UTF-8", "hu_HU.UTF-8"}) {
    SCOPED_TRACE(Name);
    TCollateScope Scope(Name);
    ASSERT_TRUE(Scope.Valid) << "the test locale was not made";
    const bool CodePoints = std::strcmp(Name, "C") == 0;
    locale_t Locale = newlocale(LC_COLLATE_MASK, Name, nullptr);
    ASSERT_NE(Locale, nullptr);
    const TTexts T = RandomTexts(400, 7);
    TCollator C;
    std::vector<std::string> Keys, Levels;
    std::vector<std::uint64_t> Prefixes;
    for (const std::string& S : T.Mixed) C.Survey(S);
    for (std::size_t I = 0; I < T.Mixed.size(); ++I) {
      Keys.push_back(C.Key(T.Mixed[I]));
      Prefixes.push_back(C.Prefix(T.Mixed[I]));
      Levels.push_back(CodePoints ? std::string() : LocaleLevels(Locale, T.Lower[I]));
    }
    freelocale(Locale);
    int Wrong = 0;
    std::string First;
    auto Check = [&](bool Ok, std::size_t I, std::size_t J, const char* What) {
      if (Ok) return;
      if (Wrong++ == 0) First = std::string(What) + ": '" + T.Mixed[I] + "' and '" + T.Mixed[J] + "'";
    };
    for (std::size_t I = 0; I < T.Mixed.size(); ++I) {
      Check(C.Compare(T.Mixed[I], T.Lower[I]) == 0, I, I, "letter case counts");
      for (std::size_t J = 0; J < T.Mixed.size(); ++J) {
        const int Order = Sign(C.Compare(T.Mixed[I], T.Mixed[J]));
        Check(Order == -Sign(C.Compare(T.Mixed[J], T.Mixed[I])), I, J, "not antisymmetric");
        Check(Order == Sign(Keys[I].compare(Keys[J])), I, J, "key order differs");
        Check(Prefixes[I] >= Prefixes[J] || Order < 0, I, J, "prefix order differs");
        if (!CodePoints && Levels[I] != Levels[J])
          Check(Order == Sign(Levels[I].compare(Levels[J])), I, J, "the locale orders otherwise");
      }
    }
    EXPECT_EQ(Wrong, 0) << First;
  }
}

TEST(Collation, StoreSortIsAStableSortByTheComparison) {
  // Long shared beginnings (longer than a sort key holds), letter case,
  // accents and equal texts.
  std::mt19937 Random(11);
  const char* const Words[] = {"https://www.", "example", "Example", "ÉCOLE", "école", "/", "a", "b", "ä", "-", "z"};
  std::vector<std::string> Texts;
  for (int I = 0; I < 5000; ++I) {
    std::string S;
    for (int N = 1 + static_cast<int>(Random() % 8); N > 0; --N) S += Words[Random() % std::size(Words)];
    Texts.push_back(S);
  }
  for (const char* Name : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(Name);
    TCollateScope Scope(Name);
    ASSERT_TRUE(Scope.Valid);
    TCollator C;
    std::vector<std::string> Expected = Texts;
    std::stable_sort(Expected.begin(), Expected.end(),
                     [&C](const std::string& A, const std::string& B) { return C.Compare(A, B) < 0; });
    EXPECT_TRUE(SortedByStore(Texts) == Expected);
  }
}

}  // namespace
