// What the benchmarks that start the real program read of it: its memory
// and processor time from /proc, and the output of a helper command
// (xdotool) they run beside it.
#pragma once

#include <sys/types.h>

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

}  // namespace bench
