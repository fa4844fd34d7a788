#include "app/ClipFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

#include "app/ClipPaths.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Guards.h"

namespace ClipFile {

std::string ProgramDirectory() {
  char Buffer[PATH_MAX];
  ssize_t N = readlink("/proc/self/exe", Buffer, sizeof Buffer - 1);
  if (N <= 0) return "./";
  std::string Path(Buffer, static_cast<std::size_t>(N));
  return Path.substr(0, Path.rfind('/') + 1);
}

std::optional<std::string> Find(const std::string& Directory, const std::string& Name) {
  std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(Directory.c_str()), closedir);
  if (!Dir) return std::nullopt;
  std::vector<std::string> Files, Others;
  while (dirent* Entry = readdir(Dir.get())) {
    if (!SameText(Entry->d_name, Name)) continue;
    // A directory of that name is no clip file (a link to a file is); a
    // regular file goes before anything else of that name (a pipe, a device),
    // which is found only to be refused when it is read.
    struct stat Info {};
    const bool Known = stat((Directory + Entry->d_name).c_str(), &Info) == 0;
    if (Known && S_ISDIR(Info.st_mode)) continue;
    (Known && S_ISREG(Info.st_mode) ? Files : Others).emplace_back(Entry->d_name);
  }
  const std::vector<std::string>& Matches = Files.empty() ? Others : Files;
  if (Matches.empty()) return std::nullopt;
  return Directory + *std::min_element(Matches.begin(), Matches.end());
}

std::string ErrorText(int Error) {
  // The untranslated description, the same on every thread.
  if (const char* Text = strerrordesc_np(Error)) return Text;
  return "Error " + std::to_string(Error);
}

mode_t CurrentUmask() {
  // Read without changing it: another thread may be creating a file.
  if (std::FILE* Status = std::fopen("/proc/self/status", "re")) {
    char Line[256];
    unsigned Mask = 0;
    bool Found = false;
    while (!Found && std::fgets(Line, sizeof Line, Status)) Found = std::sscanf(Line, "Umask: %o", &Mask) == 1;
    std::fclose(Status);
    if (Found) return static_cast<mode_t>(Mask & 0777);
  }
  const mode_t Mask = umask(022);
  umask(Mask);
  return Mask;
}

namespace {

// What is at a path when it is not a regular file.
std::string NotRegularText(const struct stat& Info) {
  if (S_ISDIR(Info.st_mode)) return ErrorText(EISDIR);
  if (S_ISLNK(Info.st_mode)) return "Is a symbolic link";
  return "Not a regular file";
}

Exception CannotOpen(const std::string& Path, const std::string& Reason) {
  return Exception("Cannot open file " + Path + "\r" + Reason);
}

// Whether a byte of the eight in Word is below 0x0E: the byte of a line end
// (CR 0x0D, LF 0x0A) or NUL may be one of them.
inline bool HasLowByte(std::uint64_t Word) {
  constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
  return ((Word - Ones * 0x0E) & ~Word & Highs) != 0;
}

}  // namespace

bool TClipReader::Next(std::string_view& Clip) {
  if (FDone) return false;
  const char* Data = FText.data();
  const std::size_t Size = FText.size();
  const std::size_t Start = FPos;
  std::size_t I = Start;
  for (;;) {
    // Eight bytes at a time past bytes that cannot end a line.
    while (I + 8 <= Size) {
      std::uint64_t Word;
      std::memcpy(&Word, Data + I, 8);
      if (HasLowByte(Word)) break;
      I += 8;
    }
    while (I < Size && static_cast<unsigned char>(Data[I]) >= 0x0E) ++I;
    if (I >= Size) break;
    const char C = Data[I];
    if (C == '\r' || C == '\n' || C == '\0') break;
    ++I;
  }
  if (I >= Size) {
    // The last line, without a line end: a clip only when no more follows.
    FDone = true;
    if (!FFinal || I == Start) return false;
    FPos = I;
  } else if (Data[I] == '\0') {
    FDone = FNul = true;
    FPos = I;
    if (I == Start) return false;
  } else if (Data[I] == '\r' && I + 1 == Size && !FFinal) {
    FDone = true;  // whether an LF follows is not known yet
    return false;
  } else {
    FPos = I + (Data[I] == '\r' && I + 1 < Size && Data[I + 1] == '\n' ? 2 : 1);
  }
  Clip = FText.substr(Start, I - Start);
  return true;
}

