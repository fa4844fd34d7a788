/*
 * Picks the directory and name of the clip file and derives the paths that go with it.
 * ChooseClipPlace fills a TClipPlace from the option, the variables read through the given
 * TEnvironment and the program's directory; Path and ClipKey later work from that place.
 * Directories and names are joined by plain concatenation, so a directory must keep its trailing
 * slash. Choosing a place only sets MakeDirectory; the save calls MakeDirectories when it is set.
 */
#include "app/ClipPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/ClipFile.h"
#include "vcl/core/Classes.h"

namespace {

constexpr const char* ClipFileName = "Varnoth.Man";

// An empty string becomes "/", the root, which is why XdgDirectory returns early when there is no
// home.
std::string WithSlash(std::string Directory) {
  if (Directory.empty() || Directory.back() != '/') Directory += '/';
  return Directory;
}

// An empty HOME counts as unset; the user's password entry is asked next, and an empty result
// means neither gave a home.
std::string HomeDirectory(const TEnvironment& Environment) {
  const char* Home = Environment("HOME");
  if (Home && *Home) return Home;
  if (const passwd* User = getpwuid(getuid()); User && User->pw_dir) return User->pw_dir;
  return {};
}

// An XDG base directory: the variable when it holds an absolute path, else
// Default under the home directory; with "pellox/" appended.
std::string XdgDirectory(const TEnvironment& Environment, const char* Variable, const char* Default) {
  const char* Value = Environment(Variable);
  if (Value && Value[0] == '/') return WithSlash(Value) + "pellox/";
  const std::string Home = HomeDirectory(Environment);
  if (Home.empty()) return {};
  return WithSlash(Home) + Default + "/pellox/";
}

// Joins as text only: "." and ".." parts stay. Without a current directory the path comes back
// relative.
std::string Absolute(const std::string& Path) {
  if (!Path.empty() && Path[0] == '/') return Path;
  char Buffer[PATH_MAX];
  if (!getcwd(Buffer, sizeof Buffer)) return Path;
  return WithSlash(Buffer) + Path;
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string Lower(std::string S) {
  for (char& C : S)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return S;
}

// A path that does not resolve is returned as given. realpath allocates the buffer, hence
// std::free as the deleter.
std::string RealPath(const std::string& Path) {
  std::unique_ptr<char, void (*)(void*)> Real(realpath(Path.c_str(), nullptr), std::free);
  return Real ? std::string(Real.get()) : Path;
}

}  // namespace

std::string TClipPlace::Path() const { return ClipFile::Find(Directory, Name).value_or(Directory + Name); }

TEnvironment ProcessEnvironment() {
  return [](const char* Name) -> const char* { return std::getenv(Name); };
}

TClipPlace ChooseClipPlace(const std::optional<std::string>& ClipsOption, const TEnvironment& Environment,
                           const std::string& ProgramDirectory) {
  TClipPlace Place;
  Place.StateDirectory = StateDirectory(Environment);
  std::optional<std::string> Named = ClipsOption;
  if (!Named)
    if (const char* Value = Environment("PELLOX_CLIPS"); Value && *Value) Named = Value;
  if (Named) {
    const std::string Path = Absolute(*Named);
    const std::size_t Slash = Path.rfind('/');
    // "/a/b.Man" splits into "/a/" and "b.Man". With no slash at all, npos + 1 wraps to 0 and the
    // whole path becomes the name.
    Place.Directory = Path.substr(0, Slash + 1);
    Place.Name = Path.substr(Slash + 1);
    if (Place.Name.empty() || Place.Name == "." || Place.Name == "..")
      throw Exception("the clip file '" + *Named + "' has no file name");
    return Place;
  }
  Place.Name = ClipFileName;
  // Beside the program only where a clip file lies there already (a
  // portable copy): a build tree or a system's program directory never
  // gets one of its own.
  if (ClipFile::WritableDirectory(ProgramDirectory) && ClipFile::Find(ProgramDirectory, ClipFileName)) {
    Place.Directory = ProgramDirectory;
    return Place;
  }
  Place.Directory = XdgDirectory(Environment, "XDG_DATA_HOME", ".local/share");
  if (Place.Directory.empty()) Place.Directory = ProgramDirectory;  // nowhere else to go
  Place.MakeDirectory = true;
  return Place;
}

std::string StateDirectory(const TEnvironment& Environment) {
  return XdgDirectory(Environment, "XDG_STATE_HOME", ".local/state");
}

bool MakeDirectories(const std::string& Directory) {
  // Starting at 1 skips the root's slash: "/a/b/" makes "/a", then "/a/b". EEXIST is also what a
  // plain file in the way gives, so the closing stat checks for a directory.
  for (std::size_t Slash = Directory.find('/', 1); Slash != std::string::npos; Slash = Directory.find('/', Slash + 1)) {
    const std::string Part = Directory.substr(0, Slash);
    if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(Directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat Info {};
  return stat(Directory.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

std::string ClipKey(const TClipPlace& Place) {
  // The file the name resolves to when it exists, else the name in the
  // directory; names are matched without regard to case, so the key is too.
  const std::optional<std::string> Found = ClipFile::Find(Place.Directory, Place.Name);
  const std::string Real = Found ? RealPath(*Found) : WithSlash(RealPath(Place.Directory)) + Place.Name;
  const std::size_t Slash = Real.rfind('/');
  // Only the last part is lowered, since directories differing in case are distinct:
  // "/A/Varnoth.Man" gives "/A/varnoth.man".
  const std::string Key = Real.substr(0, Slash + 1) + Lower(Real.substr(Slash + 1));
  // 64-bit FNV-1a: short, stable across runs and builds.
  std::uint64_t Hash = 14695981039346656037ull;
  // Unsigned, so that bytes above 127 are not sign-extended into the hash's upper bits.
  for (unsigned char C : Key) {
    Hash ^= C;
    Hash *= 1099511628211ull;
  }
  char Text[17];
  std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Hash));
  return Text;
}

std::string FileTimeStamp(std::time_t Time) {
  std::tm Local{};
  localtime_r(&Time, &Local);
  char Text[32];
  std::strftime(Text, sizeof Text, "%Y-%m-%d-%H%M%S", &Local);
  return Text;
}

std::string FreeName(const std::string& Directory, const std::string& Stem, const std::string& Extension) {
  std::string Name = Stem + Extension;
  struct stat Info {};
  // lstat does not follow links, so a dangling link still counts as taken.
  for (int N = 2; lstat((Directory + Name).c_str(), &Info) == 0; ++N) Name = Stem + "-" + std::to_string(N) + Extension;
  return Name;
}
