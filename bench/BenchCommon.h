// What the list and clip-file benchmarks share: a realistic clip file, the
// plain baselines they are measured against, the locale a sort runs in,
// timing and the rows they print.
//
// Rows read "| measure | Pellox | baseline | ratio |". Times are medians of
// several runs, in milliseconds of the thread's processor time, which a busy
// machine disturbs far less than the wall clock (the wall-clock figure
// follows in brackets).
#pragma once

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// ---- Timing ----

struct TTime {
  double Cpu = 0;   // ms of this thread's processor time
  double Wall = 0;  // ms of the wall clock
};

inline double CpuNow() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
}

inline double WallNow() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Fn run Runs times, each after Prepare (not timed); the median of each clock.
inline TTime Median(int Runs, const std::function<void()>& Prepare, const std::function<void()>& Fn) {
  std::vector<double> Cpu, Wall;
  for (int I = 0; I < Runs; ++I) {
    Prepare();
    const double C = CpuNow(), W = WallNow();
    Fn();
    Cpu.push_back(CpuNow() - C);
    Wall.push_back(WallNow() - W);
  }
  std::sort(Cpu.begin(), Cpu.end());
  std::sort(Wall.begin(), Wall.end());
  return {Cpu[Cpu.size() / 2], Wall[Wall.size() / 2]};
}
inline TTime Median(int Runs, const std::function<void()>& Fn) {
  return Median(
      Runs, [] {}, Fn);
}

// The mean time of one of Reps calls of Fn (for operations far below a
// millisecond), taken as the median of five such means.
inline TTime PerCall(int Reps, const std::function<void(int)>& Fn) {
  int Rep = 0;
  TTime T = Median(5, [&] {
    for (int I = 0; I < Reps; ++I) Fn(Rep++);
  });
  T.Cpu /= Reps;
  T.Wall /= Reps;
  return T;
}

// ---- Rows ----

inline void Header(const char* Title) {
  std::printf("\n%s\n", Title);
  std::printf("| measure | Pellox | baseline | ratio |\n|---|---|---|---|\n");
}

inline std::string Ms(const TTime& T) {
  char Buffer[64];
  const char* Format = T.Cpu < 1 ? "%.4f ms (%.4f)" : "%.1f ms (%.1f)";
  std::snprintf(Buffer, sizeof Buffer, Format, T.Cpu, T.Wall);
  return Buffer;
}

inline void Row(const std::string& Measure, const TTime& Pellox, const std::string& BaselineName,
                const TTime& Baseline) {
  std::printf("| %s | %s | %s: %s | %.2f |\n", Measure.c_str(), Ms(Pellox).c_str(), BaselineName.c_str(),
              Ms(Baseline).c_str(), Pellox.Cpu / Baseline.Cpu);
}

// A time against a fixed budget (the ratio is the share of the budget used).
inline void BudgetRow(const std::string& Measure, const TTime& Pellox, double BudgetMs) {
  std::printf("| %s | %s | budget %.1f ms | %.3f |\n", Measure.c_str(), Ms(Pellox).c_str(), BudgetMs,
              Pellox.Cpu / BudgetMs);
}

inline void MemoryRow(const std::string& Measure, double PelloxMb, const std::string& BaselineName, double BaselineMb) {
  std::printf("| %s | %.1f MB | %s: %.1f MB | %.2f |\n", Measure.c_str(), PelloxMb, BaselineName.c_str(), BaselineMb,
              PelloxMb / BaselineMb);
}

// ---- A realistic clip file ----

