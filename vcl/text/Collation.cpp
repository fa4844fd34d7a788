/*
 * Orders texts by a locale's collation weights, ignoring letter case, and yields the same order as
 * byte keys and as 64-bit prefixes. Each character, or run of characters the locale weighs as one,
 * is weighed once, and its weights are appended to the shared pool FPool. NextIndex then walks a
 * text and hands out pool indices for one level at a time. Compare, WriteKey, Survey and Prefix
 * all draw on that walk. Without a usable locale the folded code points alone decide. Survey has
 * to see the texts before Prefix is asked about them.
 */
#include "vcl/text/Collation.h"

#include <wchar.h>
#include <wctype.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstring>
#include <stdexcept>

#include "vcl/text/CaseFold.h"
#include "vcl/text/Utf8Text.h"

namespace {

// The locale's weights of a string, level by level: the transformed form
// holds each level's weights with the weight 1 between levels.
void Transform(locale_t Locale, const std::u32string& Chars, std::vector<std::uint32_t>& Primary,
               std::vector<std::uint32_t>& Secondary) {
  Primary.clear();
  Secondary.clear();
  std::wstring Wide;
  for (char32_t C : Chars) {
    // wcsxfrm_l takes a zero-terminated string, so nothing after a zero character could be weighed
    // anyway.
    if (C == 0) break;
    Wide.push_back(static_cast<wchar_t>(C));
  }
  std::vector<wchar_t> Out(Wide.size() * 16 + 16);
  std::size_t N = wcsxfrm_l(Out.data(), Wide.c_str(), Out.size(), Locale);
  // A result that does not fit leaves the buffer's contents unspecified, so the call is repeated
  // with room for N weights and the terminator.
  if (N >= Out.size()) {
    Out.resize(N + 1);
    N = wcsxfrm_l(Out.data(), Wide.c_str(), Out.size(), Locale);
  }
  int Level = 0;
  // Only the first two levels are kept: 7 9 1 4 4 1 2 gives Primary 7 9 and Secondary 4 4.
  for (std::size_t I = 0; I < N && Level < 2; ++I) {
    const auto W = static_cast<std::uint32_t>(Out[I]);
    if (W == 1)
      ++Level;
    else
      (Level == 0 ? Primary : Secondary).push_back(W);
  }
}

// Weights as bytes whose order is the order of the weights and of which no
// code is the beginning of another; no code starts with a zero byte, so a
// zero byte can end a level.
template <class TPut>
bool PutWeight(std::uint32_t W, TPut&& Put) {
  // The lead byte tells the length: below 0x80 one byte, 0x80 to 0xBF two, 0xC0 to 0xDF three,
  // 0xE0 five. Each range starts counting where the one before ended, so longer codes also sort
  // later. W must not be 0, whose code would look like the end of a level.
  if (W < 0x80) return Put(static_cast<std::uint8_t>(W));
  if (W < 0x80 + 0x4000) {
    // For W = 0x1234, V is 0x11B4 and the bytes are 0x91 0xB4.
    const std::uint32_t V = W - 0x80;
    return Put(static_cast<std::uint8_t>(0x80 | (V >> 8))) && Put(static_cast<std::uint8_t>(V));
  }
  if (W < 0x4080 + 0x200000) {
    const std::uint32_t V = W - 0x4080;
    return Put(static_cast<std::uint8_t>(0xC0 | (V >> 16))) && Put(static_cast<std::uint8_t>(V >> 8)) &&
           Put(static_cast<std::uint8_t>(V));
  }
  const std::uint32_t V = W - 0x204080;
  return Put(0xE0) && Put(static_cast<std::uint8_t>(V >> 24)) && Put(static_cast<std::uint8_t>(V >> 16)) &&
         Put(static_cast<std::uint8_t>(V >> 8)) && Put(static_cast<std::uint8_t>(V));
}

// True for "C", "POSIX" and names such as "C.UTF-8"; FLocale then stays empty and no weights are
// asked of the C library.
bool CodePointLocale(const char* Name) {
  return Name == nullptr || std::strcmp(Name, "C") == 0 || std::strcmp(Name, "POSIX") == 0 ||
         std::strncmp(Name, "C.", 2) == 0;
}

}  // namespace

