// Case folding: the one way letter case is taken out of text, for every
// alphabet, whatever the program's own locale. Sorting (TCollator), the
// list's type-ahead search and any search that ignores case fold with it,
// so that what sorts together is also found together.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The character with its letter case folded (Unicode's lower-case mapping,
// one character to one character).
char32_t FoldCase(char32_t C);
// The text (bytes read as Utf8Text.h reads them) folded, character by character.
std::u32string FoldCase(std::string_view Text);

// Whether Text, folded, starts with Prefix (folded already). Reads no more
// of Text than the prefix needs, so a long text costs no more than a short one.
bool StartsWithFolded(std::string_view Text, std::u32string_view Prefix);

// The byte position in Text of the first place where Folded (folded
// already) is found with letter case ignored, or npos. An empty Folded is
// found at 0.
std::size_t FindFolded(std::string_view Text, std::u32string_view Folded);

}  // namespace text
