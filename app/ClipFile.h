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

#include <sys/types.h>

#include <cstddef>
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
// The same into Text, replacing its contents but keeping its memory, so
// that a buffer filled again costs no fresh pages.
template <class TGet>
void JoinInto(std::string& Text, std::size_t Count, TGet&& Get) {
  Text.clear();
  for (std::size_t I = 0; I < Count; ++I) {
    Text += Get(I);
    Text += "\r\n";
  }
}
inline std::string Join(const std::vector<std::string>& Clips) {
  return Join(Clips.size(), [&](std::size_t I) -> const std::string& { return Clips[I]; });
}

// Reads a whole file. Throws Exception("Cannot open file <Path>") when it
// cannot be opened or read.
std::string ReadAll(const std::string& Path);

// The calls through which the clip file and its companions are written, so
// that tests can make any one of them fail. Each behaves as its POSIX
// namesake and sets errno on failure.
class TFileOps {
 public:
  virtual ~TFileOps() = default;
  virtual int MakeTemp(char* Template);  // mkstemp
  virtual ssize_t Write(int Fd, const void* Data, std::size_t Size);
  virtual int Sync(int Fd);
  virtual int Close(int Fd);
  virtual int Rename(const char* From, const char* To);
  virtual int Link(const char* From, const char* To);  // follows a link in From
  // The calls as the system makes them.
  static TFileOps& System();
};

// Writes Contents to Path without ever leaving a half-written file: a
// temporary file in the same directory (named Path's file followed by
// ".tmp-" and six characters) is written, flushed and renamed over Path.
//
// Refuses, as a read-only file is refused, to replace what this user may
// not write by its permission bits, root included: a file without write
// permission, a directory without it, an entry of a sticky directory that
// belongs to somebody else, and anything that is not a regular file.
//
// Throws Exception("Cannot create file <Path>") on any failure, leaving the
// old file as it was.
void WriteAll(const std::string& Path, const std::string& Contents, TFileOps& Ops = TFileOps::System());

// Keeps the file at Path as Path + ".bak" (replacing an older backup), Path
// itself untouched. Returns the backup's path. Throws
// Exception("Cannot create file <Path>") when no backup could be made.
std::string KeepBackup(const std::string& Path, TFileOps& Ops = TFileOps::System());

// Whether this user may create files in Directory by its permission bits
// (root included) and by the system's own verdict (a read-only mount).
bool WritableDirectory(const std::string& Directory);

// The name pattern of the temporaries of WriteAll: Name + ".tmp-" and six
// letters or digits.
bool IsTemporaryOf(const std::string& FileName, const std::string& Name);

}  // namespace ClipFile