// The order of the steps matters: FindContractions needs both locales, and Entry needs the
// finished contractions to set Starter, which is then kept for good. The collation locale is the
// one in force at construction; a later setlocale does not change this object.
TCollator::TCollator() : FLow(0x800) {
  const char* Name = std::setlocale(LC_COLLATE, nullptr);
  if (!CodePointLocale(Name)) FLocale.reset(newlocale(LC_COLLATE_MASK, Name, nullptr));
  // Letters are told by Unicode's classes whatever the user's character
  // set (folding is text::FoldCase's).
  for (const char* Ctype : {"C.UTF-8", ""})
    if (!FFold) FFold.reset(newlocale(LC_CTYPE_MASK, Ctype, nullptr));
  if (!FFold) FFold.reset(duplocale(LC_GLOBAL_LOCALE));
  if (FLocale) FindContractions();
  for (char32_t B = 0; B < 128; ++B) {
    const TEntry& E = Entry(B);
    for (int Level = 0; Level < Levels; ++Level) {
      const std::uint32_t Count = Level == 0 ? E.Element.Primary : E.Element.Secondary;
      const std::uint32_t First = E.Element.Offset + (Level == 0 ? 0 : E.Element.Primary);
      // Complex sends a character through NextElement, because it may begin a contraction or has
      // several weights. None marks one without weight at this level, and anything else is the
      // pool index of its single weight.
      FAscii[Level][B] = E.Starter || Count > 1 ? Complex : Count == 1 ? First : None;
    }
  }
}

char32_t TCollator::Fold(char32_t C) const { return text::FoldCase(C); }

// Stores the primary weights and right after them the secondary ones, so one offset and two counts
// describe both levels. The counts are cut to what 16 bits hold, and just as many weights are
// stored.
TCollator::TElement TCollator::Weigh(const std::u32string& Folded) {
  std::vector<std::uint32_t> Primary, Secondary;
  Transform(FLocale.get(), Folded, Primary, Secondary);
  TElement E;
  E.Offset = static_cast<std::uint32_t>(FPool.size());
  E.Primary = static_cast<std::uint16_t>(std::min<std::size_t>(Primary.size(), UINT16_MAX));
  E.Secondary = static_cast<std::uint16_t>(std::min<std::size_t>(Secondary.size(), UINT16_MAX));
  FPool.insert(FPool.end(), Primary.begin(), Primary.begin() + E.Primary);
  FPool.insert(FPool.end(), Secondary.begin(), Secondary.begin() + E.Secondary);
  return E;
}