std::vector<std::string> Split(std::string_view Text) {
  std::vector<std::string> Clips;
  TClipReader Reader(Text);
  for (std::string_view Clip; Reader.Next(Clip);) Clips.emplace_back(Clip);
  return Clips;
}

namespace {

// Opens a regular file for reading and gives its descriptor (the caller
// closes it), or throws Exception("Cannot open file <Path>") with the reason
// on a second line. Only a regular file is read: a pipe would block the open
// for ever and a device is never touched. Looked at first, and again once
// open (without waiting), in case the name was given to something else
// meanwhile. Info is the open file's.
int OpenRegular(const std::string& Path, struct stat& Info) {
  struct stat Before {};
  if (stat(Path.c_str(), &Before) == 0 && !S_ISREG(Before.st_mode)) throw CannotOpen(Path, NotRegularText(Before));
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (File < 0) throw CannotOpen(Path, ErrorText(errno));
  if (fstat(File, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    const std::string Reason = NotRegularText(Info);
    close(File);
    throw CannotOpen(Path, Reason);
  }
  return File;
}

}  // namespace

std::string ReadAll(const std::string& Path) {
  struct stat Info {};
  const int File = OpenRegular(Path, Info);
  TScopeGuard Close([File] { close(File); });
  // Room for the size the file has and one byte more, so that the read
  // after the last one sees the end without growing the buffer; a file that
  // grows grows it.
  const std::size_t Expected = static_cast<std::size_t>(Info.st_size);
  std::string Text(Expected + 1, '\0');
  std::size_t Size = 0;
  for (;;) {
    if (Size == Text.size()) Text.resize(Text.size() * 2 + 65536);
    ssize_t N = read(File, Text.data() + Size, Text.size() - Size);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw CannotOpen(Path, ErrorText(errno));
    if (N == 0) break;
    Size += static_cast<std::size_t>(N);
  }
  Text.resize(Size);
  return Text;
}

std::size_t ReadClips(const std::string& Path, const std::function<void(std::string_view Clip)>& Take) {
  struct stat Info {};
  const int File = OpenRegular(Path, Info);
  TScopeGuard Close([File] { close(File); });
  const auto Read = [&](char* To, std::size_t Room) {
    for (;;) {
      const ssize_t N = read(File, To, Room);
      if (N >= 0) return static_cast<std::size_t>(N);
      if (errno != EINTR) throw CannotOpen(Path, ErrorText(errno));
    }
  };
  return ReadClipsFrom(Read, Take);
}

std::size_t ReadClipsFrom(const std::function<std::size_t(char* To, std::size_t Room)>& Read,
                          const std::function<void(std::string_view Clip)>& Take, std::size_t Piece) {
  // The buffer grows only for a line longer than a piece.
  std::size_t Capacity = std::max<std::size_t>(Piece, 1);
  auto Buffer = std::make_unique_for_overwrite<char[]>(Capacity);
  std::size_t Have = 0;
  for (bool End = false; !End;) {
    const std::size_t Got = Read(Buffer.get() + Have, Capacity - Have);
    End = Got == 0;
    Have += Got;
    TClipReader Reader(std::string_view(Buffer.get(), Have), End);
    for (std::string_view Clip; Reader.Next(Clip);) Take(Clip);
    if (Reader.AtNul()) {
      std::size_t Dropped = Have - Reader.Taken();
      while (const std::size_t More = Read(Buffer.get(), Capacity)) Dropped += More;
      return Dropped;
    }
    // The line not yet ended goes to the front of the buffer.
    Have -= Reader.Taken();
    std::memmove(Buffer.get(), Buffer.get() + Reader.Taken(), Have);
    if (Have == Capacity) {
      auto Larger = std::make_unique_for_overwrite<char[]>(Capacity * 2);
      std::memcpy(Larger.get(), Buffer.get(), Have);
      Buffer = std::move(Larger);
      Capacity *= 2;
    }
  }
  return 0;
}

int TFileOps::MakeTemp(char* Template) { return mkostemp(Template, O_CLOEXEC); }
ssize_t TFileOps::Write(int Fd, const void* Data, std::size_t Size) { return write(Fd, Data, Size); }
int TFileOps::Sync(int Fd) { return fsync(Fd); }
int TFileOps::Close(int Fd) { return close(Fd); }
int TFileOps::Rename(const char* From, const char* To) { return std::rename(From, To); }
int TFileOps::Link(const char* From, const char* To) { return linkat(AT_FDCWD, From, AT_FDCWD, To, AT_SYMLINK_FOLLOW); }

TFileOps& TFileOps::System() {
  static TFileOps Ops;
  return Ops;
}

namespace {

bool InGroup(gid_t Group) {
  if (Group == getegid()) return true;
  const int N = getgroups(0, nullptr);
  if (N <= 0) return false;
  std::vector<gid_t> Groups(static_cast<std::size_t>(N));
  const int Got = getgroups(N, Groups.data());
  return Got > 0 && std::find(Groups.begin(), Groups.begin() + Got, Group) != Groups.begin() + Got;
}

// The write permission that Info's bits give this user. Root, whom the
// system lets write anything, is held to the bits too: a file that nobody
// may write is read-only for everybody, as the user meant it.
bool BitsAllowWriting(const struct stat& Info) {
  const uid_t User = geteuid();
  if (User == 0) return (Info.st_mode & 0222) != 0;
  if (Info.st_uid == User) return (Info.st_mode & S_IWUSR) != 0;
  if (InGroup(Info.st_gid)) return (Info.st_mode & S_IWGRP) != 0;
  return (Info.st_mode & S_IWOTH) != 0;
}

std::string DirectoryOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? "./" : Path.substr(0, Slash + 1);
}

// Why this user may not create files in Directory, or "" when it may: by
// its permission bits (root included) and by the system's own verdict (a
// read-only mount).
std::string DirectoryRefusal(const std::string& Directory) {
  struct stat Info {};
  if (stat(Directory.c_str(), &Info) != 0) return ErrorText(errno);
  if (!S_ISDIR(Info.st_mode)) return ErrorText(ENOTDIR);
  if (!BitsAllowWriting(Info)) return ErrorText(EACCES);
  if (faccessat(AT_FDCWD, Directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return ErrorText(errno);
  return {};
}

// Why the file at Target (missing or not) may not be replaced by a new one
// in its directory, or "" when it may.
std::string ReplaceRefusal(const std::string& Target) {
  const std::string Directory = DirectoryOf(Target);
  if (std::string Reason = DirectoryRefusal(Directory); !Reason.empty()) return Reason;
  struct stat Dir {};
  if (stat(Directory.c_str(), &Dir) != 0) return ErrorText(errno);
  struct stat File {};
  if (lstat(Target.c_str(), &File) != 0) return errno == ENOENT ? std::string() : ErrorText(errno);
  if (!S_ISREG(File.st_mode)) return NotRegularText(File);
  if (!BitsAllowWriting(File)) return ErrorText(EACCES);
  // In a sticky directory only the owner of an entry or of the directory
  // may replace it; root is kept to the same rule, so that it never takes
  // over another user's file there.
  const uid_t User = geteuid();
  if ((Dir.st_mode & S_ISVTX) && File.st_uid != User && Dir.st_uid != User) return ErrorText(EPERM);
  if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0) return ErrorText(errno);
  return {};
}

// A failure of a write, and why.
struct TWriteFailure {
  std::string Reason;
};

// Resolves a link to the clip file, so that the link stays and the file it
// names is replaced. A link to nothing (a synchronised folder that is not
// mounted) is not replaced: the reason is the target's.
std::string LinkTarget(const std::string& Path) {
  struct stat Link {};
  if (lstat(Path.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode)) {
    std::unique_ptr<char, void (*)(void*)> Real(realpath(Path.c_str(), nullptr), std::free);
    if (!Real) throw TWriteFailure{ErrorText(errno)};
    return Real.get();
  }
  return Path;
}

char RandomNameChar(std::mt19937& Random) {
  static constexpr char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  return Chars[std::uniform_int_distribution<std::size_t>(0, sizeof Chars - 2)(Random)];
}

// Writes Contents through a temporary file renamed over Target. The new
// file's permissions: Mode when given; else the old file's (and its owner
// and group where the system allows); else a new file's, 0666 less the
// umask.
// Writes Contents to a new file renamed over Target; false (nothing
// replaced) when Unchanged, asked right before the rename, says no.
bool WriteTarget(const std::string& Target, const std::string& Contents, TFileOps& Ops,
                 std::optional<mode_t> Mode = std::nullopt, const std::function<bool()>* Unchanged = nullptr) {
  if (std::string Reason = ReplaceRefusal(Target); !Reason.empty()) throw TWriteFailure{Reason};
  std::string Name = Target + ".tmp-XXXXXX";
  int File = Ops.MakeTemp(Name.data());
  if (File < 0) throw TWriteFailure{ErrorText(errno)};
  // Closed here unless the steps below closed it already.
  TScopeGuard Close([&File] {
    if (File >= 0) close(File);
  });
  struct stat Old {};
  const bool HadOld = !Mode && stat(Target.c_str(), &Old) == 0;
  const mode_t NewMode = Mode ? *Mode : HadOld ? (Old.st_mode & 07777) : (0666 & ~CurrentUmask());
  // The first failure is the one the user is told of.
  int Error = fchmod(File, NewMode) == 0 ? 0 : errno;
  if (HadOld && fchown(File, Old.st_uid, Old.st_gid) != 0) {
    // Not allowed (another user's group): the file is ours, as any new one.
  }
  for (std::size_t Done = 0; Error == 0 && Done < Contents.size();) {
    const ssize_t N = Ops.Write(File, Contents.data() + Done, Contents.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0)
      Error = errno;
    else if (N == 0)
      Error = ENOSPC;  // nothing taken: no room for it
    else
      Done += static_cast<std::size_t>(N);
  }
  // On the disk before it takes the old file's place, so that a crash leaves
  // either the old clips or the new ones.
  if (Error == 0 && Ops.Sync(File) != 0) Error = errno;
  if (Ops.Close(std::exchange(File, -1)) != 0 && Error == 0) Error = errno;
  if (Error == 0 && Unchanged && !(*Unchanged)()) {
    unlink(Name.c_str());
    return false;
  }
  if (Error == 0 && Ops.Rename(Name.c_str(), Target.c_str()) != 0) Error = errno;
  if (Error != 0) {
    unlink(Name.c_str());
    throw TWriteFailure{ErrorText(Error)};
  }
  // The new name itself on the disk; a failure here loses nothing written.
  const int Dir = open(DirectoryOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return true;
  fsync(Dir);
  close(Dir);
  return true;
}

// Moves a symbolic link, a directory or any other thing that is not a
// regular file away from Path, so that a file of ours can take its place;
// gives its new name, or "" when Path holds a regular file or nothing.
std::string ClearForFile(const std::string& Path) {
  struct stat Info {};
  if (lstat(Path.c_str(), &Info) != 0 || S_ISREG(Info.st_mode)) return {};
  std::string Aside = MoveAside(Path);
  if (Aside.empty()) throw TWriteFailure{NotRegularText(Info)};
  return Aside;
}

}  // namespace

bool WritableDirectory(const std::string& Directory) { return DirectoryRefusal(Directory).empty(); }

bool IsTemporaryOf(const std::string& FileName, const std::string& Name) {
  const std::string Suffix = ".tmp-";
  if (FileName.size() != Name.size() + Suffix.size() + 6) return false;
  if (!SameText(FileName.substr(0, Name.size()), Name) || FileName.compare(Name.size(), Suffix.size(), Suffix) != 0)
    return false;
  return std::all_of(FileName.end() - 6, FileName.end(),
                     [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; });
}

void WriteAll(const std::string& Path, const std::string& Contents, TFileOps& Ops) {
  WriteAllIfUnchanged(Path, Contents, {}, Ops);
}

bool WriteAllIfUnchanged(const std::string& Path, const std::string& Contents, const std::function<bool()>& Unchanged,
                         TFileOps& Ops) {
  try {
    return WriteTarget(LinkTarget(Path), Contents, Ops, std::nullopt, Unchanged ? &Unchanged : nullptr);
  } catch (const TWriteFailure& Failure) {
    throw Exception("Cannot create file " + Path + "\r" + Failure.Reason);
  } catch (const std::exception& E) {
    throw Exception("Cannot create file " + Path + "\r" + E.what());
  }
}

std::string WriteRefusal(const std::string& Path) {
  try {
    return ReplaceRefusal(LinkTarget(Path));
  } catch (const TWriteFailure& Failure) {
    return Failure.Reason;
  }
}

std::string WritePrivate(const std::string& Path, const std::string& Contents, TFileOps& Ops) {
  try {
    std::string Aside = ClearForFile(Path);
    WriteTarget(Path, Contents, Ops, 0600);
    return Aside;
  } catch (const TWriteFailure& Failure) {
    throw Exception("Cannot create file " + Path + "\r" + Failure.Reason);
  } catch (const std::exception& E) {
    throw Exception("Cannot create file " + Path + "\r" + E.what());
  }
}

std::string MoveAside(const std::string& Path) {
  const std::string Directory = DirectoryOf(Path);
  const std::string Stem = Path.substr(Directory.size()) + ".moved-" + FileTimeStamp(std::time(nullptr));
  for (int Try = 0; Try < 100; ++Try) {
    const std::string Aside = Directory + FreeName(Directory, Stem, "");
    // A name taken meanwhile is never replaced.
    if (renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, Aside.c_str(), RENAME_NOREPLACE) == 0) return Aside;
    if (errno == EEXIST) continue;
    // A file system that cannot keep a name from being replaced: the name
    // was free a moment ago.
    if ((errno == EINVAL || errno == ENOSYS) && std::rename(Path.c_str(), Aside.c_str()) == 0) return Aside;
    break;
  }
  return {};
}

std::string KeepBackup(const std::string& Path, TFileOps& Ops) {
  const std::string Backup = Path + ".bak";
  try {
    // A link or anything else that is not a file at the backup's name goes
    // aside: the backup is never written through it.
    ClearForFile(Backup);
    // A second name for the old file, moved over the older backup: the old
    // clips are never in a half-made backup, and no byte of them is read
    // (a file that could not be read is kept as well). It is the old file
    // itself, its permissions included.
    std::mt19937 Random(std::random_device{}());
    for (int Try = 0; Try < 100; ++Try) {
      std::string Temp = Path + ".tmp-";
      for (int I = 0; I < 6; ++I) Temp += RandomNameChar(Random);
      if (Ops.Link(Path.c_str(), Temp.c_str()) != 0) {
        if (errno == EEXIST) continue;
        break;
      }
      if (Ops.Rename(Temp.c_str(), Backup.c_str()) == 0) return Backup;
      unlink(Temp.c_str());
      break;
    }
    // No second name here (a file system without links, a file of another
    // user): a copy, with the old file's permissions.
    struct stat Original {};
    if (stat(Path.c_str(), &Original) != 0) throw TWriteFailure{ErrorText(errno)};
    WriteTarget(Backup, ReadAll(Path), Ops, Original.st_mode & 07777);
    return Backup;
  } catch (const TWriteFailure& Failure) {
    throw Exception("Cannot create file " + Path + "\r" + Failure.Reason);
  } catch (const std::exception& E) {
    // The old file could not be read for the copy: its reason.
    const std::string What = E.what();
    const std::size_t Line = What.find('\r');
    throw Exception("Cannot create file " + Path + "\r" + (Line == std::string::npos ? What : What.substr(Line + 1)));
  }
}

}  // namespace ClipFile

bool TFileIdentity::operator==(const TFileIdentity& O) const {
  if (Exists != O.Exists) return false;
  if (!Exists) return true;
  return Device == O.Device && Inode == O.Inode && Size == O.Size && Modified.tv_sec == O.Modified.tv_sec &&
         Modified.tv_nsec == O.Modified.tv_nsec && Changed.tv_sec == O.Changed.tv_sec &&
         Changed.tv_nsec == O.Changed.tv_nsec;
}

TFileIdentity IdentifyFile(const std::string& Path) {
  TFileIdentity Id;
  struct stat Info {};
  if (stat(Path.c_str(), &Info) != 0) return Id;
  Id.Exists = true;
  Id.Device = Info.st_dev;
  Id.Inode = Info.st_ino;
  Id.Size = Info.st_size;
  Id.Modified = Info.st_mtim;
  Id.Changed = Info.st_ctim;
  return Id;
}
