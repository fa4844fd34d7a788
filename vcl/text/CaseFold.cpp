#include "vcl/text/CaseFold.h"

#include <locale.h>
#include <wctype.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "vcl/text/Utf8Text.h"

namespace text {

namespace {

// The C library's case mapping of a UTF-8 locale: Unicode's, for every
// letter, not only those of the user's character set. Without such a locale
// the one the program runs in maps what it knows.
class TCaseMapping {
public:
  TCaseMapping() {
    for (const char* Name : {"C.UTF-8", ""})
      if (!FLocale) FLocale.reset(newlocale(LC_CTYPE_MASK, Name, nullptr));
    if (!FLocale) FLocale.reset(duplocale(LC_GLOBAL_LOCALE));
  }
  char32_t Lower(char32_t C) const {
    const wint_t L = FLocale ? towlower_l(static_cast<wint_t>(C), FLocale.get()) : towlower(static_cast<wint_t>(C));
    return static_cast<char32_t>(L);
  }

private:
  struct TFree {
    void operator()(locale_t L) const { freelocale(L); }
  };
  std::unique_ptr<std::remove_pointer_t<locale_t>, TFree> FLocale;
};

}  // namespace

char32_t FoldCase(char32_t C) {
  if (C < 0x80) return C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C;
  static const TCaseMapping Mapping;
  return Mapping.Lower(C);
}

std::u32string FoldCase(std::string_view Text) {
  std::u32string Folded;
  Folded.reserve(Text.size());
  for (std::size_t Pos = 0, Length = 0; Pos < Text.size(); Pos += Length)
    Folded += FoldCase(utf8text::DecodeAt(Text, Pos, Length));
  return Folded;
}

bool StartsWithFolded(std::string_view Text, std::u32string_view Prefix) {
  std::size_t Pos = 0, Length = 0;
  for (const char32_t Want : Prefix) {
    if (Pos >= Text.size() || FoldCase(utf8text::DecodeAt(Text, Pos, Length)) != Want) return false;
    Pos += Length;
  }
  return true;
}

std::size_t FindFolded(std::string_view Text, std::u32string_view Folded) {
  if (Folded.empty()) return 0;
  // The folded characters with the byte position each starts at; a match
  // is a plain search of the folded text.
  std::u32string Chars;
  std::vector<std::size_t> Starts;
  for (std::size_t Pos = 0, Length = 0; Pos < Text.size(); Pos += Length) {
    Starts.push_back(Pos);
    Chars += FoldCase(utf8text::DecodeAt(Text, Pos, Length));
  }
  const std::size_t At = Chars.find(Folded);
  return At == std::u32string::npos ? std::string_view::npos : Starts[At];
}

}  // namespace text
