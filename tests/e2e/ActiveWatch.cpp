// Watches the root window for requests to activate a window, as a window
// manager receives them: prints the window of every _NET_ACTIVE_WINDOW
// client message, in decimal, one per line. Prints "ready" once it watches
// and runs until SIGTERM.
#include <X11/Xlib.h>
#include <poll.h>

#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t Stop = 0;
void OnSignal(int) { Stop = 1; }
}  // namespace

int main() {
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  std::signal(SIGTERM, OnSignal);
  const Atom Active = XInternAtom(D, "_NET_ACTIVE_WINDOW", False);
  // Requests sent to the root window reach every client that watches its
  // substructure (a window manager redirects it; this one only listens).
  XSelectInput(D, DefaultRootWindow(D), SubstructureNotifyMask);
  XSync(D, False);
  std::printf("ready\n");
  std::fflush(stdout);
  while (!Stop) {
    while (XPending(D)) {
      XEvent E;
      XNextEvent(D, &E);
      if (E.type == ClientMessage && E.xclient.message_type == Active) {
        std::printf("%lu\n", E.xclient.window);
        std::fflush(stdout);
      }
    }
    pollfd P{ConnectionNumber(D), POLLIN, 0};
    poll(&P, 1, 200);
  }
  XCloseDisplay(D);
  return 0;
}
