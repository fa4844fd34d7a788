#include "vcl/text/Clusters.h"

#include <algorithm>
#include <memory>
#include <string>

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

// The boundaries of the bytes From..To (at character starts), From and To
// included, as byte positions.
std::vector<std::size_t> Boundaries(std::string_view Text, std::size_t From, std::size_t To) {
  std::vector<std::size_t> Out{From};
  if (From >= To) return Out;
  // ASCII needs no rules: every character is a cluster of its own, but for
  // CR LF, which is one.
  const std::string_view Piece = Text.substr(From, To - From);
  if (std::all_of(Piece.begin(), Piece.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
    for (std::size_t Pos = From + 1; Pos <= To; ++Pos)
      if (Pos == To || Text[Pos - 1] != '\r' || Text[Pos] != '\n') Out.push_back(Pos);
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
