// The round trips to the X server that rolling the main window up and down
// costs: the program's connections go through a small proxy of this
// program's own that counts the replies the server sends. Each round trip
// waits for at least one reply; requests sent together and waited for
// together (XInternAtoms) are one round trip with several replies, so the
// count is the round trips' upper bound. Runs on the X display named by DISPLAY:
//   round_trips PELLOX
// The program starts with an empty clip file; the pointer rests on the
// roll-up button, then a click rolls the window up (counted), another rolls
// it down (counted). Prints rows "| measure | Pellox | goal | - |", and the
// round trips of the start itself.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

std::atomic<long> GReplies{0};
std::atomic<bool> GStop{false};

int Listen(int Number) {
  const int S = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  std::snprintf(A.sun_path, sizeof A.sun_path, "/tmp/.X11-unix/X%d", Number);
  if (bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(S, 8) != 0) {
    close(S);
    return -1;
  }
  return S;
}

int ConnectServer(const std::string& Display) {
  const int Number = std::atoi(Display.c_str() + Display.find(':') + 1);
  const int S = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  std::snprintf(A.sun_path, sizeof A.sun_path, "/tmp/.X11-unix/X%d", Number);
  if (connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) {
    close(S);
    return -1;
  }
  return S;
}

// One client's connection: bytes pass both ways unchanged; what the server
// sends is parsed into its messages to count the replies.
struct TLink {
  int Client, Server;
  std::vector<unsigned char> FromServer;  // not yet a whole message
  bool SetupDone = false;

  void Parse() {
    for (;;) {
      std::size_t Size = 0;
      if (!SetupDone) {
        if (FromServer.size() < 8) return;
        Size = 8 + 4 * static_cast<std::size_t>(FromServer[6] | FromServer[7] << 8);
      } else {
        if (FromServer.size() < 32) return;
        const unsigned Type = FromServer[0] & 0x7F;
        Size = 32;
        if (Type == 1 || Type == 35) {  // a reply, a generic event: longer
          const std::uint32_t Extra = FromServer[4] | FromServer[5] << 8 | FromServer[6] << 16 |
                                      static_cast<std::uint32_t>(FromServer[7]) << 24;
          Size += 4 * static_cast<std::size_t>(Extra);
        }
      }
      if (FromServer.size() < Size) return;
      if (SetupDone && FromServer[0] == 1) ++GReplies;
      SetupDone = true;
      FromServer.erase(FromServer.begin(), FromServer.begin() + static_cast<std::ptrdiff_t>(Size));
    }
  }
};

