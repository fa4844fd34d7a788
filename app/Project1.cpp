// The entry routine of Pellox.
#include <malloc.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClipFile.h"
#include "app/ClipLock.h"
#include "app/ClipPaths.h"
#include "app/ConflictCopies.h"
#include "app/Program.h"
#include "app/Settings.h"
#include "app/TerminationSignals.h"
#include "app/Unit1.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/backend/Scale.h"
#include "vcl/backend/x11/X11Backend.h"
#include "vcl/forms/Forms.h"

#ifndef PELLOX_VERSION
#define PELLOX_VERSION "0.0.0"
#endif

namespace {

void PrintHelp(const std::string& Config, const std::string& ClipFile) {
  std::printf(
      "Usage: pellox [OPTION]...\n"
      "Keeps a list of one-line text clips and puts any of them on the clipboard.\n"
      "\n"
      "  --clips FILE        keep the clips in FILE\n"
      "  --scale N           magnify every window N times (1 to 8; default: PELLOX_SCALE,\n"
      "                      else the configuration file's scale, else the desktop's\n"
      "                      GDK_SCALE or Xft.dpi, else 1)\n"
      "  --sync              save every change to the clip file within about a second\n"
      "                      (for a clip file in a synchronised folder)\n"
      "  --hotkey KEY        a key that brings Pellox up from any program, as Super+V,\n"
      "                      Ctrl+Alt+C or Super+F12\n"
      "  --paste             brought up by the hotkey, Enter pastes the clip into the\n"
      "                      window that had the focus\n"
      "  --paste-keys KEY    the keys that paste there (default Ctrl+V; Shift+Insert\n"
      "                      for terminals)\n"
      "  --screenshot DIR    render every window into DIR as 24-bit BMP files and exit\n"
      "                      (magnified only with --scale)\n"
      "  --help              show this help and exit\n"
      "  --version           show the version and exit\n"
      "\n"
      "Settings are read from the configuration file, as \"key = value\" lines with\n"
      "the keys clips, scale, sync, hotkey, paste and paste-keys; the command line\n"
      "wins over the environment, which wins over the file.\n"
      "The clips are kept in the file named by --clips, else by the environment\n"
      "variable PELLOX_CLIPS, else by the configuration file, else in Varnoth.Man\n"
      "beside the program when one lies there, else in\n"
      "$XDG_DATA_HOME/pellox/Varnoth.Man.\n"
      "Configuration file: %s\n"
      "Clip file in use: %s\n",
      Config.empty() ? "(none: no home directory)" : Config.c_str(), ClipFile.c_str());
}

// Renders the windows as they look just after start, magnified by Scale,
// without a display and without writing the clip file.
int Screenshot(const std::string& Directory, int Scale) {
  InstallBackend(std::make_unique<THeadlessBackend>());
  ProgramSettings().SaveAtEnd = false;
  ProgramSettings().Quiet = true;
  InitializeProgram(false);
  CreateProgramForms();
  int Result = 0;
  try {
    SaveScreenshots(Directory, Scale);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "pellox: %s\n", E.what());
    Result = 1;
  }
  Application->DestroyForms();
  return Result;
}

