// The program's start with an empty clip file against a bare native window
// (bare_window), side by side on the X display named by DISPLAY: the time
// from the start to the first frame each reports presenting (PELLOX_FIRST_FRAME),
// the processor time of all their threads and their resident memory by
// then; and the times each is woken while it sits idle, also with the
// program's main window rolled up (clicked with xdotool, when installed).
//
// The resident memory is also given by what holds it, from
// /proc/PID/smaps: the program's own file (code, read-only data,
// relocations), the shared libraries, the heap and other anonymous memory
// (malloc arenas, thread stacks, images), the font files and fontconfig's
// caches mapped, and the shared-memory image.
//
// Prints rows "| measure | Pellox | baseline | ratio |".
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessStats.h"

namespace fs = std::filesystem;
using bench::Command;

namespace {

constexpr int Runs = 11;
constexpr int IdleSeconds = 5;

long long MonotonicNs() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<long long>(T.tv_sec) * 1000000000LL + T.tv_nsec;
}

// Summed over every thread of Pid: a field of /proc/PID/task/*/status, or
// the processor time in ms from schedstat.
long long TaskSum(pid_t Pid, const char* Field) {
  long long Sum = 0;
  std::error_code Error;
  for (const auto& Task : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/task", Error)) {
    std::ifstream In(Task.path() / "status");
    for (std::string Line; std::getline(In, Line);)
      if (Line.rfind(Field, 0) == 0) Sum += std::atoll(Line.c_str() + std::strlen(Field));
  }
  return Sum;
}

// What holds resident memory, by the mapping's file.
enum TMemoryKind { mkProgram, mkLibraries, mkAnonymous, mkFonts, mkFontCaches, mkSharedImage, mkOther, mkKinds };
const char* const MemoryKindNames[mkKinds] = {
    "the program's own file", "shared libraries", "heap and anonymous memory", "font files", "fontconfig's caches",
    "shared-memory image",    "other mappings"};

TMemoryKind KindOf(const std::string& Path, const std::string& Exe) {
  if (Path.empty() || Path[0] == '[') return mkAnonymous;  // [heap], [stack], arenas, large allocations
  if (Path == Exe) return mkProgram;
  if (Path.rfind("/SYSV", 0) == 0) return mkSharedImage;
  if (Path.find("/fontconfig/") != std::string::npos) return mkFontCaches;
  if (Path.find("/fonts/") != std::string::npos) return mkFonts;
  if (Path.find(".so") != std::string::npos) return mkLibraries;
  return mkOther;
}

// Resident kB of Pid by kind of mapping.
std::vector<double> ResidentByKind(pid_t Pid) {
  std::vector<double> Kb(mkKinds, 0);
  std::error_code Error;
  const std::string Exe = fs::read_symlink("/proc/" + std::to_string(Pid) + "/exe", Error).string();
  std::ifstream In("/proc/" + std::to_string(Pid) + "/smaps");
  TMemoryKind Kind = mkOther;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.rfind("Rss:", 0) == 0) {
      Kb[Kind] += static_cast<double>(std::atoll(Line.c_str() + 4));
    } else if (!Line.empty() && std::isxdigit(static_cast<unsigned char>(Line[0])) && Line.find('-') < Line.find(' ')) {
      // "start-end perms offset dev inode   path": the path is the sixth field.
      std::size_t At = 0;
      for (int Field = 0; Field < 5 && At != std::string::npos; ++Field) {
        At = Line.find(' ', At);
        if (At != std::string::npos) At = Line.find_first_not_of(' ', At);
      }
      std::string Path = At == std::string::npos ? std::string() : Line.substr(At);
      if (const std::size_t Deleted = Path.find(" (deleted)"); Deleted != std::string::npos) Path.resize(Deleted);
      Kind = KindOf(Path, Exe);
    }
  }
  return Kb;
}

long long Wakeups(pid_t Pid) {
  return TaskSum(Pid, "voluntary_ctxt_switches:") + TaskSum(Pid, "nonvoluntary_ctxt_switches:");
}

// A started program, up to its report of the first frame.
struct TRun {
  pid_t Pid = -1;
  int Err = -1;
  double WallMs = 0, CpuMs = 0, RssMb = 0;
  std::vector<double> KbByKind;

  bool Start(const std::string& Exe, const std::string& Dir) {
    const long long Began = MonotonicNs();
    bench::TFirstFrame Started = bench::StartToFirstFrame(Exe, Dir + "state");
    Pid = Started.Pid;
    Err = Started.Err;
    if (Started.FrameNs < 0) {
      std::fprintf(stderr, "startup_bench: %s reported no first frame; it said: %s\n", Exe.c_str(),
                   Started.Said.c_str());
      return false;
    }
    CpuMs = bench::CpuMs(Pid);
    RssMb = static_cast<double>(bench::StatusKb(Pid, "VmRSS:")) / 1024;
    KbByKind = ResidentByKind(Pid);
    WallMs = static_cast<double>(Started.FrameNs - Began) / 1e6;
    return true;
  }

