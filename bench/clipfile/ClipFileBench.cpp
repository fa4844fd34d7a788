// Figures for the clip file at 1,000,000 clips (a realistic file: 35 to 50
// bytes a line, ASCII and UTF-8), each against a plain baseline measured in
// the same run. Run a Release build without sanitizers for real figures.
//
//   clipfile_bench                 the program on the headless backend: the
//                                  read into the list, Restore, the save, Sort
//                                  on by the locale, paint, scroll, add and
//                                  delete, and a 16 MB line
//   clipfile_bench --startup EXE   the real program EXE on an X display (run it
//                                  under Xvfb): start to its main window's
//                                  first frame and its resident memory then,
//                                  with no clip file and with 1,000,000 clips
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include "ScreenWatch.h"

#include "app/ClipBook.h"
#include "app/ClipFind.h"
#include "app/ClipMerge.h"
#include "app/Program.h"
#include "app/Session.h"
#include "app/Unit1.h"
#include "bench/BenchCommon.h"
#include "bench/ProcessStats.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Memo.h"
#include "vcl/forms/Forms.h"

namespace {

namespace fs = std::filesystem;
using bench::CpuMs;
using bench::StatusKb;
using bench::TTime;

constexpr std::size_t Count = 1000000;
constexpr std::size_t LongLine = 16u << 20;

std::string MakeTempDir(const char* Name) {
  std::string Template = (fs::temp_directory_path() / Name).string() + "-XXXXXX";
  if (!mkdtemp(Template.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return Template + "/";
}

void WriteFile(const std::string& Path, const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The program, made through its entry path on the headless backend, with
// its clip file in ClipDir and no session snapshots unless StateDir is given.
void StartProgram(const std::string& ClipDir, const std::string& StateDir = {}) {
  ProgramSettings().Place = TClipPlace{.Directory = ClipDir, .Name = "Varnoth.Man", .StateDirectory = StateDir};
  ProgramSettings().Place.Exclusive = !StateDir.empty();
  ProgramSettings().SaveAtEnd = false;
  ProgramSettings().Quiet = true;  // no message box about the lock it does not take
  CreateProgramForms();
  Form1->Show();
}

void EndProgram() {
  ProgramSettings().SaveAtEnd = false;
  Application->DestroyForms();
}

// Paints what changed in the main window, as the message loop does.
void Paint() { Form1->PaintPass(); }

int FileFigures() {
  constexpr int Runs = 5;
  const std::string Dir = MakeTempDir("pellox-bench");
  const std::string Path = Dir + "Varnoth.Man";
  const std::string Contents = bench::RealisticClips(Count);
  WriteFile(Path, Contents);
  const std::string Locale = bench::UseSortLocale(Dir);
  std::printf("clip file: %zu clips, %zu bytes; sorting in the locale %s\n", Count, Contents.size(), Locale.c_str());

  std::vector<std::string> Lines;
  const TTime BaseRead = bench::Median(
      Runs, [&] { Lines.clear(); }, [&] { Lines = bench::PlainReadSplit(Path); });
  const TTime BaseWrite = bench::Median(Runs, [&] { bench::PlainJoinWrite(Dir + "plain.txt", Lines); });
  fs::remove(Dir + "plain.txt");
  std::vector<std::string> Unsorted;
  const TTime BaseSort = bench::Median(
      Runs, [&] { Unsorted = Lines; }, [&] { std::sort(Unsorted.begin(), Unsorted.end(), bench::LessAsciiNoCase); });
  std::vector<std::string>().swap(Unsorted);

  InstallBackend(std::make_unique<THeadlessBackend>());
  RegisterProgramClasses();
  InitializeProgram(false);
  // The start: the windows made (which reads the clip file) and painted.
  const TTime Start = bench::Median(Runs, EndProgram, [&] { StartProgram(Dir); });
  const TTime Bare = bench::Median(Runs, EndProgram, [&] { StartProgram(Dir + "none/"); });
  EndProgram();
  StartProgram(Dir);
  Paint();
  if (Form1->List->Items()->Count() != static_cast<int>(Count)) {
    std::fprintf(stderr, "read %d clips, not %zu\n", Form1->List->Items()->Count(), Count);
    return 1;
  }
  const TTime Restore = bench::Median(
      Runs, [] { Form1->HemisphereButton7Click(nullptr); }, [] { Form1->RestClick(nullptr); });
  // The same with the file written again since (by another program): it
  // is read.
  const TTime RestoreRead = bench::Median(
      Runs,
      [&] {
        Form1->HemisphereButton7Click(nullptr);
        WriteFile(Path, Contents);
      },
      [] { Form1->RestClick(nullptr); });
  const TTime Save = bench::Median(Runs, [] { Form1->Book()->Save(); });
  if (ReadFile(Path) != Contents) {
    std::fprintf(stderr, "the clip file was not written back as it was read\n");
    return 1;
  }
  auto Unsort = [] {
    if (Form1->List->Sorted()) Form1->HemisphereButton2Click(nullptr);
    Form1->RestClick(nullptr);
  };
  const TTime SortOn = bench::Median(Runs, Unsort, [] { Form1->HemisphereButton2Click(nullptr); });

  // The list as the user sees it: a paint of the list, a page down, an add
  // (in the sorted list) and a delete, each with the repaint it causes.
  TListBox* List = Form1->List;
  List->SetTopIndex(static_cast<int>(Count / 2));
  Paint();
  const TTime ListPaint = bench::PerCall(200, [&](int) {
    List->Invalidate();
    Paint();
  });
  List->SetFocus();
  List->SetItemIndex(static_cast<int>(Count / 3));
  const TTime PageDown = bench::PerCall(200, [&](int) {
    std::uint16_t Key = VK_NEXT;
    List->KeyDown(Key, {});
    Paint();
  });
  const TTime Add = bench::PerCall(200, [&](int I) {
    List->Items()->Add(Lines[static_cast<std::size_t>(I) * 4999 % Lines.size()]);
    Paint();
  });
  const TTime Delete = bench::PerCall(200, [&](int) {
    Form1->ZClick(nullptr);
    Paint();
  });
  Form1->HemisphereButton2Click(nullptr);  // sorting off again

  // Finding, as the user types in the find line: each key with the list
  // filtered and repainted. Ctrl+F starts folding every clip on a thread;
  // a key searches and lists one go's worth (the rest comes in later goes,
  // between events); a letter more looks among the clips found; a letter
  // erased goes back to the answer kept; Escape shows every clip again.
  auto* Keys = static_cast<THeadlessBackend*>(Backend());
  TFindLine* Find = Form1->FindLine();
  const auto Do = [&](const std::function<void()>& Queue) {
    Queue();
    Application->ProcessMessages();
    Paint();
  };
  const auto Escape = [&] { Keys->KeyStroke(VK_ESCAPE); };
  const auto CtrlF = [&] {
    Keys->SetModifiers({ssCtrl});
    Keys->KeyStroke('F');
    Keys->SetModifiers({});
  };
  const auto Typed = [&](const char* Text) { return [Keys, Text] { Keys->TypeText(Text); }; };
  const auto Close = [&] {
    if (Find->IsOpen()) Do(Escape);
  };
  // The line opened and every clip folded, as a moment after Ctrl+F.
  const auto Opened = [&] {
    Close();
    Do(CtrlF);
    Find->WaitFolded();
  };
  // A text typed and every clip found for it listed, as after a pause.
  const auto Listed = [&](const char* Text) {
    Do(Typed(Text));
    Find->Complete();
    Paint();
  };
  const TTime FindOpen = bench::Median(Runs, Close, [&] { Do(CtrlF); });
  const TTime FindFold = bench::Median(Runs, Close, [&] {
    Do(CtrlF);
    Find->WaitFolded();
  });
  std::string LoweredLines;
  const TTime BaseLower = bench::Median(
      Runs, [&] { std::string().swap(LoweredLines); },
      [&] {
        for (const std::string& L : Lines) {
          for (const char C : L) LoweredLines += static_cast<char>(bench::AsciiLower(static_cast<unsigned char>(C)));
          LoweredLines += '\0';
        }
      });
  std::string().swap(LoweredLines);
  std::vector<std::string> LinesFound;
  const TTime BaseFind = bench::Median(
      Runs, [&] { std::vector<std::string>().swap(LinesFound); },
      [&] {
        for (const std::string& L : Lines)
          if (L.find('e') != std::string::npos) LinesFound.push_back(L);
      });
  std::vector<std::string>().swap(LinesFound);
  const TTime FindAtOnce = bench::Median(
      Runs,
      [&] {
        Close();
        Do(CtrlF);
      },
      [&] { Do(Typed("e")); });
  const TTime FindFirst = bench::Median(Runs, Opened, [&] { Do(Typed("e")); });
  const TTime FindFirstAll = bench::Median(Runs, Opened, [&] { Listed("e"); });
  const TTime FindRare = bench::Median(Runs, Opened, [&] { Do(Typed("q")); });
  const TTime FindMore = bench::Median(
      Runs,
      [&] {
        Opened();
        Listed("e");
      },
      [&] { Do(Typed("r")); });
  const TTime FindErase = bench::Median(
      Runs,
      [&] {
        Opened();
        Listed("e");
        Listed("r");
      },
      [&] { Do([&] { Keys->KeyStroke(VK_BACK); }); });
  const TTime FindClose = bench::Median(
      Runs,
      [&] {
        Opened();
        Listed("e");
      },
      [&] { Do(Escape); });
  // Remove with the list filtered: every clip shown again, the clip removed,
  // the line opened again (the folding anew) and its first go.
  const TTime FindRemove = bench::Median(
      Runs,
      [&] {
        Opened();
        Listed("e");
        List->SetItemIndex(1000);
      },
      [&] { Do([] { Form1->ZClick(nullptr); }); });
  const auto FoundFor = [&](const char* Text) {
    Opened();
    Do(Typed(Text));
    const int First = List->Items()->Count();
    Find->Complete();
    const int All = List->Items()->Count();
    Do(Escape);
    return std::to_string(First) + " of " + std::to_string(All) + " found";
  };
  const std::string FoundE = FoundFor("e"), FoundEr = FoundFor("er"), FoundQ = FoundFor("q");

  // A 16 MB line among the clips, on the screen: its paint against the paint
  // of ordinary lines, its copy to the clipboard (through the hidden memo)
  // against a plain copy of its bytes.
  std::string Long;
  Long.reserve(LongLine);
  while (Long.size() < LongLine) Long += Lines[Long.size() % 1000] + ' ';
  Long.resize(LongLine);
  const std::size_t Cut = Contents.find("\r\n", 1000) + 2;  // after the line that holds byte 1000
  WriteFile(Path, Contents.substr(0, Cut) + Long + "\r\n" + Contents.substr(Cut));
  Form1->RestClick(nullptr);
  List->SetTopIndex(0);
  List->SetItemIndex(21);
  Paint();
  const TTime LongPaint = bench::PerCall(50, [&](int) {
    List->Invalidate();
    Paint();
  });
  const int LongIndex = [&] {
    for (int I = 0; I < 40; ++I)
      if (List->Items()->Get(I).size() == LongLine) return I;
    return -1;
  }();
  List->SetItemIndex(LongIndex);
  const TTime Copy = bench::Median(Runs, [&] { Form1->ListDblClick(nullptr); });
  const bool Copied = Backend()->ClipboardText().size() == LongLine;
  std::string Plain;
  const TTime PlainCopy = bench::Median(
      Runs, [&] { Plain.clear(); }, [&] { Plain = Long; });
  EndProgram();

  // The session snapshot: what removing a clip costs the user-interface
  // thread when a snapshot is due (the clock a period on) and when none is,
  // and the write that the snapshot's own thread does.
  WriteFile(Path, Contents);
  StartProgram(Dir, Dir + "state/");
  auto* Headless = static_cast<THeadlessBackend*>(Backend());
  const TTime Remove = bench::Median(
      Runs, [] { Form1->ZClick(nullptr); }, [] { Form1->ZClick(nullptr); });
  const TTime RemoveSnapshot = bench::Median(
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
  EndProgram();
  TSessionWriter Writer(Dir + "state/snapshot.Man");
  const TTime SnapshotWrite = bench::Median(Runs, [&] {
    Writer.Post(Contents);
    Writer.Flush();
  });

  // The clip book: a change of the file made by another program. The
  // file's changed version has 1,000 lines replaced; the list's, 1,000
  // others.
  constexpr int Changes = 1000;
  std::vector<std::string> TheirLines = Lines, OurLines = Lines;
  for (int I = 0; I < Changes; ++I) {
    TheirLines[static_cast<std::size_t>(I) * 997 % Count] = "their change " + std::to_string(I);
    OurLines[static_cast<std::size_t>(I) * 991 % Count + 1] = "our change " + std::to_string(I);
  }
  const std::string Theirs = ClipFile::Join(TheirLines);
  StartProgram(Dir);
  TClipBook& Book = *Form1->Book();
  const auto Fresh = [&] {
    WriteFile(Path, Contents);
    Book.Restore();
    Book.ForgetHistory();
  };
  const TTime TakeIn = bench::Median(
      Runs,
      [&] {
        Fresh();
        WriteFile(Path, Theirs);
      },
      [&] { Book.CheckFile(); });
  const TTime MergeIn = bench::Median(
      Runs,
      [&] {
        Fresh();
        for (int I = 0; I < Changes; ++I) {
          const int At = I * 991 % static_cast<int>(Count) + 1;
          Book.Replace(At, OurLines[static_cast<std::size_t>(At)]);
        }
        Book.ForgetHistory();
        WriteFile(Path, Theirs);
      },
      [&] { Book.CheckFile(); });
  const ClipMerge::TLines BaseViews(Lines.begin(), Lines.end()), OurViews(OurLines.begin(), OurLines.end()),
      TheirViews(TheirLines.begin(), TheirLines.end());
  std::size_t MergedCount = 0;
  const TTime Merge =
      bench::Median(Runs, [&] { MergedCount = ClipMerge::Merge(BaseViews, OurViews, TheirViews).size(); });
  // From the rename of a changed file over the clip file to the list
  // showing it: inotify wakes the loop (here a wait on its descriptor).
  const TTime Shown = bench::Median(
      Runs,
      [&] {
        Fresh();
        WriteFile(Dir + "incoming", Theirs);
      },
      [&] {
        fs::rename(Dir + "incoming", Path);
        pollfd Watch{Book.WatchDescriptor(), POLLIN, 0};
        if (Watch.fd >= 0 && poll(&Watch, 1, 5000) > 0) Book.WatchReady();
      });
  const bool ShownRight =
      Form1->List->Items()->Count() == static_cast<int>(Count) && Form1->List->Items()->Get(0) == TheirLines[0];
  EndProgram();
  // With --sync: what an add costs the user-interface thread, its save
  // started (the list copied; the write runs on the save's own thread).
  WriteFile(Path, Contents);
  ProgramSettings().Sync = true;
  StartProgram(Dir);
  TClipBook& Synced = *Form1->Book();
  int Added = 0;
  const TTime SyncAdd = bench::Median(
      Runs, [&] { Synced.FlushSync(); },
      [&] {
        Synced.Add(Lines[static_cast<std::size_t>(Added++) * 4999 % Lines.size()]);
        Synced.SaveNow();
      });
  Synced.FlushSync();
  const bool SyncSaved =
      ClipFile::Split(ReadFile(Path)).size() == static_cast<std::size_t>(Form1->List->Items()->Count());
  EndProgram();
  ProgramSettings().Sync = false;

  InstallBackend(nullptr);
  fs::remove_all(Dir);

  bench::Header("clip file and list at 1,000,000 clips (headless)");
  bench::Row("start: windows made, clip file read, first paint", Start, "read + split", BaseRead);
  bench::Row("the same, less a start without the file", {Start.Cpu - Bare.Cpu, Start.Wall - Bare.Wall}, "read + split",
             BaseRead);
  bench::Row("Restore after Clear (the file as last read)", Restore, "read + split", BaseRead);
  bench::Row("Restore after Clear (the file written since: read into the list)", RestoreRead, "read + split", BaseRead);
  bench::Row("save at the end", Save, "join + write + fsync", BaseWrite);
  bench::Row("Sort on (" + Locale + ")", SortOn, "std::sort, ASCII no case", BaseSort);
  bench::BudgetRow("paint the list", ListPaint, 1);
  bench::BudgetRow("page down and repaint", PageDown, 1);
  bench::BudgetRow("add a clip to the sorted list and repaint", Add, 1);
  bench::BudgetRow("delete the current clip and repaint", Delete, 1);
  bench::BudgetRow("find: Ctrl+F opens the find line (the folding starts on its thread)", FindOpen, 50);
  // The folding's work is the thread's: both clocks are the wall clock's.
  bench::Row("find: every clip folded on its thread, from Ctrl+F (wall clock)", {FindFold.Wall, FindFold.Wall},
             "ASCII lowering of every line", {BaseLower.Wall, BaseLower.Wall});
  bench::BudgetRow("find: the first letter at once after Ctrl+F (as far as folded)", FindAtOnce, 50);
  bench::BudgetRow("find: the first letter, its first go (" + FoundE + ")", FindFirst, 50);
  bench::Row("find: the first letter, every go until all are listed", FindFirstAll,
             "plain search of every line, the lines found copied", BaseFind);
  bench::BudgetRow("find: the first letter, few found (" + FoundQ + ")", FindRare, 50);
  bench::BudgetRow("find: a letter more, among the clips found (" + FoundEr + ")", FindMore, 50);
  bench::BudgetRow("find: a letter erased", FindErase, 50);
  bench::BudgetRow("find: Escape, every clip shown again", FindClose, 50);
  bench::BudgetRow("find: Remove with the list filtered (the line opened again, its first go)", FindRemove, 50);
  bench::Row("paint the list showing a 16 MB line", LongPaint, "paint of ordinary lines", ListPaint);
  bench::Row(std::string("copy the 16 MB line (double-click)") + (Copied ? "" : " NOT COPIED WHOLE"), Copy,
             "a copy of its bytes", PlainCopy);
  bench::Row("remove a clip, a session snapshot taken", RemoveSnapshot, "remove a clip", Remove);
  bench::Row("session snapshot written (on its own thread)", SnapshotWrite, "join + write + fsync", BaseWrite);
  bench::Row("take in a changed file (the list unchanged)", TakeIn, "read + split", BaseRead);
  bench::Row("take in a changed file, merged (1,000 changes each side)", MergeIn, "read + split", BaseRead);
  bench::Row("three-way merge alone (1,000 changes each side, " + std::to_string(MergedCount) + " lines)", Merge,
             "read + split", BaseRead);
  bench::BudgetRow(std::string("change from outside shown (inotify)") + (ShownRight ? "" : " NOT SHOWN"), Shown, 1000);
  const unsigned Period = TClipBookOptions{}.PollInterval;
  bench::BudgetRow("change from outside shown, polled (period " + std::to_string(Period) + " ms + take-in)",
                   TTime{TakeIn.Cpu, TakeIn.Wall + Period}, 5000);
  bench::BudgetRow(std::string("--sync: add a clip, its save started (UI thread)") + (SyncSaved ? "" : " NOT SAVED"),
                   SyncAdd, 50);
  return Copied && ShownRight && SyncSaved ? 0 : 1;
}

// ---- Start-up of the real program ----

// A few points of the main window as its first frame shows them, rendered
// here headlessly as the program renders it, to check that the frame the
// program reports is on the screen.
std::vector<TScreenPoint> FirstFramePoints() {
  InstallBackend(std::make_unique<THeadlessBackend>());
  RegisterProgramClasses();
  InitializeProgram(false);
  StartProgram("/nonexistent/");
  Form1->Invalidate();
  Paint();
  std::vector<TScreenPoint> Points;
  // The title strip, the background beside the buttons, and a button face.
  for (TPoint P : {Point(150, 10), Point(260, 9), Point(25, 120), Point(9, 89)}) {
    const TColor C = Form1->Frame()->GetPixel(P.X, P.Y);
    Points.push_back({P.X, P.Y, ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF)});
  }
  EndProgram();
  InstallBackend(nullptr);
  return Points;
}

struct TStart {
  TTime Time;
  double RssMb = 0, PeakMb = 0;
};

// Starts Exe (in Dir) Runs times: the time to its report of the first frame
// (processor time of the program's threads, wall clock), and its resident
// memory then.
bool TimeStarts(const std::string& Exe, int Runs, const TScreenWatch& Watch, const std::vector<TScreenPoint>& Points,
                TStart& Result) {
  const int Left = (Watch.Width() - 274) / 2, Top = (Watch.Height() - 235) / 2;
  std::vector<double> Cpu, Wall, Rss, Peak;
  for (int Run = 0; Run < Runs; ++Run) {
    const double Began = bench::WallNow();
    // Its clip file beside it, its session files in the directory too.
    bench::TFirstFrame Started = bench::StartToFirstFrame(Exe, (fs::path(Exe).parent_path() / "state").string());
    const pid_t Child = Started.Pid;
    if (Child < 0) return false;
    bool Shown = Started.FrameNs >= 0;
    const double Seen = bench::WallNow();
    if (Shown) {
      Cpu.push_back(CpuMs(Child));
      Wall.push_back(Seen - Began);
      Rss.push_back(static_cast<double>(StatusKb(Child, "VmRSS:")) / 1024);
      Peak.push_back(static_cast<double>(StatusKb(Child, "VmHWM:")) / 1024);
      // The frame it reports is the one on the screen.
      const double Deadline = bench::WallNow() + 2000;
      while (!Watch.Shows(Left, Top, Points) && bench::WallNow() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Shown = Watch.Shows(Left, Top, Points);
    }
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    close(Started.Err);
    if (!Shown) {
      std::fprintf(stderr, "clipfile_bench: the main window did not show its first frame; it said: %s\n",
                   Started.Said.c_str());
      return false;
    }
    while (Watch.Shows(Left, Top, Points)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto Middle = [](std::vector<double>& V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
  };
  Result.Time = {Middle(Cpu), Middle(Wall)};
  Result.RssMb = Middle(Rss);
  Result.PeakMb = Middle(Peak);
  return true;
}

// The baseline of a start: a plain program (this one, with --read-split)
// that reads the file and splits it into strings, from its start to its end.
bool TimeReadSplit(const std::string& Self, const std::string& File, int Runs, TTime& Result) {
  std::vector<double> Cpu, Wall;
  for (int Run = 0; Run < Runs; ++Run) {
    const double Began = bench::WallNow();
    const pid_t Child = fork();
    if (Child == 0) {
      execl(Self.c_str(), Self.c_str(), "--read-split", File.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int Status = 0;
    rusage Usage{};
    if (wait4(Child, &Status, 0, &Usage) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return false;
    Wall.push_back(bench::WallNow() - Began);
    auto Ms = [](const timeval& T) {
      return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_usec) / 1e3;
    };
    Cpu.push_back(Ms(Usage.ru_utime) + Ms(Usage.ru_stime));
  }
  std::sort(Cpu.begin(), Cpu.end());
  std::sort(Wall.begin(), Wall.end());
  Result = {Cpu[Cpu.size() / 2], Wall[Wall.size() / 2]};
  return true;
}

int StartupFigures(const std::string& Self, const std::string& Program) {
  TScreenWatch Watch;
  if (!Watch.Valid()) {
    std::fprintf(stderr, "clipfile_bench: no X display (run it under Xvfb)\n");
    return 1;
  }
  // The program and its clip file in a directory of their own.
  const std::string Dir = MakeTempDir("pellox-startup");
  const std::string Exe = Dir + "pellox";
  fs::copy_file(Program, Exe);
  const std::vector<TScreenPoint> Points = FirstFramePoints();
  constexpr int Runs = 7;
  TStart Empty, Full;
  bool Ok = TimeStarts(Exe, Runs, Watch, Points, Empty);
  const std::string Contents = bench::RealisticClips(Count);
  WriteFile(Dir + "Varnoth.Man", Contents);
  Ok = Ok && TimeStarts(Exe, Runs, Watch, Points, Full);
  TTime BaseRead;
  Ok = Ok && TimeReadSplit(Self, Dir + "Varnoth.Man", Runs, BaseRead);
  fs::remove_all(Dir);
  if (!Ok) return 1;
  const double FileMb = static_cast<double>(Contents.size()) / (1 << 20);
  bench::Header(
      "the program on the X display, from its start (processor time of all its threads; wall clock in brackets), "
      "against a program that reads and splits the file");
  std::printf("| start to the first frame, no clip file | %s | - | - |\n", bench::Ms(Empty.Time).c_str());
  bench::Row("start to the first frame, 1,000,000 clips", Full.Time, "read + split", BaseRead);
  bench::Row("the same, less the start without clip file",
             {Full.Time.Cpu - Empty.Time.Cpu, Full.Time.Wall - Empty.Time.Wall}, "read + split", BaseRead);
  bench::MemoryRow("resident memory at the first frame, no clip file", Empty.RssMb, "30 MB", 30);
  bench::MemoryRow("resident memory at the first frame, 1,000,000 clips", Full.RssMb, "file size + 30 MB", FileMb + 30);
  bench::MemoryRow("peak resident memory up to it, 1,000,000 clips", Full.PeakMb, "file size + 30 MB", FileMb + 30);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--startup") == 0) return StartupFigures(argv[0], argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--read-split") == 0) return bench::PlainReadSplit(argv[2]).empty() ? 1 : 0;
  if (argc != 1) {
    std::fprintf(stderr, "usage: clipfile_bench [--startup PELLOX]\n");
    return 2;
  }
  return FileFigures();
}