// With PELLOX_FIRST_FRAME set in the environment, the program says on the
// standard error stream when its main window's first frame is on the screen:
// "pellox: first frame at <CLOCK_MONOTONIC in nanoseconds>", for the start-up
// benchmark. The message loop is idle for the first time once it has shown
// the main window, painted and presented.
void ReportFirstFrame() {
  Application->OnIdle = TNotifyEvent([](TObject*) {
    Application->OnIdle = nullptr;
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    std::fprintf(stderr, "pellox: first frame at %lld\n",
                 static_cast<long long>(Now.tv_sec) * 1000000000LL + Now.tv_nsec);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Blocks of 128 KB and more (a window's frame, a clip file's text) come
  // from the system and go back to it when freed, also after such a block
  // was freed once: left to itself the allocator raises that bound as large
  // blocks are freed, and the start's freed bitmaps would stay resident.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  std::setlocale(LC_COLLATE, "");  // the user's language orders a sorted list
  // Before any thread starts (the display's libraries start some), so that
  // every thread blocks the termination signals and only ours takes them.
  TTerminationSignals Signals;
  bool Help = false;
  std::optional<std::string> ScreenshotDir;
  TSettings Given;  // from the command line
  for (int I = 1; I < argc; ++I) {
    const std::string_view Arg = argv[I];
    // The options that take a value, and what it is called in a message.
    const auto Value = [&](const char* What) -> const char* {
      if (I + 1 < argc) return argv[++I];
      std::fprintf(stderr, "pellox: %s needs %s\n", argv[I], What);
      std::exit(2);
    };
    if (Arg == "--help" || Arg == "-h") {
      Help = true;
    } else if (Arg == "--version") {
      std::printf("pellox %s\n", PELLOX_VERSION);
      return 0;
    } else if (Arg == "--screenshot") {
      ScreenshotDir = Value("a directory");
    } else if (Arg == "--clips") {
      Given.Clips = Value("a file");
    } else if (Arg == "--hotkey" || Arg == "--paste-keys") {
      (Arg == "--hotkey" ? Given.HotKey : Given.PasteKeys) = Value("a key, as Super+V");
    } else if (Arg == "--sync") {
      Given.Sync = true;
    } else if (Arg == "--paste") {
      Given.Paste = true;
    } else if (Arg == "--scale") {
      const int Scale = I + 1 < argc ? ParseScale(argv[++I]) : 0;
      if (Scale == 0) {
        std::fprintf(stderr, "pellox: --scale needs a whole number from 1 to %d\n", MaxScale);
        return 2;
      }
      Given.Scale = Scale;
    } else {
      std::fprintf(stderr, "pellox: unknown option '%s'\nTry 'pellox --help'.\n", argv[I]);
      return 2;
    }
  }
  // Fontconfig reads its configuration on a thread of its own meanwhile: the
  // first frame waits for it, and the rest of the start (the class tables,
  // the settings, the clip file's lock, the display) takes less time. Not
  // for --help, which draws nothing.
  std::optional<TFontEngineStart> Fonts;
  if (!Help) Fonts.emplace();
  RegisterProgramClasses();
  // The configuration file first; a bad line is named and skipped.
  const TEnvironment Environment = ProcessEnvironment();
  const std::string Config = ConfigPath(Environment);
  std::vector<TConfigProblem> Problems;
  TSettings Settings = ReadConfig(Config, Environment, Problems);
  for (const TConfigProblem& P : Problems) {
    if (P.Line == 0)
      std::fprintf(stderr, "pellox: %s %s\n", Config.c_str(), P.Message.c_str());
    else
      std::fprintf(stderr, "pellox: %s:%d: %s; line skipped\n", Config.c_str(), P.Line, P.Message.c_str());
  }
  // Then the environment, then the command line.
  if (const char* Env = std::getenv("PELLOX_CLIPS"); Env && *Env) Settings.Clips.reset();  // ChooseClipPlace reads it
  if (const char* Env = std::getenv("PELLOX_SCALE"); Env && *Env && !Given.Scale) {
    if (const int N = ParseScale(Env))
      Settings.Scale = N;
    else
      std::fprintf(stderr, "pellox: PELLOX_SCALE is not a whole number from 1 to %d; ignored\n", MaxScale);
  }
  Settings.Override(Given);
  ProgramSettings().Sync = Settings.Sync.value_or(false);
  try {
    ProgramSettings().Place = ChooseClipPlace(Settings.Clips, Environment, ClipFile::ProgramDirectory());
  } catch (const std::exception& E) {
    std::fprintf(stderr, "pellox: %s\n", E.what());
    return 2;
  }
  if (Help) {
    PrintHelp(Config, ProgramSettings().Place.Path());
    return 0;
  }
  // Screenshots are the windows' own pixels unless a scale is asked for on
  // the command line.
  if (ScreenshotDir) return Screenshot(*ScreenshotDir, Given.Scale.value_or(1));

  // One program per clip file: a second start brings the first one's window
  // to the front and leaves the file to it. Held until the program ends,
  // after the clips are saved.
  TClipLock Lock(ProgramSettings().Place);
  if (Lock.State() == TClipLock::lsBusy) {
    if (!ActivateProcessWindow(Lock.Holder()))
      std::fprintf(stderr, "pellox: %s is in use by another Pellox\n", ProgramSettings().Place.Path().c_str());
    return 0;
  }
  ProgramSettings().Place.Exclusive = Lock.State() == TClipLock::lsHeld;
  // The conflict copies that synchronising tools leave beside the clip file
  // are merged in and, once saved in it, moved into the state directory.
  ProgramSettings().Saved = [&Lock] {
    if (Lock.Kind() == TClipLock::lkClipFile) Lock.Follow(ProgramSettings().Place.Path());
  };
  ProgramSettings().ConflictCopies.Find = [](const std::string& ClipPath) {
    const std::size_t Slash = ClipPath.rfind('/');
    return ConflictCopies::Find(ClipPath.substr(0, Slash + 1), ClipPath.substr(Slash + 1));
  };
  ProgramSettings().ConflictCopies.MoveAway = [](const std::string& Copy, const std::string& StateDirectory) {
    return !StateDirectory.empty() &&
           !ConflictCopies::MoveIntoState(Copy, StateDirectory, ProgramSettings().Place.Path()).MovedTo.empty();
  };
  if (!Lock.Reason().empty()) std::fprintf(stderr, "pellox: %s\n", Lock.Reason().c_str());

  try {
    if (!DisplayAvailable()) throw Exception("no X display (DISPLAY is not set)");
    // Without a scale given, the desktop's.
    InstallBackend(std::make_unique<TX11Backend>(Settings.Scale.value_or(0)));
  } catch (const std::exception& E) {
    std::fprintf(stderr, "pellox: %s\n(without a display, 'pellox --screenshot DIR' renders the windows)\n", E.what());
    return 1;
  }
  InitializeProgram(true);
  // A termination signal closes the program as its close button does: the
  // event loop takes a Quit event, closes the main window and writes the clips.
  Signals.Start([](int) {
    if (TBackend* B = Backend()) B->PostQuit();
  });
  CreateProgramForms();
  // The hotkey, when asked for; a key another program holds is said once,
  // and the program goes on without it.
  if (Settings.HotKey) {
    std::string Error;
    if (Backend()->RegisterHotKey(*Settings.HotKey, Error)) {
      if (Settings.Paste.value_or(false)) Form1->SetPasteKeys(Settings.PasteKeys.value_or("Ctrl+V"));
    } else {
      std::fprintf(stderr, "pellox: the hotkey %s cannot be used: %s; going on without it\n", Settings.HotKey->c_str(),
                   Error.c_str());
    }
  }
  if (std::getenv("PELLOX_FIRST_FRAME")) ReportFirstFrame();
  Application->Run();
  ProgramSettings().Saved = nullptr;  // the lock it names ends with this routine
  return 0;
}
