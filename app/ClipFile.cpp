#include "app/ClipFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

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

std::vector<std::string> Split(std::string_view Text) {
  Text = Text.substr(0, Text.find('\0'));
  std::vector<std::string> Clips;
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] != '\r' && Text[I] != '\n') continue;
    Clips.emplace_back(Text.substr(Start, I - Start));
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  if (Start < Text.size()) Clips.emplace_back(Text.substr(Start));
  return Clips;
}

std::string ReadAll(const std::string& Path) {
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (File < 0) throw Exception("Cannot open file " + Path);
  TScopeGuard Close([File] { close(File); });
  // Room for the size the file has and one byte more, so that the read
  // after the last one sees the end without growing the buffer; a file that
  // grows or reports no size grows it.
  struct stat Info {};
  const std::size_t Expected =
      fstat(File, &Info) == 0 && S_ISREG(Info.st_mode) ? static_cast<std::size_t>(Info.st_size) : 0;
  std::string Text(Expected + 1, '\0');
  std::size_t Size = 0;
  for (;;) {
    if (Size == Text.size()) Text.resize(Text.size() * 2 + 65536);
    ssize_t N = read(File, Text.data() + Size, Text.size() - Size);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw Exception("Cannot open file " + Path);
    if (N == 0) break;
    Size += static_cast<std::size_t>(N);
  }
  Text.resize(Size);
  return Text;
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
  int File = mkstemp(Name.data());
  if (File < 0) throw Exception("Cannot create file " + Path);
  // Closed here unless the steps below closed it already.
  TScopeGuard Close([&File] {
    if (File >= 0) close(File);
  });
  // Keep the permissions of the file being replaced.
  struct stat Old {};
  const mode_t Mode = stat(Target.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : 0644;
  bool Ok = fchmod(File, Mode) == 0;
  for (std::size_t Done = 0; Ok && Done < Contents.size();) {
    ssize_t N = write(File, Contents.data() + Done, Contents.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0)
      Ok = false;
    else
      Done += static_cast<std::size_t>(N);
  }
  // On the disk before it takes the old file's place, so that a crash leaves
  // either the old clips or the new ones.
  Ok = Ok && fsync(File) == 0;
  Ok = close(std::exchange(File, -1)) == 0 && Ok;
  if (!Ok || std::rename(Name.data(), Target.c_str()) != 0) {
    unlink(Name.data());
    throw Exception("Cannot create file " + Path);
  }
  // The new name itself on the disk; a failure here loses nothing written.
  const std::string Directory = Target.substr(0, Target.rfind('/') + 1);
  const int Dir = open(Directory.empty() ? "." : Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return;
  TScopeGuard CloseDir([Dir] { close(Dir); });
  fsync(Dir);
}

}  // namespace ClipFile