void Proxy(int Listener, std::string Display) {
  std::vector<TLink> Links;
  unsigned char Buffer[65536];
  while (!GStop) {
    std::vector<pollfd> Fds{{Listener, POLLIN, 0}};
    for (const TLink& L : Links) {
      Fds.push_back({L.Client, POLLIN, 0});
      Fds.push_back({L.Server, POLLIN, 0});
    }
    if (poll(Fds.data(), Fds.size(), 100) <= 0) continue;
    if (Fds[0].revents & POLLIN) {
      const int C = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int S = C >= 0 ? ConnectServer(Display) : -1;
      if (S >= 0)
        Links.push_back(TLink{C, S, {}, false});
      else if (C >= 0)
        close(C);
    }
    for (std::size_t I = 0; I < Links.size(); ++I) {
      TLink& L = Links[I];
      bool Closed = false;
      for (int Side = 0; Side < 2 && !Closed; ++Side) {
        const pollfd& P = Fds[1 + 2 * I + Side];
        if (!(P.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t N = read(P.fd, Buffer, sizeof Buffer);
        if (N <= 0) {
          Closed = true;
          break;
        }
        const int To = Side == 0 ? L.Server : L.Client;
        for (ssize_t Done = 0; Done < N;) {
          const ssize_t W = write(To, Buffer + Done, static_cast<std::size_t>(N - Done));
          if (W <= 0) {
            Closed = true;
            break;
          }
          Done += W;
        }
        if (Side == 1) {
          L.FromServer.insert(L.FromServer.end(), Buffer, Buffer + N);
          L.Parse();
        }
      }
      if (Closed) {
        close(L.Client);
        close(L.Server);
        L.Client = L.Server = -1;
      }
    }
    std::erase_if(Links, [](const TLink& L) { return L.Client < 0; });
  }
}

int Field(const std::string& Geometry, const char* Name) {
  const std::size_t At = Geometry.find(Name);
  return At == std::string::npos ? -1 : std::atoi(Geometry.c_str() + At + std::strlen(Name));
}

// Waits up to 5 s for the window to be Height pixels high, then lets it
// settle (any answer to the change arrives).
bool AwaitHeight(const std::string& Window, int Height) {
  for (int I = 0; I < 100; ++I) {
    if (Field(Command("xdotool getwindowgeometry --shell " + Window), "HEIGHT=") == Height) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* Display = std::getenv("DISPLAY");
  if (argc != 2 || !Display) {
    std::fprintf(stderr, "usage: round_trips PELLOX   (on an X display: run it under Xvfb)\n");
    return 2;
  }
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "round_trips: xdotool is not installed\n");
    return 1;
  }
  int Number = 300, Listener = -1;
  for (; Number < 400 && Listener < 0; ++Number) Listener = Listen(Number);
  --Number;
  if (Listener < 0) {
    std::fprintf(stderr, "round_trips: no free display number for the proxy\n");
    return 1;
  }
  std::thread Thread(Proxy, Listener, std::string(Display));
  char Template[] = "/tmp/pellox-roundtrips-XXXXXX";
  const std::string Dir = std::string(mkdtemp(Template)) + "/";
  fs::copy_file(argv[1], Dir + "pellox");
  std::ofstream(Dir + "Varnoth.Man").close();
  const pid_t Pid = fork();
  if (Pid == 0) {
    setenv("DISPLAY", (":" + std::to_string(Number)).c_str(), 1);
    setenv("XDG_STATE_HOME", (Dir + "state").c_str(), 1);
    unsetenv("PELLOX_CLIPS");
    execl((Dir + "pellox").c_str(), "pellox", static_cast<char*>(nullptr));
    _exit(127);
  }
  int Result = 1;
  std::string Window;
  for (int I = 0; I < 200 && Window.empty(); ++I) {
    Window = Command("xdotool search --onlyvisible --name '^Pellox$' | head -n 1");
    while (!Window.empty() && Window.back() == '\n') Window.pop_back();
    if (Window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string Geometry = Window.empty() ? "" : Command("xdotool getwindowgeometry --shell " + Window);
  const int X = Field(Geometry, "X="), Y = Field(Geometry, "Y=");
  if (X >= 0 && Y >= 0) {
    // The pointer rests on the roll-up button first: only the clicks count.
    Command("xdotool mousemove " + std::to_string(X + 228) + " " + std::to_string(Y + 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const long Before = GReplies;
    Command("xdotool click 1");
    const bool Up = AwaitHeight(Window, 19);
    const long AfterUp = GReplies;
    Command("xdotool click 1");
    const bool Down = AwaitHeight(Window, 235);
    const long AfterDown = GReplies;
    if (Up && Down) {
      // The start's own (both connections, up to the idle window), which
      // also shows that the count sees the program's replies.
      std::printf("| start: replies from the X server (round trips at most), up to the idle window | %ld | - | - |\n",
                  Before);
      std::printf("| roll-up: replies from the X server (round trips at most) | %ld | goal: 4 | - |\n",
                  AfterUp - Before);
      std::printf("| roll-down: replies from the X server (round trips at most) | %ld | goal: 4 | - |\n",
                  AfterDown - AfterUp);
      Result = 0;
    } else {
      std::fprintf(stderr, "round_trips: the window did not roll up and down\n");
    }
  } else {
    std::fprintf(stderr, "round_trips: the main window did not appear\n");
  }
  kill(Pid, SIGTERM);
  waitpid(Pid, nullptr, 0);
  GStop = true;
  Thread.join();
  close(Listener);
  unlink(("/tmp/.X11-unix/X" + std::to_string(Number)).c_str());
  fs::remove_all(Dir);
  return Result;
}
