// A small program for the end-to-end tests of the X11 backend:
//   backend_probe window TITLE   opens a window titled TITLE until told to quit
//   backend_probe keys           opens a window titled PelloxProbeKeys and
//                                prints the virtual key code of every key
//                                pressed in it, one a line, until told to quit
//   backend_probe copy TEXT      puts TEXT (or the contents of file F for @F) on
//                                the clipboard, serves it until told to quit,
//                                then hands it to the clipboard manager
//   backend_probe paste          prints the clipboard's text
//   backend_probe depth          prints the screen's bits per pixel
// "Told to quit" is SIGTERM (a quit event) or 30 s passing.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "vcl/backend/x11/X11Backend.h"

namespace {

// A termination signal asks the backend to quit (PostQuit is safe there).
TBackend* GProbe = nullptr;
void QuitOnSignal(int) {
  if (GProbe) GProbe->PostQuit();
}

void ServeUntilQuit(TX11Backend& B, bool PrintKeys = false) {
  const std::uint64_t End = B.Now() + 30000;
  while (B.Now() < End) {
    const std::optional<TBackendEvent> E = B.WaitEvent(static_cast<int>(End - B.Now()));
    if (E && E->Kind == TBackendEventKind::Quit) return;
    if (E && E->Kind == TBackendEventKind::KeyDown && PrintKeys) {
      std::printf("%u\n", static_cast<unsigned>(E->Key));
      std::fflush(stdout);
    }
  }
}

TWindowId OpenWindow(TX11Backend& B, const char* Title) {
  TWindowParams P;
  P.Bounds = Bounds(100, 100, 274, 235);
  P.Flags = TWindowFlags{wfBorderless, wfStayOnTop};
  P.Title = Title;
  const TWindowId W = B.CreateWindow(P);
  TBitmap Frame(274, 235);
  B.ShowWindow(W);
  B.Present(W, Frame, Rect(0, 0, 274, 235));
  return W;
}

std::string Argument(const char* A) {
  if (A[0] != '@') return A;
  std::ifstream In(A + 1, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: backend_probe window TITLE | keys | copy TEXT | paste | depth\n");
    return 2;
  }
  try {
    TX11Backend B;
    GProbe = &B;
    struct sigaction Action {};
    Action.sa_handler = QuitOnSignal;
    sigaction(SIGTERM, &Action, nullptr);
    const std::string Command = argv[1];
    if (Command == "window" && argc == 3) {
      OpenWindow(B, argv[2]);
      ServeUntilQuit(B);
      return 0;
    }
    if (Command == "keys" && argc == 2) {
      OpenWindow(B, "PelloxProbeKeys");
      ServeUntilQuit(B, true);
      return 0;
    }
    if (Command == "copy" && argc == 3) {
      B.SetClipboardText(Argument(argv[2]));
      std::printf("copied\n");
      std::fflush(stdout);
      ServeUntilQuit(B);
      B.Shutdown();
      return 0;
    }
    if (Command == "depth" && argc == 2) {
      std::printf("%d\n", B.ScreenBitsPerPixel());
      return 0;
    }
    if (Command == "paste" && argc == 2) {
      const std::string Text = B.ClipboardText();
      std::fwrite(Text.data(), 1, Text.size(), stdout);
      return 0;
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "backend_probe: %s\n", E.what());
    return 1;
  }
  std::fprintf(stderr, "backend_probe: bad arguments\n");
  return 2;
}
