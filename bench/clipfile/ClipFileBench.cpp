// Figures for the clip file with 1,000,000 clips (printable, 5 to 60 bytes,
// CR LF): reading it into the main window's list, writing it back, switching
// Sort on, beside a plain read-split-into-strings and a plain write-back of
// the same file. Run a build without sanitizers for real figures.
//
//   clipfile_bench                 the clip-file figures
//   clipfile_bench --startup EXE   the time from starting the program EXE to
//                                  its main window's first frame on the screen
//                                  (needs an X display, e.g. under Xvfb)
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ScreenWatch.h"
#include "app/Program.h"
#include "app/Session.h"
#include "app/Unit1.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/ListBox.h"
#include "vcl/forms/Forms.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::time_point Since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Since).count();
}

// Runs Fn Runs times, each after Prepare (not timed): the first run, on
// memory the process has not used yet, and the median.
struct TTimes {
  double First, Median;
};
TTimes Time(int Runs, const std::function<void()>& Prepare, const std::function<void()>& Fn) {
  std::vector<double> Times;
  for (int I = 0; I < Runs; ++I) {
    Prepare();
    const auto Start = Clock::now();
    Fn();
    Times.push_back(Ms(Start));
  }
  const double First = Times.front();
  std::sort(Times.begin(), Times.end());
  return {First, Times[Times.size() / 2]};
}