// Lines of 35 to 50 bytes as people keep them: phrases, addresses, commands
// and names, mostly ASCII, a third with accented Latin, Greek, Cyrillic or
// CJK text, in mixed letter case. Each line ends with CR LF.
inline std::string RealisticClips(std::size_t Count, unsigned Seed = 20261215) {
  static const char* const Ascii[] = {
      "the",      "quick",   "brown",   "fox",    "meeting", "notes",   "invoice", "server", "deploy",  "config",
      "Monday",   "Friday",  "project", "budget", "London",  "Berlin",  "report",  "draft",  "final",   "review",
      "password", "reset",   "please",  "call",   "back",    "order",   "number",  "ticket", "status",  "update",
      "git",      "commit",  "push",    "origin", "main",    "docker",  "run",     "sudo",   "apt",     "install",
      "Thanks",   "Regards", "Hello",   "team",   "release", "version", "build",   "test",   "address", "street"};
  static const char* const Wide[] = {
      "Ärger",  "Ölfass",  "äpfel", "öde",    "Straße", "Müller", "Zürich",   "Köln",    "café",    "résumé",
      "élève",  "Éclair",  "naïve", "garçon", "señor",  "mañana", "Ångström", "smörgås", "Øresund", "Łódź",
      "Dvořák", "čeština", "chata", "Αθήνα",  "λόγος",  "Москва", "привет",   "東京",    "日本語",  "中文"};
  static const char* const Tlds[] = {"com", "org", "net", "de", "io"};
  std::mt19937 Random(Seed);
  auto Pick = [&Random](auto& Table) -> std::string {
    return Table[std::uniform_int_distribution<std::size_t>(0, std::size(Table) - 1)(Random)];
  };
  auto Percent = [&Random] { return std::uniform_int_distribution<int>(0, 99)(Random); };
  std::uniform_int_distribution<int> Length(35, 50), Digit(0, 9);
  std::string Text;
  Text.reserve(Count * 45);
  std::string Line;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Target = static_cast<std::size_t>(Length(Random));
    Line.clear();
    const int Kind = Percent();
    if (Kind < 10) {
      Line = "https://www." + Pick(Ascii) + "." + Pick(Tlds) + "/";
    } else if (Kind < 15) {
      Line = Pick(Ascii) + "." + Pick(Ascii) + "@" + Pick(Ascii) + "." + Pick(Tlds) + " ";
    }
    const bool Mixed = Percent() < 33;
    while (Line.size() < Target) {
      std::string Word = Mixed && Percent() < 40 ? Pick(Wide) : Pick(Ascii);
      if (Percent() < 15) Word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Word[0])));
      if (Percent() < 8) Word += std::to_string(Digit(Random) * 10 + Digit(Random));
      if (!Line.empty() && Line.back() != '/') Line += Kind < 10 ? "/" : " ";
      Line += Word;
    }
    // Cut to the length before a character's start, so that no character
    // is cut in two.
    std::size_t Cut = Target;
    while (Cut > 0 && Cut < Line.size() && (static_cast<unsigned char>(Line[Cut]) & 0xC0) == 0x80) --Cut;
    Line.resize(Cut);
    while (Line.size() < 35) Line += 'x';
    Text += Line;
    Text += "\r\n";
  }
  return Text;
}

// ---- Baselines ----

// What any program does to read such a file: read it whole, split it into
// strings.
inline std::vector<std::string> PlainReadSplit(const std::string& Path) {
  std::FILE* F = std::fopen(Path.c_str(), "rb");
  struct stat Info {};
  fstat(fileno(F), &Info);
  std::string Text(static_cast<std::size_t>(Info.st_size), '\0');
  const std::size_t Got = std::fread(Text.data(), 1, Text.size(), F);
  std::fclose(F);
  Text.resize(Got);
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
    Lines.emplace_back(Text, Start, End - Start);
  return Lines;
}

// And to save it: join with CR LF, write, flush to the disk.
inline void PlainJoinWrite(const std::string& Path, const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& L : Lines) {
    Text += L;
    Text += "\r\n";
  }
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  std::fwrite(Text.data(), 1, Text.size(), F);
  std::fflush(F);
  fsync(fileno(F));
  std::fclose(F);
}

// ASCII letters folded inline, whatever the locale (the C library's tolower
// would be a call per byte and depend on the locale).
inline unsigned char AsciiLower(unsigned char C) { return C >= 'A' && C <= 'Z' ? C + ('a' - 'A') : C; }

inline bool LessAsciiNoCase(const std::string& A, const std::string& B) {
  const std::size_t N = std::min(A.size(), B.size());
  for (std::size_t I = 0; I < N; ++I) {
    const unsigned char CA = AsciiLower(static_cast<unsigned char>(A[I]));
    const unsigned char CB = AsciiLower(static_cast<unsigned char>(B[I]));
    if (CA != CB) return CA < CB;
  }
  return A.size() < B.size();
}

// ---- The locale of a sort ----

// Makes the user's locale the program's, as the program's entry routine
// does. A C or POSIX environment gets en_US.UTF-8 instead, so that the sort
// is measured with a real collation; when that is not installed it is built
// with localedef into WorkDir (LOCPATH). Gives the locale's name.
inline std::string UseSortLocale(const std::string& WorkDir) {
  struct TNumbers {  // figures are printed with a decimal point whatever the locale
    ~TNumbers() { std::setlocale(LC_NUMERIC, "C"); }
  } Numbers;
  const char* Name = std::setlocale(LC_ALL, "");
  const std::string Got = Name ? Name : "C";
  if (Got != "C" && Got != "POSIX" && Got.rfind("C.", 0) != 0) return Got;
  if (std::setlocale(LC_ALL, "en_US.UTF-8")) return "en_US.UTF-8";
  const std::string Dir = WorkDir + "locales";
  std::filesystem::create_directories(Dir);
  const std::string Command = "localedef -i en_US -f UTF-8 '" + Dir + "/en_US.UTF-8' >/dev/null 2>&1";
  if (std::system(Command.c_str()) >= 0) {
    setenv("LOCPATH", Dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "en_US.UTF-8")) return "en_US.UTF-8";
  }
  std::setlocale(LC_ALL, "C");
  return "C (no other locale could be made)";
}

}  // namespace bench
