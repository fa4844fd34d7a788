/*
 * Reads byte strings as UTF-8 in which a byte that starts no well-formed sequence counts as one
 * Windows-1252 character, so no input is refused. DecodeAt takes that decision for a single
 * position. The functions that convert, step through, repair or check a text rely on it for bytes
 * above 0x7F, and so agree on where characters begin.
 */
#include "vcl/text/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace utf8text {

namespace {

// Windows-1252 for 0x80..0x9F; the other bytes above 0x7F are Latin-1.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromCp1252(unsigned char B) {
  if (B >= 0x80 && B < 0xA0) return Cp1252High[B - 0x80];
  return B;
}

}  // namespace

// Pos must be less than Text.size(), since the first byte is read unchecked. Length 1 for a byte
// of 0x80 or more means a stray byte; ToValidUtf8 and IsValidUtf8 depend on this.
char32_t DecodeAt(std::string_view Text, std::size_t Pos, std::size_t& Length) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data()) + Pos;
  const std::size_t Left = Text.size() - Pos;
  const unsigned char B = P[0];
  Length = 1;
  if (B < 0x80) return B;
  std::size_t N = 0;
  char32_t C = 0, Min = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upward would exceed 0x10FFFF, so N
  // stays 0 for them.
  if (B >= 0xC2 && B <= 0xDF)
    N = 2, C = B & 0x1F, Min = 0x80;
  else if (B >= 0xE0 && B <= 0xEF)
    N = 3, C = B & 0x0F, Min = 0x800;
  else if (B >= 0xF0 && B <= 0xF4)
    N = 4, C = B & 0x07, Min = 0x10000;
  if (N == 0 || Left < N) return FromCp1252(B);
  for (std::size_t I = 1; I < N; ++I) {
    if ((P[I] & 0xC0) != 0x80) return FromCp1252(B);
    // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    C = (C << 6) | (P[I] & 0x3F);
  }
  // Min catches overlong forms: E0 80 80 gives 0, below 0x800. On refusal only the first byte is
  // consumed, and the next call starts at the byte after it.
  if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return FromCp1252(B);
  Length = N;
  return C;
}

std::u32string Decode(std::string_view Text, std::vector<std::size_t>* Starts) {
  std::u32string Out;
  Out.reserve(Text.size());
  if (Starts != nullptr) {
    Starts->clear();
    Starts->reserve(Text.size() + 1);
  }
  for (std::size_t Pos = 0, Length = 0; Pos < Text.size(); Pos += Length) {
    if (Starts != nullptr) Starts->push_back(Pos);
    Out += DecodeAt(Text, Pos, Length);
  }
  if (Starts != nullptr) Starts->push_back(Text.size());
  return Out;
}

std::size_t NextChar(std::string_view Text, std::size_t Pos) {
  if (Pos >= Text.size()) return Text.size();
  std::size_t Length;
  DecodeAt(Text, Pos, Length);
  return Pos + Length;
}

std::size_t PrevChar(std::string_view Text, std::size_t Pos) {
  if (Pos == 0) return 0;
  if (Pos > Text.size()) return Text.size();
  // A character spans at most four bytes: find the start whose decoding ends
  // exactly at Pos, preferring the longest.
  for (std::size_t Back = Pos >= 4 ? 4 : Pos; Back > 1; --Back) {
    std::size_t Length;
    DecodeAt(Text, Pos - Back, Length);
    if (Length == Back) return Pos - Back;
  }
  // Reached for ASCII, for a stray byte, and when Pos lies inside a character.
  return Pos - 1;
}

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

std::string ToValidUtf8(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  // Runs of valid text are copied whole; only a stray byte is rewritten.
  std::size_t Run = 0;
  for (std::size_t Pos = 0; Pos < Text.size();) {
    if (static_cast<unsigned char>(Text[Pos]) < 0x80) {
      ++Pos;
      continue;
    }
    std::size_t Length;
    const char32_t C = DecodeAt(Text, Pos, Length);
    // ASCII was skipped above, so length 1 means a stray byte. For 61 80 62, "a" is copied, 80
    // becomes E2 82 AC, and Run moves to 2.
    if (Length == 1) {
      Out.append(Text.substr(Run, Pos - Run));
      AppendUtf8(Out, C);
      Run = Pos + 1;
    }
    Pos += Length;
  }
  Out.append(Text.substr(Run));
  return Out;
}

bool IsValidUtf8(std::string_view Text) {
  const std::size_t Size = Text.size();
  for (std::size_t Pos = 0; Pos < Size;) {
    // Eight ASCII bytes at a time: none has its high bit set.
    std::uint64_t Word;
    if (Size - Pos >= sizeof Word) {
      // memcpy allows a read at any alignment, and the mask gives the same answer in either byte
      // order.
      std::memcpy(&Word, Text.data() + Pos, sizeof Word);
      if ((Word & 0x8080808080808080ull) == 0) {
        Pos += sizeof Word;
        continue;
      }
    }
    if (static_cast<unsigned char>(Text[Pos]) < 0x80) {
      ++Pos;
      continue;
    }
    std::size_t Length;
    DecodeAt(Text, Pos, Length);
    if (Length == 1) return false;
    Pos += Length;
  }
  return true;
}

}  // namespace utf8text