  ~TRun() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
    }
    if (Err >= 0) close(Err);
    // The window gone from the server before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
};

// Wake-ups of Pid while it sits idle for IdleSeconds.
long long IdleWakeups(pid_t Pid) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long long Before = Wakeups(Pid);
  std::this_thread::sleep_for(std::chrono::seconds(IdleSeconds));
  return Wakeups(Pid) - Before;
}

// Clicks the main window's roll-up button; whether the window is rolled up.
bool RollUp() {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return false;
  const std::string Window = Command("xdotool search --onlyvisible --name '^Pellox$' | head -n 1");
  const std::string Geometry = Command("xdotool getwindowgeometry --shell " + Window);
  auto Value = [&Geometry](const char* Name) {
    const std::size_t At = Geometry.find(Name);
    return At == std::string::npos ? -1 : std::atoi(Geometry.c_str() + At + std::strlen(Name));
  };
  const int X = Value("X="), Y = Value("Y=");
  if (X < 0 || Y < 0) return false;
  Command("xdotool mousemove " + std::to_string(X + 228) + " " + std::to_string(Y + 9) +
          " click 1 sleep 0.3 mousemove 0 0");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string After = Command("xdotool getwindowgeometry --shell " + Window);
  return After.find("HEIGHT=19\n") != std::string::npos;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

void Row(const char* Measure, const char* Unit, double Pellox, double Baseline) {
  std::printf("| %s | %.1f %s | bare native window: %.1f %s | %.2f |\n", Measure, Pellox, Unit, Baseline, Unit,
              Pellox / Baseline);
}

void CountRow(const char* Measure, long long Pellox, long long Baseline) {
  std::printf("| %s | %lld | bare native window: %lld | %s |\n", Measure, Pellox, Baseline,
              Baseline > 0 ? std::to_string(static_cast<double>(Pellox) / static_cast<double>(Baseline)).c_str() : "-");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: startup_bench PELLOX BARE_WINDOW   (on an X display: run it under Xvfb)\n");
    return 2;
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "startup_bench: no X display (run it under Xvfb)\n");
    return 1;
  }
  // Each program in a directory of its own, the program beside an empty
  // clip file.
  char Template[] = "/tmp/pellox-startup-XXXXXX";
  if (!mkdtemp(Template)) return 1;
  const std::string Dir = std::string(Template) + "/";
  const std::string Pellox = Dir + "pellox", Bare = Dir + "bare_window";
  fs::copy_file(argv[1], Pellox);
  fs::copy_file(argv[2], Bare);
  std::ofstream(Dir + "Varnoth.Man").close();

  // Alternately, so that the machine's load falls on both alike.
  std::vector<double> Wall[2], Cpu[2], Rss[2];
  std::vector<double> ByKind[2][mkKinds];
  bool Ok = true;
  for (int R = 0; R < Runs && Ok; ++R)
    for (int Which = 0; Which < 2 && Ok; ++Which) {
      TRun Run;
      Ok = Run.Start(Which == 0 ? Pellox : Bare, Dir);
      Wall[Which].push_back(Run.WallMs);
      Cpu[Which].push_back(Run.CpuMs);
      Rss[Which].push_back(Run.RssMb);
      for (int K = 0; K < mkKinds && Ok; ++K) ByKind[Which][K].push_back(Run.KbByKind[K]);
    }
  long long Idle[2] = {0, 0}, RolledIdle = -1;
  for (int Which = 0; Which < 2 && Ok; ++Which) {
    TRun Run;
    Ok = Run.Start(Which == 0 ? Pellox : Bare, Dir);
    if (!Ok) break;
    Idle[Which] = IdleWakeups(Run.Pid);
    if (Which == 0 && RollUp()) RolledIdle = IdleWakeups(Run.Pid);
  }
  fs::remove_all(Dir);
  if (!Ok) return 1;

  std::printf("| measure | Pellox | baseline | ratio |\n|---|---|---|---|\n");
  Row("start to the first frame, empty clip file (median of 11)", "ms", Median(Wall[0]), Median(Wall[1]));
  Row("processor time to it, all threads", "ms", Median(Cpu[0]), Median(Cpu[1]));
  Row("resident memory at the first frame", "MB", Median(Rss[0]), Median(Rss[1]));
  for (int K = 0; K < mkKinds; ++K) {
    const double Pellox = Median(ByKind[0][K]), Bare = Median(ByKind[1][K]);
    if (Pellox == 0 && Bare == 0) continue;
    std::printf("| resident memory at the first frame: %s | %.0f kB | bare native window: %.0f kB | %+.0f kB |\n",
                MemoryKindNames[K], Pellox, Bare, Pellox - Bare);
  }
  CountRow("wake-ups in 5 s idle", Idle[0], Idle[1]);
  if (RolledIdle >= 0)
    CountRow("wake-ups in 5 s idle, main window rolled up", RolledIdle, Idle[1]);
  else
    std::printf(
        "| wake-ups in 5 s idle, main window rolled up | not measured (xdotool missing or no roll-up) | - | - |\n");
  return 0;
}
