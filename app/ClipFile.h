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
#include <ctime>
#include <functional>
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

// Joins clips into Text (replacing its contents but keeping its memory, so
// that a buffer filled again costs no fresh pages), each clip followed by
// CR LF: ForEach(Fn) calls Fn with every clip in order.
template <class TForEach>
void JoinEachInto(std::string& Text, TForEach&& ForEach) {
  std::size_t Size = 0;
  ForEach([&Size](std::string_view Clip) { Size += Clip.size() + 2; });
  Text.clear();
  Text.reserve(Size);
  ForEach([&Text](std::string_view Clip) {
    Text.append(Clip);
    Text.append("\r\n", 2);
  });
}
template <class TForEach>
std::string JoinEach(TForEach&& ForEach) {
  std::string Text;
  JoinEachInto(Text, ForEach);
  return Text;
}
// The same with Get(I) giving clip I of Count.
template <class TGet>
void JoinInto(std::string& Text, std::size_t Count, TGet&& Get) {
  JoinEachInto(Text, [&](auto&& Fn) {
    for (std::size_t I = 0; I < Count; ++I) Fn(std::string_view(Get(I)));
  });
}
template <class TGet>
std::string Join(std::size_t Count, TGet&& Get) {
  std::string Text;
  JoinInto(Text, Count, Get);
  return Text;
}
inline std::string Join(const std::vector<std::string>& Clips) {
  return Join(Clips.size(), [&](std::size_t I) -> const std::string& { return Clips[I]; });
}

// The system's description of an errno value, untranslated ("No space left
// on device"): the second line of a message about a file.
std::string ErrorText(int Error);

// The process's file mode creation mask, read without changing it.
mode_t CurrentUmask();

// Reads a whole file. Throws Exception("Cannot open file <Path>") when it
// cannot be opened or read; the message's second line (after a CR) says
// why.
std::string ReadAll(const std::string& Path);

// Reads the clips of the file at Path a piece at a time and hands each to
// Take, as a view that lasts for the call: besides what Take keeps, only a
// piece of the file (or one line, if longer) is in memory at once. Gives the
// number of bytes the reading rule dropped (from a NUL byte on). Throws
// Exception("Cannot open file <Path>", and why on a second line) when the
// file cannot be opened or read; the clips handed out before a failure to read were not the whole
// file.
std::size_t ReadClips(const std::string& Path, const std::function<void(std::string_view Clip)>& Take);
// The same from any source, a piece at a time: Read(To, Room) puts at most
// Room bytes at To and gives how many, 0 at the end (it may give fewer than
// Room before the end). ReadClips reads a megabyte at a time.
std::size_t ReadClipsFrom(const std::function<std::size_t(char* To, std::size_t Room)>& Read,
                          const std::function<void(std::string_view Clip)>& Take, std::size_t Piece = 1 << 20);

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
// The new file keeps the old one's permissions (and its owner and group
// where the system allows); a file that did not exist gets 0666 less the
// umask, as any file a program creates.
//
// Throws Exception("Cannot create file <Path>") on any failure, leaving the
// old file as it was; the message's second line (after a CR) says why: the
// failing call's errno ("No space left on device", "Permission denied",
// "Read-only file system"), or what stands at Path ("Is a directory", "Not
// a regular file").
void WriteAll(const std::string& Path, const std::string& Contents, TFileOps& Ops = TFileOps::System());

// WriteAll, asking Unchanged right before the new file takes Path's place
// whether Path still holds what the caller last took in: when it says no,
// the new file is removed, Path stays as another program left it, and false
// is given (the caller takes the change in and writes again).
bool WriteAllIfUnchanged(const std::string& Path, const std::string& Contents, const std::function<bool()>& Unchanged,
                         TFileOps& Ops = TFileOps::System());

// Why WriteAll would refuse to replace the file at Path (or a link's
// target), as the second line of its message ("Is a directory", "No such
// file or directory" for a missing directory, "Permission denied"), or ""
// when nothing stands in the way that can be known before writing: for a
// report at start of what the save at the end would meet.
std::string WriteRefusal(const std::string& Path);

// Writes one of the program's own files (a session snapshot, a recovery
// file) as WriteAll does, but readable and writable by this user only
// (0600, whatever the umask and whatever an old file allowed), and never
// through a symbolic link: a link, a directory, a pipe or anything else that
// is not a regular file at Path is moved aside first (see MoveAside) and
// left untouched. Gives the name it was moved to, or "" when nothing was.
// Throws as WriteAll does.
std::string WritePrivate(const std::string& Path, const std::string& Contents, TFileOps& Ops = TFileOps::System());

// Renames whatever is at Path (never following a link) to a free name
// beside it, Path's name followed by ".moved-<date>-<time>", never
// replacing anything there. Gives the new path, or "" when it could not be
// moved (errno says why).
std::string MoveAside(const std::string& Path);

// Keeps the file at Path as Path + ".bak" (replacing an older backup), Path
// itself untouched; the backup has the file's permissions. A link or other
// non-regular file at the backup's name is moved aside, never written
// through. Returns the backup's path. Throws
// Exception("Cannot create file <Path>", and why on a second line) when no
// backup could be made.
std::string KeepBackup(const std::string& Path, TFileOps& Ops = TFileOps::System());

// Whether this user may create files in Directory by its permission bits
// (root included) and by the system's own verdict (a read-only mount).
bool WritableDirectory(const std::string& Directory);

// The name pattern of the temporaries of WriteAll: Name + ".tmp-" and six
// letters or digits.
bool IsTemporaryOf(const std::string& FileName, const std::string& Name);

}  // namespace ClipFile

// What a look at a file tells: enough to see that it was replaced,
// written, deleted or made again.
struct TFileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  timespec Changed{};
  bool operator==(const TFileIdentity& O) const;
};
TFileIdentity IdentifyFile(const std::string& Path);