void TCollator::FindContractions() {
  // Among the lower-case Latin letters: a pair is a contraction when the
  // locale weighs it otherwise than its two letters one after the other. A
  // contraction, with a letter before or after it, makes a longer one when
  // the locale weighs that otherwise than the letter and the contraction
  // (Hungarian "ccs" is "cs" twice), up to four letters.
  std::u32string Letters;
  for (char32_t C = 'a'; C <= 'z'; ++C) Letters += C;
  for (char32_t C = 0xDF; C < 0x180; ++C) {
    const bool Alpha = FFold ? iswalpha_l(static_cast<wint_t>(C), FFold.get()) : iswalpha(static_cast<wint_t>(C));
    // Fold(C) == C leaves out the capitals; texts are matched by their folded characters, so these
    // would never be looked up.
    if (C != 0xF7 && Fold(C) == C && Alpha) Letters += C;
  }
  struct TWeights {
    std::vector<std::uint32_t> Primary, Secondary;
  };
  std::vector<TWeights> Single(Letters.size());
  for (std::size_t I = 0; I < Letters.size(); ++I)
    Transform(FLocale.get(), std::u32string(1, Letters[I]), Single[I].Primary, Single[I].Secondary);
  auto Joined = [](const std::vector<std::uint32_t>& Got, const std::vector<std::uint32_t>& A,
                   const std::vector<std::uint32_t>& B) {
    return Got.size() == A.size() + B.size() && std::equal(A.begin(), A.end(), Got.begin()) &&
           std::equal(B.begin(), B.end(), Got.begin() + static_cast<std::ptrdiff_t>(A.size()));
  };
  std::vector<std::pair<std::u32string, TWeights>> Found;
  TWeights Got;
  // Whether the locale weighs Chars otherwise than A then B.
  auto Differs = [&](const std::u32string& Chars, const TWeights& A, const TWeights& B) {
    Transform(FLocale.get(), Chars, Got.Primary, Got.Secondary);
    return !Joined(Got.Primary, A.Primary, B.Primary) || !Joined(Got.Secondary, A.Secondary, B.Secondary);
  };
  // Stores the weights that the last call of Differs left in Got, so it must directly follow that
  // call for the same Chars. The same string can be reached from either end, hence the search for
  // duplicates.
  auto Add = [&](const std::u32string& Chars) {
    for (const auto& F : Found)
      if (F.first == Chars) return;
    Found.emplace_back(Chars, Got);
  };
  for (std::size_t I = 0; I < Letters.size(); ++I)
    for (std::size_t J = 0; J < Letters.size(); ++J)
      if (Differs({Letters[I], Letters[J]}, Single[I], Single[J])) Add({Letters[I], Letters[J]});
  // Found grows while it is walked, so that new contractions are extended in their turn; those of
  // four letters are not, which ends the loop.
  for (std::size_t K = 0; K < Found.size(); ++K) {
    if (Found[K].first.size() >= 4) continue;
    for (std::size_t L = 0; L < Letters.size(); ++L) {
      // Copies, because Add may move the elements of Found.
      const std::u32string Chars = Found[K].first;
      const TWeights Weights = Found[K].second;
      if (Differs(Chars + Letters[L], Weights, Single[L])) Add(Chars + Letters[L]);
      if (Differs(Letters[L] + Chars, Single[L], Weights)) Add(Letters[L] + Chars);
    }
  }
  for (const auto& F : Found) FContractions.push_back({F.first, Weigh(F.first)});
  // Grouped by their first letter, the longest first.
  std::stable_sort(FContractions.begin(), FContractions.end(), [](const TContraction& A, const TContraction& B) {
    if (A.Chars[0] != B.Chars[0]) return A.Chars[0] < B.Chars[0];
    return A.Chars.size() > B.Chars.size();
  });
}

// Fills the entry on first use. Callers hold the reference while other entries are filled, so FLow
// must not be resized and FHigh must keep its elements in place.
TCollator::TEntry& TCollator::Entry(char32_t C) {
  TEntry& E = C < FLow.size() ? FLow[C] : FHigh[C];
  if (E.Filled) return E;
  E.Folded = Fold(C);
  if (FLocale) {
    E.Element = Weigh(std::u32string(1, E.Folded));
    E.Starter = std::any_of(FContractions.begin(), FContractions.end(),
                            [&](const TContraction& K) { return K.Chars[0] == E.Folded; });
  } else {
    E.Element = {static_cast<std::uint32_t>(FPool.size()), 1, 0};
    // One is added so that character 0 also gets a weight above 0.
    FPool.push_back(E.Folded + 1);
  }
  E.Filled = true;
  return E;
}

namespace {

// The code point at Pos, moving past it.
inline char32_t Decode(std::string_view Text, std::size_t& Pos) {
  const auto B = static_cast<unsigned char>(Text[Pos]);
  if (B < 0x80) {
    ++Pos;
    return B;
  }
  std::size_t Length;
  const char32_t C = utf8text::DecodeAt(Text, Pos, Length);
  Pos += Length;
  return C;
}

}  // namespace

