#include "app/ClipFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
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
  while (dirent* Entry = readdir(Dir.get()))
    if (SameText(Entry->d_name, Name)) Matches.emplace_back(Entry->d_name);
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

std::string Join(const std::vector<std::string>& Clips) {
  std::size_t Size = 0;
  for (const std::string& Clip : Clips) Size += Clip.size() + 2;
  std::string Text;
  Text.reserve(Size);
  for (const std::string& Clip : Clips) {
    Text += Clip;
    Text += "\r\n";
  }
  return Text;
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

std::string ReadAll(const std::string& Path) {
  TFd File(open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (File.Fd < 0) throw Exception("Cannot open file " + Path);
  std::string Text;
  char Buffer[1 << 16];
  for (;;) {
    ssize_t N = read(File.Fd, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw Exception("Cannot open file " + Path);
    if (N == 0) break;
    Text.append(Buffer, static_cast<std::size_t>(N));
  }
  return Text;
}

void WriteAll(const std::string& Path, const std::string& Contents) {
  const std::string Temp = Path + ".tmp-XXXXXX";
  std::vector<char> Name(Temp.begin(), Temp.end());
  Name.push_back('\0');
  TFd File(mkstemp(Name.data()));
  if (File.Fd < 0) throw Exception("Cannot create file " + Path);
  // Keep the permissions of the file being replaced.
  struct stat Old {};
  const mode_t Mode = stat(Path.c_str(), &Old) == 0 ? (Old.st_mode & 07777) : 0644;
  bool Ok = fchmod(File.Fd, Mode) == 0;
  for (std::size_t Done = 0; Ok && Done < Contents.size();) {
    ssize_t N = write(File.Fd, Contents.data() + Done, Contents.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) Ok = false;
    else Done += static_cast<std::size_t>(N);
  }
  Ok = Ok && fsync(File.Fd) == 0;
  Ok = close(File.Fd) == 0 && Ok;
  File.Fd = -1;
  if (!Ok || std::rename(Name.data(), Path.c_str()) != 0) {
    unlink(Name.data());
    throw Exception("Cannot create file " + Path);
  }
}

}  // namespace ClipFile