std::string MakeTempDir(const char* Name) {
  std::string Template = (fs::temp_directory_path() / Name).string() + "-XXXXXX";
  if (!mkdtemp(Template.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return Template + "/";
}

std::string MakeClips(std::size_t Count) {
  std::mt19937 Random(20240607);
  std::uniform_int_distribution<int> Length(5, 60), Char(0x20, 0x7E);
  std::string Text;
  Text.reserve(Count * 35);
  for (std::size_t I = 0; I < Count; ++I) {
    for (int N = Length(Random); N > 0; --N) Text += static_cast<char>(Char(Random));
    Text += "\r\n";
  }
  return Text;
}

std::string ReadWhole(const std::string& Path) {
  std::FILE* F = std::fopen(Path.c_str(), "rb");
  if (!F) return {};
  std::string Text;
  char Buffer[1 << 16];
  for (std::size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0;) Text.append(Buffer, N);
  std::fclose(F);
  return Text;
}

// ---- The baseline: what any program does to read and write such a file ----

std::vector<std::string> PlainRead(const std::string& Path) {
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

void PlainWrite(const std::string& Path, const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& L : Lines) {
    Text += L;
    Text += "\r\n";
  }
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  std::fwrite(Text.data(), 1, Text.size(), F);
  std::fclose(F);
}

int FileFigures() {
  constexpr std::size_t Count = 1000000;
  constexpr int Runs = 5;
  const std::string Dir = MakeTempDir("pellox-bench");
  const std::string Path = Dir + "Varnoth.Man";
  const std::string Contents = MakeClips(Count);
  {
    std::FILE* F = std::fopen(Path.c_str(), "wb");
    std::fwrite(Contents.data(), 1, Contents.size(), F);
    std::fclose(F);
  }
  std::printf("clip file: %zu clips, %zu bytes\n", Count, Contents.size());

  std::vector<std::string> Lines;
  const TTimes BaseRead = Time(
      Runs, [&] { Lines.clear(); }, [&] { Lines = PlainRead(Path); });
  const TTimes BaseWrite = Time(
      Runs, [] {}, [&] { PlainWrite(Dir + "plain.txt", Lines); });
  fs::remove(Dir + "plain.txt");

  // The program, made through its entry path on the headless backend, with
  // its clip file in the temporary directory.
  InstallBackend(std::make_unique<THeadlessBackend>());
  RegisterProgramClasses();
  TForm1::ClipPlace = TClipPlace{.Directory = Dir, .Name = "Varnoth.Man", .StateDirectory = {}};
  InitializeProgram(false);
  // The start without a clip file, then with it.
  TForm1::ClipPlace = TClipPlace{.Directory = Dir + "none/", .Name = "Varnoth.Man", .StateDirectory = {}};
  TForm1::SaveOnDestroy = false;
  auto CreateStart = Clock::now();
  CreateProgramForms();
  const double CreateEmpty = Ms(CreateStart);
  Application->DestroyForms();
  TForm1::ClipPlace = TClipPlace{.Directory = Dir, .Name = "Varnoth.Man", .StateDirectory = {}};
  TForm1::SaveOnDestroy = true;
  CreateStart = Clock::now();
  CreateProgramForms();
  const double Create = Ms(CreateStart);
  if (Form1->List->Items()->Count() != static_cast<int>(Count)) {
    std::fprintf(stderr, "read %d clips, not %zu\n", Form1->List->Items()->Count(), Count);
    return 1;
  }
  const TTimes Read = Time(
      Runs, [] { Form1->HemisphereButton7Click(nullptr); }, [] { Form1->RestClick(nullptr); });
  const TTimes Write = Time(
      Runs, [] {}, [] { Form1->FormDestroy(nullptr); });
  if (ReadWhole(Path) != Contents) {
    std::fprintf(stderr, "the clip file was not written back as it was read\n");
    return 1;
  }
  const TTimes Sort = Time(
      Runs,
      [] {
        if (Form1->List->Sorted()) Form1->HemisphereButton2Click(nullptr);
      },
      [] { Form1->HemisphereButton2Click(nullptr); });
  TForm1::SaveOnDestroy = false;
  Application->DestroyForms();

  // The session snapshot: what a change costs the user-interface thread
  // with a snapshot taken (the clock a second on, so that one is due) and
  // without, and the write that the snapshot's own thread does.
  TForm1::ClipPlace.StateDirectory = Dir + "state/";
  TForm1::ClipPlace.Exclusive = true;
  CreateProgramForms();
  auto* Headless = static_cast<THeadlessBackend*>(Backend());
  const TTimes Remove = Time(
      Runs, [] { Form1->ZClick(nullptr); }, [] { Form1->ZClick(nullptr); });
  const TTimes RemoveSnapshot = Time(
      Runs,
      [&] {
        // The snapshot due from before is taken, and a period passes (in
        // which the snapshot's thread writes it, as it does between two).
        Headless->Advance(TSessionKeeper::Period);
        Application->ProcessMessages();
        Headless->Advance(TSessionKeeper::Period);
        std::this_thread::sleep_for(std::chrono::milliseconds(TSessionKeeper::Period));
      },
      [] { Form1->ZClick(nullptr); });
  TSessionWriter Writer(Dir + "state/snapshot.Man");
  const TTimes SnapshotWrite = Time(
      Runs, [] {},
      [&] {
        Writer.Post(Contents);
        Writer.Flush();
      });
  Application->DestroyForms();
  InstallBackend(nullptr);
  fs::remove_all(Dir);

  std::printf("                                        program   baseline    ratio\n");
  auto Row = [](const char* What, double Program, double Baseline) {
    std::printf("%-36s %8.1f ms %8.1f ms %8.2f\n", What, Program, Baseline, Program / Baseline);
  };
  std::printf("%-36s %8.1f ms\n", "start without a clip file", CreateEmpty);
  std::printf("%-36s %8.1f ms\n", "start with the clip file", Create);
  Row("read at start (first read)", Create - CreateEmpty, BaseRead.First);
  Row("read again (Restore, median)", Read.Median, BaseRead.Median);
  Row("write at the end (median)", Write.Median, BaseWrite.Median);
  std::printf("%-36s %8.1f ms\n", "switch Sort on (median)", Sort.Median);
  Row("Remove with a session snapshot", RemoveSnapshot.Median, Remove.Median);
  std::printf("%-36s %8.1f ms  (on the snapshot's thread)\n", "session snapshot written (median)",
              SnapshotWrite.Median);
  return 0;
}

// ---- Start-up ----

// A few points of the main window as its first frame shows them: rendered
// here headlessly, as the program renders it, so that the screen can be
// compared with it.
std::vector<TScreenPoint> FirstFramePoints(const std::string& ClipDir) {
  InstallBackend(std::make_unique<THeadlessBackend>());
  RegisterProgramClasses();
  TForm1::ClipPlace = TClipPlace{.Directory = ClipDir, .Name = "Varnoth.Man", .StateDirectory = {}};
  TForm1::SaveOnDestroy = false;
  InitializeProgram(false);
  CreateProgramForms();
  Form1->Invalidate();
  Form1->PaintPass();
  std::vector<TScreenPoint> Points;
  // The title strip, the background beside the buttons, and a button face.
  for (TPoint P : {Point(150, 10), Point(260, 9), Point(25, 120), Point(9, 89)}) {
    const TColor C = Form1->Frame()->GetPixel(P.X, P.Y);
    Points.push_back({P.X, P.Y, ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF)});
  }
  Application->DestroyForms();
  InstallBackend(nullptr);
  return Points;
}

int StartupFigures(const std::string& Program) {
  TScreenWatch Watch;
  if (!Watch.Valid()) {
    std::fprintf(stderr, "clipfile_bench: no X display (run it under Xvfb)\n");
    return 1;
  }
  // The program and its clip file in a directory of their own.
  const std::string Dir = MakeTempDir("pellox-startup");
  const std::string Exe = Dir + "pellox";
  fs::copy_file(Program, Exe);
  const std::vector<TScreenPoint> Points = FirstFramePoints(Dir);
  const int Left = (Watch.Width() - 274) / 2;
  const int Top = (Watch.Height() - 235) / 2;

  constexpr int Runs = 7;
  std::vector<double> Times;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = Clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
      execl(Exe.c_str(), Exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    double Shown = -1;
    while (Ms(Start) < 10000) {
      if (Watch.Shows(Left, Top, Points)) {
        Shown = Ms(Start);
        break;
      }
      if (waitpid(Child, nullptr, WNOHANG) == Child) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    if (Shown < 0) {
      std::fprintf(stderr, "clipfile_bench: the main window did not appear\n");
      fs::remove_all(Dir);
      return 1;
    }
    Times.push_back(Shown);
    // Gone from the screen before the next start.
    while (Watch.Shows(Left, Top, Points)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::sort(Times.begin(), Times.end());
  std::printf("start to the main window's first frame   %9.1f ms median, %.1f ms best of %d\n", Times[Times.size() / 2],
              Times.front(), Runs);
  fs::remove_all(Dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--startup") == 0) return StartupFigures(argv[2]);
  if (argc != 1) {
    std::fprintf(stderr, "usage: clipfile_bench [--startup PELLOX]\n");
    return 2;
  }
  return FileFigures();
}
