// A misbehaving reader of the clipboard for the end-to-end tests:
//   clip_requestor vanish TARGET   asks for the clipboard as TARGET and closes
//                                  its connection at once (its window goes
//                                  before the owner can answer)
//   clip_requestor abandon COUNT   starts COUNT transfers in steps (INCR) of
//                                  the clipboard's text, each from a window of
//                                  its own, takes the first step of each and
//                                  asks for no more; prints "abandoned COUNT",
//                                  then keeps its windows until SIGTERM
//   clip_requestor multiple        asks for UTF8_STRING, STRING, TARGETS, a
//                                  target nobody has, MULTIPLE again and
//                                  TIMESTAMP at once (MULTIPLE); prints each
//                                  pair's target and whether it was converted
//                                  ("TARGET yes|no"), then the UTF8_STRING
//                                  text and the TIMESTAMP on lines of their own
//   clip_requestor as WINDOW TARGET  asks for the clipboard as TARGET with the
//                                  window WINDOW (an id, or "owner" for the
//                                  clipboard owner's) named as requestor
//   clip_requestor owner           prints the clipboard owner's window id
//   clip_requestor mask WINDOW     prints the event masks that all clients
//                                  have selected on WINDOW (an id or "owner"),
//                                  in hexadecimal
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
#include <string>
#include <vector>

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

// Reads W's property P whole, deleting it; empty when it is not there.
std::string TakeProperty(Display* D, Window W, Atom P, Atom& Type) {
  int Format;
  unsigned long Items, After;
  unsigned char* Data = nullptr;
  std::string Bytes;
  Type = None;
  if (XGetWindowProperty(D, W, P, 0, 1 << 24, True, AnyPropertyType, &Type, &Format, &Items, &After, &Data) ==
          Success &&
      Data) {
    Bytes.assign(reinterpret_cast<const char*>(Data), Items * (Format == 32 ? sizeof(long) : Format / 8u));
  }
  if (Data) XFree(Data);
  return Bytes;
}

int Multiple(Display* D) {
  const Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  const char* Names[] = {"UTF8_STRING", "STRING", "TARGETS", "CLIP_REQUESTOR_NO_SUCH_TARGET", "MULTIPLE", "TIMESTAMP"};
  const std::size_t N = sizeof Names / sizeof Names[0];
  std::vector<Atom> Pairs;
  for (std::size_t I = 0; I < N; ++I) {
    Pairs.push_back(XInternAtom(D, Names[I], False));
    Pairs.push_back(XInternAtom(D, ("CLIP_REQUESTOR_PART_" + std::to_string(I)).c_str(), False));
  }
  const Atom List = XInternAtom(D, "CLIP_REQUESTOR_DATA", False);
  XChangeProperty(D, W, List, XInternAtom(D, "ATOM_PAIR", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Pairs.data()), static_cast<int>(Pairs.size()));
  XConvertSelection(D, XInternAtom(D, "CLIPBOARD", False), XInternAtom(D, "MULTIPLE", False), List, W, CurrentTime);
  XFlush(D);
  XEvent E;
  if (!WaitFor(D, E, [&](const XEvent& Ev) { return Ev.type == SelectionNotify && Ev.xselection.requestor == W; }) ||
      E.xselection.property != List) {
    std::fprintf(stderr, "clip_requestor: MULTIPLE refused or not answered\n");
    return 1;
  }
  Atom Type;
  const std::string Back = TakeProperty(D, W, List, Type);
  if (Back.size() != Pairs.size() * sizeof(long)) {
    std::fprintf(stderr, "clip_requestor: the pairs came back with %zu bytes\n", Back.size());
    return 1;
  }
  std::vector<unsigned long> Answered(Pairs.size());
  std::memcpy(Answered.data(), Back.data(), Back.size());
  std::string Text, Stamp;
  for (std::size_t I = 0; I < N; ++I) {
    const bool Converted = Answered[2 * I + 1] != None;
    std::printf("%s %s\n", Names[I], Converted ? "yes" : "no");
    if (!Converted) continue;
    const std::string Value = TakeProperty(D, W, Pairs[2 * I + 1], Type);
    if (I == 0) Text = Value;
    if (I == 5 && Value.size() == sizeof(long)) {
      long T;
      std::memcpy(&T, Value.data(), sizeof T);
      Stamp = std::to_string(T);
    }
  }
  std::printf("%s\n%s\n", Text.c_str(), Stamp.c_str());
  return 0;
}

Window NamedWindow(Display* D, const char* Name) {
  if (std::strcmp(Name, "owner") == 0) return XGetSelectionOwner(D, XInternAtom(D, "CLIPBOARD", False));
  return static_cast<Window>(std::strtoul(Name, nullptr, 0));
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, OnSignal);
  const std::string Mode = argc > 1 ? argv[1] : "";
  const bool Usage = (Mode == "vanish" && argc == 3) || (Mode == "abandon" && argc == 3) ||
                     (Mode == "multiple" && argc == 2) || (Mode == "as" && argc == 4) ||
                     (Mode == "mask" && argc == 3) || (Mode == "owner" && argc == 2);
  if (!Usage) {
    std::fprintf(
        stderr,
        "usage: clip_requestor vanish TARGET | abandon COUNT | multiple | as WINDOW TARGET | mask WINDOW | owner\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "clip_requestor: no display\n");
    return 1;
  }
  int Result = 0;
  if (Mode == "multiple") {
    Result = Multiple(D);
  } else if (Mode == "as") {
    XConvertSelection(D, XInternAtom(D, "CLIPBOARD", False), XInternAtom(D, argv[3], False),
                      XInternAtom(D, "CLIP_REQUESTOR_DATA", False), NamedWindow(D, argv[2]), CurrentTime);
    XSync(D, False);
  } else if (Mode == "owner") {
    std::printf("0x%lx\n", NamedWindow(D, "owner"));
  } else if (Mode == "mask") {
    XWindowAttributes A{};
    if (XGetWindowAttributes(D, NamedWindow(D, argv[2]), &A))
      std::printf("0x%lx\n", A.all_event_masks);
    else
      Result = 1;
  } else if (Mode == "vanish") {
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
