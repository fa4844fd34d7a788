#include "vcl/text/Clusters.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "vcl/text/TextLibraries.h"
#include "vcl/text/Utf8Text.h"

namespace text {

namespace {

// Clusters longer than this many characters (a letter under a pile of
// combining marks) are cut after it: the caret never needs to look further.
constexpr std::size_t Reach = 64;

struct TCloseBreak {
  const TTextLibraries* L;
  void operator()(UBreakIterator* B) const { L->ubrk_close(B); }
};

// Characters that are in a cluster of their own whatever stands beside them,
// but for CR before LF (their grapheme cluster break property is Other,
// Control, CR or LF): Latin and its spacing modifiers, Greek and Cyrillic
// without their combining marks, punctuation, currency signs and symbols.
// Text of them alone needs no ICU.
constexpr std::pair<char32_t, char32_t> Alone[] = {
    {0x0000, 0x02FF}, {0x0370, 0x0482}, {0x048A, 0x052F}, {0x1E00, 0x1FFF},
    {0x2010, 0x2027}, {0x2030, 0x205E}, {0x2070, 0x20CF}, {0x2100, 0x2BFF},
};

bool StandsAlone(char32_t C) {
  return std::any_of(std::begin(Alone), std::end(Alone), [C](const auto& R) { return C >= R.first && C <= R.second; });
}

// The boundaries of the bytes From..To (at character starts), From and To
// included, as byte positions.
std::vector<std::size_t> Boundaries(std::string_view Text, std::size_t From, std::size_t To) {
  std::vector<std::size_t> Out{From};
  if (From >= To) return Out;
  // Text of characters that never join a neighbour needs no rules: every
  // character is a cluster of its own, but for CR LF, which is one.
  bool Simple = true;
  for (std::size_t Pos = From, Length = 0; Simple && Pos < To; Pos += Length)
    Simple = StandsAlone(utf8text::DecodeAt(Text, Pos, Length));
  if (Simple) {
    for (std::size_t Pos = From, Length = 0; Pos < To; Pos += Length) {
      utf8text::DecodeAt(Text, Pos, Length);
      const std::size_t Next = std::min(Pos + Length, To);
      if (Next == To || Text[Pos] != '\r' || Text[Next] != '\n') Out.push_back(Next);
    }
    return Out;
  }
  // ICU reads UTF-16: each code unit remembers the byte its character starts at.
  std::u16string Units;
  std::vector<std::size_t> Bytes;
  for (std::size_t Pos = From, Length = 0; Pos < To; Pos += Length) {
    const char32_t C = utf8text::DecodeAt(Text, Pos, Length);
    if (C >= 0x10000) {
      Units += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
      Units += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
      Bytes.push_back(Pos);
    } else {
      Units += static_cast<char16_t>(C);
    }
    Bytes.push_back(Pos);
  }
  Bytes.push_back(To);
  const TTextLibraries* L = TextLibraries();
  UErrorCode Status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, TCloseBreak> Breaks(
      L != nullptr ? L->ubrk_open(UBRK_CHARACTER, "", Units.data(), static_cast<int32_t>(Units.size()), &Status)
                   : nullptr,
      TCloseBreak{L});
  if (L == nullptr || U_FAILURE(Status) || !Breaks) {
    // Without ICU or its data every character stands alone.
    for (std::size_t I = 1; I < Bytes.size(); ++I)
      if (Bytes[I] != Bytes[I - 1]) Out.push_back(Bytes[I]);
    return Out;
  }
  for (int32_t B = L->ubrk_next(Breaks.get()); B != UBRK_DONE; B = L->ubrk_next(Breaks.get()))
    Out.push_back(Bytes[static_cast<std::size_t>(B)]);
  if (Out.back() != To) Out.push_back(To);
  return Out;
}

}  // namespace

std::vector<std::size_t> ClusterBoundaries(std::string_view Text) { return Boundaries(Text, 0, Text.size()); }

std::size_t NextCluster(std::string_view Text, std::size_t Pos) {
  if (Pos >= Text.size()) return Text.size();
  std::size_t End = Pos;
  for (std::size_t I = 0; I < Reach && End < Text.size(); ++I) End = utf8text::NextChar(Text, End);
  const std::vector<std::size_t> B = Boundaries(Text, Pos, End);
  return B.size() > 1 ? B[1] : End;
}

std::size_t PrevCluster(std::string_view Text, std::size_t Pos) {
  if (Pos == 0) return 0;
  if (Pos > Text.size()) Pos = Text.size();
  std::size_t Start = Pos;
  for (std::size_t I = 0; I < Reach && Start > 0; ++I) Start = utf8text::PrevChar(Text, Start);
  const std::vector<std::size_t> B = Boundaries(Text, Start, Pos);
  return B.size() > 1 ? B[B.size() - 2] : Start;
}

}  // namespace text