// Takes the longest contraction at the cursor, or else the single character, and moves past it.
// The cursor must not be at the end of the text.
const TCollator::TElement& TCollator::NextElement(TCursor& Cursor) {
  const std::string_view T = Cursor.Text;
  TEntry& E = Entry(Decode(T, Cursor.Pos));
  if (!E.Starter) return E.Element;
  const auto First = std::lower_bound(FContractions.begin(), FContractions.end(), E.Folded,
                                      [](const TContraction& K, char32_t C) { return K.Chars[0] < C; });
  for (auto It = First; It != FContractions.end() && It->Chars[0] == E.Folded; ++It) {
    // Matching runs on a copy of the position, so a failed try leaves the cursor just after the
    // first character.
    std::size_t Pos = Cursor.Pos;
    std::size_t K = 1;
    for (; K < It->Chars.size() && Pos < T.size(); ++K)
      if (Entry(Decode(T, Pos)).Folded != It->Chars[K]) break;
    if (K == It->Chars.size()) {
      Cursor.Pos = Pos;
      return It->Element;
    }
  }
  return E.Element;
}

// Returns the pool index of the next weight at Level, or 0 at the end of the text, so no real
// weight may stand at index 0. Next to End holds what is left of the last element and belongs to
// one level, which is why each level starts with a new cursor.
std::uint32_t TCollator::NextIndex(TCursor& Cursor, int Level) {
  if (Cursor.Next != Cursor.End) return Cursor.Next++;
  const std::string_view T = Cursor.Text;
  while (Cursor.Pos < T.size()) {
    const auto B = static_cast<unsigned char>(T[Cursor.Pos]);
    if (B < 0x80 && FAscii[Level][B] != Complex) {
      ++Cursor.Pos;
      if (FAscii[Level][B] != None) return FAscii[Level][B];
      continue;
    }
    const TElement& E = NextElement(Cursor);
    // An element at offset 10 with 2 primary and 3 secondary weights gives 10 and 11 at level 0,
    // and 12 to 14 at level 1.
    const std::uint32_t First = E.Offset + (Level == 0 ? 0u : E.Primary);
    const std::uint32_t Count = Level == 0 ? E.Primary : E.Secondary;
    if (Count > 0) {
      Cursor.Next = First + 1;
      Cursor.End = First + Count;
      return First;
    }
  }
  return 0;
}

// The whole text is compared by primary weights before any secondary weight counts. Texts equal at
// both levels are told apart by their folded characters, so 0 means that they differ in letter
// case at most.
int TCollator::Compare(std::string_view A, std::string_view B) {
  if (FLocale) {
    for (int Level = 0; Level < Levels; ++Level) {
      TCursor CA{A}, CB{B};
      for (;;) {
        const std::uint32_t IA = NextIndex(CA, Level), IB = NextIndex(CB, Level);
        // Equal indices spare the look into the pool. Different ones can still hold equal weights,
        // as "A" and "a" have entries of their own. When one text ends first, FPool[0] stands for
        // its end and must be below every real weight.
        if (IA == IB) {
          if (IA == 0) break;
          continue;
        }
        const std::uint32_t WA = FPool[IA], WB = FPool[IB];
        if (WA != WB) return WA < WB ? -1 : 1;
      }
    }
  }
  // The folded characters, which alone decide in the C locale.
  std::size_t PA = 0, PB = 0;
  for (;;) {
    if (PA >= A.size()) return PB >= B.size() ? 0 : -1;
    if (PB >= B.size()) return 1;
    const auto BA = static_cast<unsigned char>(A[PA]), BB = static_cast<unsigned char>(B[PB]);
    char32_t FA, FB;
    // Two ASCII bytes are folded in place, with the same result as Entry gives.
    if ((BA | BB) < 0x80) {
      FA = BA >= 'A' && BA <= 'Z' ? BA + ('a' - 'A') : BA;
      FB = BB >= 'A' && BB <= 'Z' ? BB + ('a' - 'A') : BB;
      ++PA, ++PB;
    } else {
      FA = Entry(Decode(A, PA)).Folded;
      FB = Entry(Decode(B, PB)).Folded;
    }
    if (FA != FB) return FA < FB ? -1 : 1;
  }
}

