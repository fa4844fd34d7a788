#include "app/ClipFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "vcl/core/Classes.h"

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
  std::vector<std::string> Matches;
  while (dirent* Entry = readdir(Dir.get())) {
    if (!SameText(Entry->d_name, Name)) continue;
    // A directory of that name is no clip file (a link to a file is).
    struct stat Info {};
    if (stat((Directory + Entry->d_name).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)) continue;
    Matches.emplace_back(Entry->d_name);
  }
  if (Matches.empty()) return std::nullopt;
  return Directory + *std::min_element(Matches.begin(), Matches.end());
}

namespace {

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
struct TFd {
  int Fd;
  explicit TFd(int F) : Fd(F) {}
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
};
}  // namespace

TFileBytes ReadAll(const std::string& Path) {
  TFd File(open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (File.Fd < 0) throw Exception("Cannot open file " + Path);
  // Room for the size the file has and one byte more, so that the read
  // after the last one sees the end without growing the buffer; a file that
  // grows or reports no size grows it.
  struct stat Info {};
  const std::size_t Expected =
      fstat(File.Fd, &Info) == 0 && S_ISREG(Info.st_mode) ? static_cast<std::size_t>(Info.st_size) : 0;
  TFileBytes Bytes;
  std::size_t Capacity = Expected + 1;
  Bytes.FData = std::make_unique_for_overwrite<char[]>(Capacity);
  for (;;) {
    if (Bytes.FSize == Capacity) {
      const std::size_t Larger = Capacity * 2 + 65536;
      auto Data = std::make_unique_for_overwrite<char[]>(Larger);
      std::memcpy(Data.get(), Bytes.FData.get(), Bytes.FSize);
      Bytes.FData = std::move(Data);
      Capacity = Larger;
    }
    ssize_t N = read(File.Fd, Bytes.FData.get() + Bytes.FSize, Capacity - Bytes.FSize);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw Exception("Cannot open file " + Path);
    if (N == 0) break;
    Bytes.FSize += static_cast<std::size_t>(N);
  }
  return Bytes;
}

std::size_t ReadClips(const std::string& Path, const std::function<void(std::string_view Clip)>& Take) {
  TFd File(open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (File.Fd < 0) throw Exception("Cannot open file " + Path);
  auto Read = [&](char* To, std::size_t Room) {
    for (;;) {
      const ssize_t N = read(File.Fd, To, Room);
      if (N >= 0) return static_cast<std::size_t>(N);
      if (errno != EINTR) throw Exception("Cannot open file " + Path);
    }
  };
  // A piece of a megabyte; the buffer grows only for a line longer than it.
  std::size_t Capacity = 1 << 20;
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

void WriteAll(const std::string& Path, const std::string& Contents) {
  // A link to the clip file stays a link: the file it names is replaced.
  std::string Target = Path;
  struct stat Link {};
  if (lstat(Path.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode)) {
    std::unique_ptr<char, void (*)(void*)> Real(realpath(Path.c_str(), nullptr), std::free);
    if (Real) Target = Real.get();
  }
  const std::string Temp = Target + ".tmp-XXXXXX";
  std::vector<char> Name(Temp.begin(), Temp.end());
  Name.push_back('\0');
  TFd File(mkstemp(Name.data()));
  if (File.Fd < 0) throw Exception("Cannot create file " + Path);
  // Keep the permissions of the file being replaced.
  struct stat Old {};
  const mode_t Mode = stat(Target.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : 0644;
  bool Ok = fchmod(File.Fd, Mode) == 0;
  for (std::size_t Done = 0; Ok && Done < Contents.size();) {
    ssize_t N = write(File.Fd, Contents.data() + Done, Contents.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0)
      Ok = false;
    else
      Done += static_cast<std::size_t>(N);
  }
  // On the disk before it takes the old file's place, so that a crash leaves
  // either the old clips or the new ones.
  Ok = Ok && fsync(File.Fd) == 0;
  Ok = close(File.Fd) == 0 && Ok;
  File.Fd = -1;
  if (!Ok || std::rename(Name.data(), Target.c_str()) != 0) {
    unlink(Name.data());
    throw Exception("Cannot create file " + Path);
  }
  // The new name itself on the disk; a failure here loses nothing written.
  const std::string Directory = Target.substr(0, Target.rfind('/') + 1);
  TFd Dir(open(Directory.empty() ? "." : Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Dir.Fd >= 0) fsync(Dir.Fd);
}

}  // namespace ClipFile
