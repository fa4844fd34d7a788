// Choose (Enter) on a 64 MB clip in the real program on an X display (run it
// under Xvfb: bench/run.sh does):
//   choose_bench PELLOX
// The program starts with a clip file whose first clip, the one focused at
// start, is 64 MB long; Enter and then Down are pressed at once. Measured,
// the median of alternating runs against the same with a short first clip:
// - from the keys to the clipboard taken: the copy itself;
// - from the keys to the window's first change on the screen: when the
//   window answers input again (the Down key's move, painted);
// - the peak of the program's resident memory from its start until another
//   program (this one) has read the clip whole from the clipboard.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/ProcessStats.h"

namespace {

namespace fs = std::filesystem;
using bench::CpuMs;
using bench::StatusKb;
using bench::TTime;

constexpr std::size_t ClipBytes = 64u << 20;
constexpr int Width = 274, Height = 235;  // the main window

// The window's pixels as the screen shows them.
std::vector<char> Snapshot(Display* D, int Left, int Top) {
  XImage* I = XGetImage(D, DefaultRootWindow(D), Left, Top, Width, Height, AllPlanes, ZPixmap);
  if (!I) return {};
  std::vector<char> Pixels(I->data, I->data + static_cast<std::size_t>(I->bytes_per_line) * Height);
  XDestroyImage(I);
  return Pixels;
}

// Reads the clipboard as UTF8_STRING, following INCR steps; its size, or
// -1 when it did not arrive.
long ReadClipboard(Display* D) {
  const Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(D, W, PropertyChangeMask);
  const Atom Prop = XInternAtom(D, "CHOOSE_BENCH_DATA", False), Incr = XInternAtom(D, "INCR", False);
  XConvertSelection(D, XInternAtom(D, "CLIPBOARD", False), XInternAtom(D, "UTF8_STRING", False), Prop, W, CurrentTime);
  XFlush(D);
  const double Deadline = bench::WallNow() + 30000;
  auto Next = [&](XEvent& E, auto Match) {
    while (bench::WallNow() < Deadline) {
      while (XPending(D)) {
        XNextEvent(D, &E);
        if (Match(E)) return true;
      }
      pollfd P{ConnectionNumber(D), POLLIN, 0};
      poll(&P, 1, 100);
    }
    return false;
  };
  auto Take = [&](Atom& Type) {
    int Format;
    unsigned long Items, After;
    unsigned char* Data = nullptr;
    long Size = 0;
    if (XGetWindowProperty(D, W, Prop, 0, LONG_MAX / 4, True, AnyPropertyType, &Type, &Format, &Items, &After, &Data) ==
            Success &&
        Data)
      Size = static_cast<long>(Items) * (Format / 8);
    if (Data) XFree(Data);
    return Size;
  };
  XEvent E;
  long Total = -1;
  if (Next(E, [&](const XEvent& Ev) { return Ev.type == SelectionNotify && Ev.xselection.requestor == W; }) &&
      E.xselection.property != None) {
    Atom Type = None;
    Total = Take(Type);
    if (Type == Incr) {
      Total = 0;
      for (;;) {
        if (!Next(E, [&](const XEvent& Ev) {
              return Ev.type == PropertyNotify && Ev.xproperty.atom == Prop && Ev.xproperty.state == PropertyNewValue;
            })) {
          Total = -1;
          break;
        }
        const long Part = Take(Type);
        if (Part == 0) break;
        Total += Part;
      }
    }
  }
  XDestroyWindow(D, W);
  return Total;
}

struct TChoose {
  TTime Copy;    // keys to the clipboard taken
  TTime Answer;  // keys to the window's first change
  double PeakMb = 0;
  long Read = -1;  // bytes read from the clipboard
};

// One run of the program in Dir: start, Enter and Down, the clipboard read.
bool ChooseOnce(Display* D, const std::string& Exe, TChoose& Result) {
  bench::TFirstFrame Started = bench::StartToFirstFrame(Exe, (fs::path(Exe).parent_path() / "state").string());
  const pid_t Child = Started.Pid;
  if (Child < 0) return false;
  const bool Shown = Started.FrameNs >= 0;
  const Atom Clipboard = XInternAtom(D, "CLIPBOARD", False);
  bool Ok = Shown;
  if (Ok) {
    const int Left = (DisplayWidth(D, DefaultScreen(D)) - Width) / 2;
    const int Top = (DisplayHeight(D, DefaultScreen(D)) - Height) / 2;
    // The keyboard follows the pointer (no window manager): over the list.
    XTestFakeMotionEvent(D, DefaultScreen(D), Left + 52, Top + 63, CurrentTime);
    XSync(D, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XSetSelectionOwner(D, Clipboard, None, CurrentTime);
    const std::vector<char> Before = Snapshot(D, Left, Top);
    const double Cpu0 = CpuMs(Child), Wall0 = bench::WallNow();
    for (KeySym K : {XK_Return, XK_Down}) {
      XTestFakeKeyEvent(D, XKeysymToKeycode(D, K), True, CurrentTime);
      XTestFakeKeyEvent(D, XKeysymToKeycode(D, K), False, CurrentTime);
    }
    XFlush(D);
    bool Copied = false, Answered = false;
    const double Deadline = Wall0 + 60000;
    while ((!Copied || !Answered) && bench::WallNow() < Deadline) {
      if (!Copied && XGetSelectionOwner(D, Clipboard) != None) {
        Copied = true;
        Result.Copy = {CpuMs(Child) - Cpu0, bench::WallNow() - Wall0};
      }
      if (!Answered && Snapshot(D, Left, Top) != Before) {
        Answered = true;
        Result.Answer = {CpuMs(Child) - Cpu0, bench::WallNow() - Wall0};
      }
    }
    Ok = Copied && Answered;
    if (!Ok) std::fprintf(stderr, "choose_bench: %s\n", Copied ? "the window did not change" : "nothing was copied");
    if (Ok) {
      Result.Read = ReadClipboard(D);
      Result.PeakMb = static_cast<double>(StatusKb(Child, "VmHWM:")) / 1024;
    }
  } else {
    std::fprintf(stderr, "choose_bench: the program did not show its first frame; it said: %s\n", Started.Said.c_str());
  }
  kill(Child, SIGTERM);
  waitpid(Child, nullptr, 0);
  close(Started.Err);
  return Ok;
}

// Ordinary clip lines joined by spaces into one clip of Bytes bytes.
std::string LongClip(std::size_t Bytes) {
  const std::string Lines = bench::RealisticClips(2000);
  std::string Clip;
  Clip.reserve(Bytes);
  for (std::size_t Pos = 0; Clip.size() < Bytes;) {
    const std::size_t End = Lines.find("\r\n", Pos);
    Clip.append(Lines, Pos, End - Pos).push_back(' ');
    Pos = End + 2 < Lines.size() ? End + 2 : 0;
  }
  Clip.resize(Bytes);
  return Clip;
}

double Middle(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: choose_bench PELLOX\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  int Event, Error, Major, Minor;
  if (!D || !XTestQueryExtension(D, &Event, &Error, &Major, &Minor)) {
    std::fprintf(stderr, "choose_bench: no X display with the XTEST extension (run it under Xvfb)\n");
    return 1;
  }
  std::string Template = (fs::temp_directory_path() / "pellox-choose").string() + "-XXXXXX";
  if (!mkdtemp(Template.data())) return 1;
  const std::string Dir = Template + "/";
  const std::string Exe = Dir + "pellox";
  fs::copy_file(argv[1], Exe);
  const std::string Long = LongClip(ClipBytes);
  const std::string Files[2] = {Long + "\r\nshort clip\r\n", "short clip\r\n" + Long + "\r\n"};
  constexpr int Runs = 3;
  std::vector<double> Cpu[2][2], Wall[2][2], Peak;
  bool Ok = true;
  for (int Run = 0; Run < Runs && Ok; ++Run)
    for (int Which = 0; Which < 2 && Ok; ++Which) {
      // The program rewrites its clip file as it ends: each run gets it anew.
      std::ofstream(Dir + "Varnoth.Man", std::ios::binary) << Files[Which];
      TChoose R;
      Ok = ChooseOnce(D, Exe, R);
      const long Want = Which == 0 ? static_cast<long>(ClipBytes) : 10;
      if (Ok && R.Read != Want) {
        std::fprintf(stderr, "choose_bench: read %ld bytes from the clipboard, not %ld\n", R.Read, Want);
        Ok = false;
      }
      Cpu[Which][0].push_back(R.Copy.Cpu);
      Wall[Which][0].push_back(R.Copy.Wall);
      Cpu[Which][1].push_back(R.Answer.Cpu);
      Wall[Which][1].push_back(R.Answer.Wall);
      if (Which == 0) Peak.push_back(R.PeakMb);
    }
  fs::remove_all(Dir);
  XCloseDisplay(D);
  if (!Ok) return 1;
  auto Time = [&](int Which, int What) { return TTime{Middle(Cpu[Which][What]), Middle(Wall[Which][What])}; };
  bench::Header(
      "Choose (Enter, then Down) on a 64 MB clip in the program on the X display (processor time of all its "
      "threads; wall clock in brackets), against a short clip");
  bench::BudgetRow("Choose on a 64 MB clip: the keys to the clipboard taken", Time(0, 0), 50);
  bench::Row("Choose on a 64 MB clip: the keys to the window's answer to the next key", Time(0, 1), "a short clip",
             Time(1, 1));
  const double ClipMb = static_cast<double>(ClipBytes) / (1 << 20);
  bench::MemoryRow("peak resident memory: start, Choose on a 64 MB clip, the clip read whole by another program",
                   Middle(Peak), "3 x the clip + 40 MB", 3 * ClipMb + 40);
  return 0;
}