// Writes bytes that compare, as unsigned values, in the order of Compare: each level closed by a
// zero byte, then the folded characters. A Sink that returns false ends the writing early.
template <class TSink>
void TCollator::WriteKey(std::string_view Text, TSink& Sink) {
  if (FLocale) {
    for (int Level = 0; Level < Levels; ++Level) {
      TCursor C{Text};
      while (const std::uint32_t I = NextIndex(C, Level))
        if (!PutWeight(FPool[I], Sink)) return;
      if (!Sink(0)) return;
    }
  }
  // Adding one keeps character 0 from producing a zero byte; "A" folds to 0x61 and is written as
  // 0x62.
  for (std::size_t Pos = 0; Pos < Text.size();)
    if (!PutWeight(Entry(Decode(Text, Pos)).Folded + 1, Sink)) return;
}

std::string TCollator::Key(std::string_view Text) {
  std::string Out;
  auto Sink = [&Out](std::uint8_t B) {
    Out += static_cast<char>(B);
    return true;
  };
  WriteKey(Text, Sink);
  return Out;
}

// Walks as many primary weights as a prefix can hold, only to get their entries filled. Clearing
// the ranks makes the next Prefix count them anew, so prefixes taken before and after a Survey
// must not be compared.
void TCollator::Survey(std::string_view Text) {
  FRanks.clear();
  TCursor C{Text};
  for (int K = 0; K < PrefixWeights && NextIndex(C, 0) != 0; ++K) {
  }
}

void TCollator::RankPrimaries() {
  // Every primary weight met so far, in order; a rank is a weight's place
  // among them, counted from 1 (0 ends a text).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Weights;  // weight, index in FPool
  auto Add = [&](const TElement& E) {
    for (std::uint32_t I = E.Offset; I < E.Offset + E.Primary; ++I) Weights.emplace_back(FPool[I], I);
  };
  for (const TEntry& E : FLow)
    if (E.Filled) Add(E.Element);
  for (const auto& [C, E] : FHigh)
    if (E.Filled) Add(E.Element);
  for (const TContraction& K : FContractions) Add(K.Element);
  std::sort(Weights.begin(), Weights.end());
  FRanks.assign(FPool.size(), 0);
  std::uint32_t Rank = 0;
  for (std::size_t I = 0; I < Weights.size(); ++I) {
    // Equal weights at different indices share a rank.
    if (I == 0 || Weights[I].first != Weights[I - 1].first) ++Rank;
    FRanks[Weights[I].second] = Rank;
  }
  FRankBits = std::max(1, static_cast<int>(std::bit_width(Rank)));
}

// Packs the ranks of the first primary weights into one number. A smaller prefix means an earlier
// text; equal prefixes decide nothing and need Compare.
std::uint64_t TCollator::Prefix(std::string_view Text) {
  if (FRanks.empty()) RankPrimaries();
  // With 100 different weights a rank takes 7 bits, so at most 9 fit.
  const int Count = std::min(64 / FRankBits, PrefixWeights);
  std::uint64_t P = 0;
  TCursor C{Text};
  int K = 0;
  for (; K < Count; ++K) {
    const std::uint32_t I = NextIndex(C, 0);
    if (I == 0) break;
    // A weight added to the pool after the ranking has no rank.
    if (I >= FRanks.size()) throw std::logic_error("TCollator::Prefix of a text not surveyed");
    P = (P << FRankBits) | FRanks[I];
  }
  // Left-aligned: what a text lacks sorts first, as in Compare.
  const int Used = K * FRankBits;
  // Ranks 5 and 9 at 7 bits give 649, shifted left by 50. With no weights the shift would be by
  // 64, which is undefined.
  return Used == 0 ? 0 : P << (64 - Used);
}
