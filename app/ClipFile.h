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

#include <cstddef>
#include <functional>
#include <memory>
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

// The clips of file contents, one after the other, as views into the text
// (nothing is copied). The text ends at its first NUL byte. A text that is
// not final is what has been read of the contents so far: its last clip is
// handed out only once its line end is there.
class TClipReader {
public:
  explicit TClipReader(std::string_view Text, bool Final = true) : FText(Text), FFinal(Final) {}
  // The next clip; false once no whole clip is left.
  bool Next(std::string_view& Clip);
  // Where the bytes not yet handed out as clips begin.
  std::size_t Taken() const { return FPos; }
  // Whether a NUL byte at Taken() ended the text: the reading rule drops it
  // and everything after it.
  bool AtNul() const { return FNul; }

private:
  std::string_view FText;
  bool FFinal;
  std::size_t FPos = 0;
  bool FDone = false;
  bool FNul = false;
};

// Splits file contents into clips.
std::vector<std::string> Split(std::string_view Text);

// Joins clips into file contents, each followed by CR LF: ForEach(Fn) calls
// Fn with every clip in order (a std::string_view or a std::string).
template <class TForEach>
std::string JoinEach(TForEach&& ForEach) {
  std::size_t Size = 0;
  ForEach([&Size](std::string_view Clip) { Size += Clip.size() + 2; });
  std::string Text;
  Text.reserve(Size);
  ForEach([&Text](std::string_view Clip) {
    Text.append(Clip);
    Text.append("\r\n", 2);
  });
  return Text;
}
// The same with Get(I) giving clip I of Count.
template <class TGet>
std::string Join(std::size_t Count, TGet&& Get) {
  return JoinEach([&](auto&& Fn) {
    for (std::size_t I = 0; I < Count; ++I) Fn(std::string_view(Get(I)));
  });
}
inline std::string Join(const std::vector<std::string>& Clips) {
  return Join(Clips.size(), [&](std::size_t I) -> const std::string& { return Clips[I]; });
}

// The bytes of a file, read in one go into memory that is not cleared first.
class TFileBytes {
public:
  std::string_view View() const { return {FData.get(), FSize}; }
  friend bool operator==(const TFileBytes& A, std::string_view B) { return A.View() == B; }

private:
  friend TFileBytes ReadAll(const std::string& Path);
  std::unique_ptr<char[]> FData;
  std::size_t FSize = 0;
};

// Reads a whole file. Throws Exception("Cannot open file <Path>") when it
// cannot be opened or read.
TFileBytes ReadAll(const std::string& Path);

// Reads the clips of the file at Path a piece at a time and hands each to
// Take, as a view that lasts for the call: besides what Take keeps, only a
// piece of the file (or one line, if longer) is in memory at once. Gives the
// number of bytes the reading rule dropped (from a NUL byte on). Throws
// Exception("Cannot open file <Path>") when the file cannot be opened or
// read; the clips handed out before a failure to read were not the whole
// file.
std::size_t ReadClips(const std::string& Path, const std::function<void(std::string_view Clip)>& Take);

// Writes Contents to Path without ever leaving a half-written file: a
// temporary file in the same directory is written, flushed and renamed over
// Path. Throws Exception("Cannot create file <Path>") on any failure, leaving
// the old file as it was.
void WriteAll(const std::string& Path, const std::string& Contents);

}  // namespace ClipFile
