// The clip file: one clip per line, kept beside the program.
//
// Reading takes the whole file at once: a line ends at CR, at LF or at CR LF;
// every line, an empty one included, is a clip; a last line without a line
// end is a clip too; a NUL byte ends the text. Writing puts CR LF after every
// clip, so an empty list gives an empty file.
//
// Linux file names are case-sensitive, while the program reads the file as
// "Varnoth.MAN" and writes it as "Varnoth.Man": the file is found by matching
// names in the directory without regard to case, and a new one is created as
// "Varnoth.Man".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ClipFile {

// The directory of the running program, with a trailing separator.
std::string ProgramDirectory();

// The clip file of Directory (which ends with a separator) named without
// regard to case, or nothing when there is none. Several matches: the first
// in byte order of the names.
std::optional<std::string> Find(const std::string& Directory, const std::string& Name);

// Splits file contents into clips.
std::vector<std::string> Split(std::string_view Text);
// Joins clips into file contents: Get(I) gives clip I of Count.
template <class TGet>
std::string Join(std::size_t Count, TGet&& Get) {
  std::size_t Size = 0;
  for (std::size_t I = 0; I < Count; ++I) Size += Get(I).size() + 2;
  std::string Text;
  Text.reserve(Size);
  for (std::size_t I = 0; I < Count; ++I) {
    Text += Get(I);
    Text += "\r\n";
  }
  return Text;
}
inline std::string Join(const std::vector<std::string>& Clips) {
  return Join(Clips.size(), [&](std::size_t I) -> const std::string& { return Clips[I]; });
}

// Reads a whole file. Throws Exception("Cannot open file <Path>") when it
// cannot be opened or read.
std::string ReadAll(const std::string& Path);

// Writes Contents to Path without ever leaving a half-written file: a
// temporary file in the same directory is written, flushed and renamed over
// Path. Throws Exception("Cannot create file <Path>") on any failure, leaving
// the old file as it was.
void WriteAll(const std::string& Path, const std::string& Contents);

}  // namespace ClipFile
