/*
 * Locates, reads and parses the configuration file, and lays one set of settings over another.
 * ReadConfig loads the file whole, under a size limit, and passes its text to ParseConfig, which
 * fills an optional for each key it accepts; a setting left out thus stays distinct from one set
 * to false. What is wrong with a line or with the file is appended to the caller's Problems, and a
 * bad line does not stop the lines after it.
 */
#include "app/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vcl/backend/Scale.h"
#include "vcl/core/Guards.h"

namespace {

// The '\r' is in the set so that a file with CRLF line ends parses the same: "sync = on\r" gives
// the value "on".
std::string_view Trim(std::string_view S) {
  const std::size_t First = S.find_first_not_of(" \t\r");
  if (First == std::string_view::npos) return {};
  const std::size_t Last = S.find_last_not_of(" \t\r");
  return S.substr(First, Last - First + 1);
}

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 text pass through
// unchanged.
std::string Lower(std::string_view S) {
  std::string Out(S);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

// An empty name stays empty; a slash added to it would turn "no directory" into the root.
std::string WithSlash(std::string Directory) {
  if (!Directory.empty() && Directory.back() != '/') Directory += '/';
  return Directory;
}

}  // namespace

// Tests whether a value is present, not what it is: a false in Other still replaces a true here.
void TSettings::Override(const TSettings& Other) {
  if (Other.Clips) Clips = Other.Clips;
  if (Other.Scale) Scale = Other.Scale;
  if (Other.Sync) Sync = Other.Sync;
  if (Other.HotKey) HotKey = Other.HotKey;
  if (Other.Paste) Paste = Other.Paste;
  if (Other.PasteKeys) PasteKeys = Other.PasteKeys;
}

std::optional<bool> ParseTruth(std::string_view Text) {
  const std::string L = Lower(Text);
  if (L == "true" || L == "yes" || L == "on" || L == "1") return true;
  if (L == "false" || L == "no" || L == "off" || L == "0") return false;
  return std::nullopt;
}

std::string ConfigPath(const TEnvironment& Environment) {
  // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
  if (const char* Value = Environment("XDG_CONFIG_HOME"); Value && Value[0] == '/')
    return WithSlash(Value) + "pellox/pellox.conf";
  const char* Home = Environment("HOME");
  if (!Home || !*Home) return {};
  return WithSlash(Home) + ".config/pellox/pellox.conf";
}

TSettings ParseConfig(std::string_view Text, const std::string& Directory, const std::string& Home,
                      std::vector<TConfigProblem>& Problems) {
  TSettings S;
  int Number = 0;
  // At the last line End is Text.size(), so Start becomes size + 1 and ends the loop. Text ending
  // in a newline gives one more, empty line, which is skipped.
  for (std::size_t Start = 0; Start <= Text.size();) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    const std::string_view Line = Trim(Text.substr(Start, End - Start));
    Start = End + 1;
    ++Number;
    if (Line.empty() || Line[0] == '#') continue;
    const auto Bad = [&](const std::string& Why) { Problems.push_back({Number, Why}); };
    // Splits at the first '=', so a value may hold others: "clips = a=b" names the file "a=b".
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) {
      Bad("not a \"key = value\" line");
      continue;
    }
    const std::string Key = Lower(Trim(Line.substr(0, Equals)));
    const std::string_view Value = Trim(Line.substr(Equals + 1));
    if (Value.empty()) {
      Bad("'" + Key + "' has no value");
      continue;
    }
    if (Value.find('\0') != std::string_view::npos) {
      Bad("'" + Key + "' has a NUL byte in its value");
      continue;
    }
    if (Key == "clips") {
      // Value is not empty here, so Path[0] below exists. With Home "/h", "~/a/b" becomes
      // "/h/a/b".
      std::string Path(Value);
      if (Path.rfind("~/", 0) == 0 && !Home.empty())
        Path = WithSlash(Home) + Path.substr(2);
      else if (Path[0] != '/')
        Path = Directory + Path;
      S.Clips = Path;
    } else if (Key == "scale") {
      const int N = ParseScale(Value);
      if (N == 0)
        Bad("scale must be a whole number from 1 to " + std::to_string(MaxScale));
      else
        S.Scale = N;
    } else if (Key == "sync" || Key == "paste") {
      const std::optional<bool> B = ParseTruth(Value);
      if (!B)
        Bad("'" + Key + "' must be true or false");
      else
        (Key == "sync" ? S.Sync : S.Paste) = B;
    } else if (Key == "hotkey") {
      S.HotKey = std::string(Value);
    } else if (Key == "paste-keys") {
      S.PasteKeys = std::string(Value);
    } else {
      Bad("unknown setting '" + Key + "'");
    }
  }
  return S;
}

TSettings ReadConfig(const std::string& Path, const TEnvironment& Environment, std::vector<TConfigProblem>& Problems) {
  if (Path.empty()) return {};
  // Opened without waiting (a FIFO planted there must not hang the start)
  // and read only when it is a regular file.
  const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) {
    // Having no configuration file is normal and is not reported.
    if (errno != ENOENT && errno != ENOTDIR)
      Problems.push_back({0, std::string("cannot be read: ") + std::strerror(errno)});
    return {};
  }
  const TScopeGuard CloseFd([Fd] { close(Fd); });
  struct stat Info {};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read.
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    Problems.push_back({0, "is not a regular file; not read"});
    return {};
  }
  // A settings file is short; anything past a megabyte is not one.
  constexpr std::size_t Limit = 1 << 20;
  if (static_cast<std::size_t>(Info.st_size) > Limit) {
    Problems.push_back({0, "is longer than a megabyte; not read"});
    return {};
  }
  // One byte more than Limit, so that a file that grew after fstat is noticed: Got then reaches
  // 1048577 and the text is refused, not cut short.
  std::string Text(Limit + 1, '\0');
  std::size_t Got = 0;
  while (Got < Text.size()) {
    const ssize_t N = read(Fd, Text.data() + Got, Text.size() - Got);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      Problems.push_back({0, std::string("cannot be read: ") + std::strerror(errno)});
      return {};
    }
    if (N == 0) break;
    Got += static_cast<std::size_t>(N);
  }
  if (Got > Limit) {
    Problems.push_back({0, "is longer than a megabyte; not read"});
    return {};
  }
  Text.resize(Got);
  const char* Home = Environment("HOME");
  // Keeps the slash: "/c/pellox.conf" gives "/c/". Without a slash, npos + 1 wraps to 0 and the
  // directory is empty.
  const std::size_t Slash = Path.rfind('/');
  return ParseConfig(Text, Path.substr(0, Slash + 1), Home ? Home : "", Problems);
}
