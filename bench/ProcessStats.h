// What the benchmarks that start the real program share: its start up to
// the first frame it reports, its memory and processor time from /proc, and
// the output of a helper command (xdotool) they run beside it.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace bench {

// A "Name: value kB" field of /proc/PID/status (VmRSS:, VmHWM:), or -1.
inline long long StatusKb(pid_t Pid, const char* Field) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind(Field, 0) == 0) return std::atoll(Line.c_str() + std::strlen(Field));
  return -1;
}

// Processor time of every thread of Pid, in ms (0 once it is gone).
inline double CpuMs(pid_t Pid) {
  double Ns = 0;
  std::error_code Error;
  for (const auto& Task : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task", Error)) {
    std::ifstream In(Task.path() / "schedstat");
    double Run = 0;
    In >> Run;
    Ns += Run;
  }
  return Ns / 1e6;
}

// What a shell command line writes on its standard output.
inline std::string Command(const std::string& Line) {
  std::string Out;
  if (FILE* P = popen(Line.c_str(), "r")) {
    char Buffer[256];
    for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, P)) > 0;) Out.append(Buffer, N);
    pclose(P);
  }
  return Out;
}

// A program started as the benchmarks start Pellox (and the bare window):
// with PELLOX_FIRST_FRAME set, its clip file beside it (PELLOX_CLIPS unset),
// its session files in StateDir, its standard error stream read here.
struct TFirstFrame {
  pid_t Pid = -1;
  int Err = -1;            // the read end of its standard error stream
  std::string Said;        // what it wrote there so far
  long long FrameNs = -1;  // the CLOCK_MONOTONIC time it reported, -1 when none came
};

// Starts Exe and reads what it says until its report of the first frame is
// complete, or TimeoutMs pass without a word. The caller ends the process
// and closes Err.
inline TFirstFrame StartToFirstFrame(const std::string& Exe, const std::string& StateDir, int TimeoutMs = 20000) {
  TFirstFrame R;
  int Pipe[2];
  if (pipe(Pipe) != 0) return R;
  R.Pid = fork();
  if (R.Pid == 0) {
    dup2(Pipe[1], 2);
    close(Pipe[0]);
    setenv("PELLOX_FIRST_FRAME", "1", 1);
    unsetenv("PELLOX_CLIPS");
    setenv("XDG_STATE_HOME", StateDir.c_str(), 1);
    execl(Exe.c_str(), Exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(Pipe[1]);
  if (R.Pid < 0) {
    close(Pipe[0]);
    return R;
  }
  R.Err = Pipe[0];
  static const char Mark[] = "pellox: first frame at ";
  char Buffer[256];
  pollfd Wait{R.Err, POLLIN, 0};
  for (ssize_t N; poll(&Wait, 1, TimeoutMs) > 0 && (N = read(R.Err, Buffer, sizeof Buffer)) > 0;) {
    R.Said.append(Buffer, static_cast<std::size_t>(N));
    const std::size_t At = R.Said.find(Mark);
    if (At != std::string::npos && R.Said.find('\n', At) != std::string::npos) {
      R.FrameNs = std::atoll(R.Said.c_str() + At + sizeof Mark - 1);
      break;
    }
  }
  return R;
}

}  // namespace bench
