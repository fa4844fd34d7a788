// Byte strings as text: UTF-8, with every byte that does not start a valid
// UTF-8 sequence taken as one Windows-1252 character. Nothing is lost: the
// bytes stay as they are, only their reading changes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace utf8text {

// The code point at byte Pos and the number of bytes it spans (at least 1).
char32_t DecodeAt(std::string_view Text, std::size_t Pos, std::size_t& Length);

// Every character of the text, and the byte position each starts at (when
// Starts is given; one more entry, the text's size, ends it).
std::u32string Decode(std::string_view Text, std::vector<std::size_t>* Starts = nullptr);

// Byte position of the character after / before the one at Pos.
std::size_t NextChar(std::string_view Text, std::size_t Pos);
std::size_t PrevChar(std::string_view Text, std::size_t Pos);

// The text with every byte read as above and written back as valid UTF-8
// (for the clipboard, which carries UTF-8 only).
std::string ToValidUtf8(std::string_view Text);
// Whether ToValidUtf8 would give Text back unchanged (it is valid UTF-8);
// quick over ASCII.
bool IsValidUtf8(std::string_view Text);
void AppendUtf8(std::string& Out, char32_t C);

}  // namespace utf8text
