// The entry routine of Pellox.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/ClipFile.h"
#include "app/ClipLock.h"
#include "app/ClipPaths.h"
#include "app/Program.h"
#include "app/TerminationSignals.h"
#include "app/Unit1.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/backend/Scale.h"
#include "vcl/backend/SdlBackend.h"
#include "vcl/forms/Forms.h"

#ifndef PELLOX_VERSION
#define PELLOX_VERSION "0.0.0"
#endif

namespace {

void PrintHelp(const std::string& ClipFile) {
  std::printf(
      "Usage: pellox [OPTION]...\n"
      "Keeps a list of one-line text clips and puts any of them on the clipboard.\n"
      "\n"
      "  --clips FILE      keep the clips in FILE\n"
      "  --sync            save every change to the clip file within about a second\n"
      "                    (for a clip file in a synchronised folder)\n"
      "  --scale N         magnify every window N times (1 to 8; default: PELLOX_SCALE,\n"
      "                    else the desktop's GDK_SCALE or Xft.dpi, else 1)\n"
      "  --screenshot DIR  render every window into DIR as 24-bit BMP files and exit\n"
      "                    (magnified only with --scale)\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n"
      "\n"
      "The clips are kept in the file named by --clips, else by the environment\n"
      "variable PELLOX_CLIPS, else in Varnoth.Man beside the program when its\n"
      "directory is writable, else in $XDG_DATA_HOME/pellox/Varnoth.Man.\n"
      "Clip file in use: %s\n",
      ClipFile.c_str());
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
  std::setlocale(LC_COLLATE, "");  // the user's language orders a sorted list
  // Before any thread starts (the display's libraries start some), so that
  // every thread blocks the termination signals and only ours takes them.
  TTerminationSignals Signals;
  RegisterProgramClasses();
  bool Help = false;
  int Scale = 0;  // 0: not given
  std::optional<std::string> ScreenshotDir, ClipsOption;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--help") == 0 || std::strcmp(argv[I], "-h") == 0) {
      Help = true;
    } else if (std::strcmp(argv[I], "--version") == 0) {
      std::printf("pellox %s\n", PELLOX_VERSION);
      return 0;
    } else if (std::strcmp(argv[I], "--screenshot") == 0 || std::strcmp(argv[I], "--clips") == 0) {
      const bool Screenshot = argv[I][2] == 's';
      if (I + 1 >= argc) {
        std::fprintf(stderr, "pellox: %s needs a %s\n", argv[I], Screenshot ? "directory" : "file");
        return 2;
      }
      (Screenshot ? ScreenshotDir : ClipsOption) = argv[++I];
    } else if (std::strcmp(argv[I], "--sync") == 0) {
      ProgramSettings().Sync = true;
    } else if (std::strcmp(argv[I], "--scale") == 0) {
      Scale = I + 1 < argc ? ParseScale(argv[++I]) : 0;
      if (Scale == 0) {
        std::fprintf(stderr, "pellox: --scale needs a whole number from 1 to %d\n", MaxScale);
        return 2;
      }
    } else {
      std::fprintf(stderr, "pellox: unknown option '%s'\nTry 'pellox --help'.\n", argv[I]);
      return 2;
    }
  }
  try {
    ProgramSettings().Place = ChooseClipPlace(ClipsOption, ProcessEnvironment(), ClipFile::ProgramDirectory());
  } catch (const std::exception& E) {
    std::fprintf(stderr, "pellox: %s\n", E.what());
    return 2;
  }
  if (Help) {
    PrintHelp(ProgramSettings().Place.Path());
    return 0;
  }
  // Screenshots are the windows' own pixels unless a scale is asked for.
  if (ScreenshotDir) return Screenshot(*ScreenshotDir, Scale ? Scale : 1);

  // One program per clip file: a second start brings the first one's window
  // to the front and leaves the file to it. Held until the program ends,
  // after the clips are saved.
  const TClipLock Lock(ProgramSettings().Place);
  if (Lock.State() == TClipLock::lsBusy) {
    if (!ActivateProcessWindow(Lock.Holder()))
      std::fprintf(stderr, "pellox: %s is in use by another Pellox\n", ProgramSettings().Place.Path().c_str());
    return 0;
  }
  ProgramSettings().Place.Exclusive = Lock.State() == TClipLock::lsHeld;

  if (Scale == 0)
    if (const char* Env = std::getenv("PELLOX_SCALE"); Env && *Env) {
      Scale = ParseScale(Env);
      if (Scale == 0)
        std::fprintf(stderr, "pellox: PELLOX_SCALE is not a whole number from 1 to %d; ignored\n", MaxScale);
    }

  // Fontconfig reads its configuration while SDL connects to the display.
  const TFontEngineStart Fonts;
  try {
    if (!DisplayAvailable()) throw Exception("no X display (DISPLAY is not set)");
    // Without a scale given, the desktop's.
    InstallBackend(std::make_unique<TSdlBackend>(Scale));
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
  if (std::getenv("PELLOX_FIRST_FRAME")) ReportFirstFrame();
  Application->Run();
  return 0;
}
