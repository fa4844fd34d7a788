// A misbehaving reader of the clipboard for the end-to-end tests:
//   clip_requestor vanish TARGET   asks for the clipboard as TARGET and closes
//                                  its connection at once (its window goes
//                                  before the owner can answer)
//   clip_requestor abandon COUNT   starts COUNT transfers in steps (INCR) of
//                                  the clipboard's text, each from a window of
//                                  its own, takes the first step of each and
//                                  asks for no more; prints "abandoned COUNT",
//                                  then keeps its windows until SIGTERM
// Exits 1 when the owner does not answer as expected (for abandon: with a
// text too small to go in steps).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

volatile std::sig_atomic_t Stop = 0;
void OnSignal(int) { Stop = 1; }

// Waits up to 5 s for an event that Match accepts.
bool WaitFor(Display* D, XEvent& E, const std::function<bool(const XEvent&)>& Match) {
  for (int Waited = 0; Waited < 5000;) {
    while (XPending(D)) {
      XNextEvent(D, &E);
      if (Match(E)) return true;
    }
    pollfd P{ConnectionNumber(D), POLLIN, 0};
    poll(&P, 1, 50);
    Waited += 50;
  }
  return false;
}

int Abandon(Display* D, int Count) {
  const Atom Clipboard = XInternAtom(D, "CLIPBOARD", False);
  const Atom Utf8 = XInternAtom(D, "UTF8_STRING", False);
  const Atom Incr = XInternAtom(D, "INCR", False);
  const Atom Prop = XInternAtom(D, "CLIP_REQUESTOR_DATA", False);
  for (int I = 0; I < Count; ++I) {
    const Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(D, W, PropertyChangeMask);
    XConvertSelection(D, Clipboard, Utf8, Prop, W, CurrentTime);
    XFlush(D);
    XEvent E;
    if (!WaitFor(D, E, [&](const XEvent& Ev) { return Ev.type == SelectionNotify && Ev.xselection.requestor == W; }) ||
        E.xselection.property == None) {
      std::fprintf(stderr, "clip_requestor: transfer %d refused or not answered\n", I);
      return 1;
    }
    Atom Type;
    int Format;
    unsigned long Items, After;
    unsigned char* Data = nullptr;
    XGetWindowProperty(D, W, Prop, 0, 1, False, AnyPropertyType, &Type, &Format, &Items, &After, &Data);
    if (Data) XFree(Data);
    if (Type != Incr) {
      std::fprintf(stderr, "clip_requestor: the text does not come in steps\n");
      return 1;
    }
    // Deleting the INCR property asks for the first step; it comes as a new
    // value, which is left where it is.
    XDeleteProperty(D, W, Prop);
    XFlush(D);
    if (!WaitFor(D, E, [&](const XEvent& Ev) {
          return Ev.type == PropertyNotify && Ev.xproperty.window == W && Ev.xproperty.atom == Prop &&
                 Ev.xproperty.state == PropertyNewValue;
        })) {
      std::fprintf(stderr, "clip_requestor: no first step for transfer %d\n", I);
      return 1;
    }
  }
  std::printf("abandoned %d\n", Count);
  std::fflush(stdout);
  while (!Stop) {
    pollfd P{ConnectionNumber(D), POLLIN, 0};
    poll(&P, 1, 200);
    while (XPending(D)) {
      XEvent E;
      XNextEvent(D, &E);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, OnSignal);
  if (argc != 3 || (std::strcmp(argv[1], "vanish") != 0 && std::strcmp(argv[1], "abandon") != 0)) {
    std::fprintf(stderr, "usage: clip_requestor vanish TARGET | abandon COUNT\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "clip_requestor: no display\n");
    return 1;
  }
  int Result = 0;
  if (std::strcmp(argv[1], "vanish") == 0) {
    const Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(D, XInternAtom(D, "CLIPBOARD", False), XInternAtom(D, argv[2], False),
                      XInternAtom(D, "CLIP_REQUESTOR_DATA", False), W, CurrentTime);
    XSync(D, False);
  } else {
    Result = Abandon(D, std::atoi(argv[2]));
  }
  XCloseDisplay(D);
  return Result;
}
