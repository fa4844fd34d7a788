// A minimal clipboard manager for the end-to-end tests: it owns the
// CLIPBOARD_MANAGER selection; asked to SAVE_TARGETS, it fetches the
// clipboard's text as UTF8_STRING, takes the CLIPBOARD selection itself and
// answers the request; from then on it serves the text. It prints "ready"
// once it owns CLIPBOARD_MANAGER and runs until SIGTERM.
//   clip_manager silent   never answers a request to save
//   clip_manager dying    ends at once when asked to save, without answering
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Written by the signal handler and read by the main loop and by Fetch, so SIGTERM also cuts short
// a wait for the clipboard's owner.
volatile std::sig_atomic_t Stop = 0;
void OnSignal(int) { Stop = 1; }

struct TManager {
  Display* D;
  Window W;
  Atom Clipboard, Manager, SaveTargets, Targets, Utf8, Prop;
  std::string Text;
  // True from a successful save until a SelectionClear for the clipboard reaches main; Handle
  // serves Text only while it holds.
  bool Owns = false;
  enum { Saves, Silent, Dying } Mode = Saves;

  // The data must already be stored in Property on the requestor's window, because this event
  // tells it to read. None as Property means the request was refused. With NoEventMask the event
  // goes to the client that created that window.
  void Reply(const XSelectionRequestEvent& R, Atom Property) {
    XSelectionEvent N{};
    N.type = SelectionNotify;
    N.display = D;
    N.requestor = R.requestor;
    N.selection = R.selection;
    N.target = R.target;
    N.time = R.time;
    N.property = Property;
    XSendEvent(D, R.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&N));
    XFlush(D);
  }

  // Fetches the clipboard's text from its owner (small texts only).
  bool Fetch() {
    XConvertSelection(D, Clipboard, Utf8, Prop, W, CurrentTime);
    XFlush(D);
    // Waited counts rounds of poll, not real time: 2000 / 50 gives at most 40 rounds, and a round
    // that an event ends early still counts as 50 ms.
    for (int Waited = 0; Waited < 2000 && !Stop;) {
      while (XPending(D)) {
        XEvent E;
        XNextEvent(D, &E);
        if (E.type == SelectionNotify && E.xselection.selection == Clipboard) {
          if (E.xselection.property == None) return false;
          Atom Type;
          int Format;
          unsigned long Count, After;
          unsigned char* Data = nullptr;
          // The length is in 32-bit units, so 1 << 24 allows 64 MiB. True deletes the property
          // once it has been read to its end.
          XGetWindowProperty(D, W, Prop, 0, 1 << 24, True, AnyPropertyType, &Type, &Format, &Count, &After, &Data);
          Text.assign(reinterpret_cast<char*>(Data), Count);
          XFree(Data);
          return true;
        }
      }
      pollfd P{ConnectionNumber(D), POLLIN, 0};
      poll(&P, 1, 50);
      Waited += 50;
    }
    return false;
  }

  void Handle(const XSelectionRequestEvent& R) {
    // Older clients may leave the property as None; by convention the target's atom then names the
    // property.
    const Atom Property = R.property == None ? R.target : R.property;
    if (R.selection == Manager && R.target == SaveTargets && Mode == Silent) return;
    if (R.selection == Manager && R.target == SaveTargets && Mode == Dying) std::_Exit(0);
    if (R.selection == Manager && R.target == SaveTargets) {
      const bool Saved = Fetch();
      if (Saved) {
        // Ownership changes only after Fetch, which needs the previous owner to answer, and before
        // Reply, after which the requestor may exit.
        XSetSelectionOwner(D, Clipboard, W, CurrentTime);
        Owns = true;
      }
      Reply(R, Saved ? Property : None);
    } else if (R.selection == Manager && R.target == Targets) {
      // Xlib takes format 32 data as an array of longs, which Atom matches; the length 2 counts
      // atoms, not bytes.
      const Atom List[] = {Targets, SaveTargets};
      XChangeProperty(D, R.requestor, Property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(List), 2);
      Reply(R, Property);
    } else if (R.selection == Clipboard && Owns && R.target == Targets) {
      const Atom List[] = {Targets, Utf8};
      XChangeProperty(D, R.requestor, Property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(List), 2);
      Reply(R, Property);
    } else if (R.selection == Clipboard && Owns && (R.target == Utf8 || R.target == XA_STRING)) {
      XChangeProperty(D, R.requestor, Property, R.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Text.data()), static_cast<int>(Text.size()));
      Reply(R, Property);
    } else {
      Reply(R, None);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, OnSignal);
  TManager M{};
  if (argc == 2 && std::strcmp(argv[1], "silent") == 0) M.Mode = TManager::Silent;
  if (argc == 2 && std::strcmp(argv[1], "dying") == 0) M.Mode = TManager::Dying;
  M.D = XOpenDisplay(nullptr);
  if (!M.D) {
    std::fprintf(stderr, "clip_manager: no display\n");
    return 1;
  }
  // Never mapped: it serves only to own the selections and to receive the fetched property.
  M.W = XCreateSimpleWindow(M.D, DefaultRootWindow(M.D), 0, 0, 1, 1, 0, 0, 0);
  M.Clipboard = XInternAtom(M.D, "CLIPBOARD", False);
  M.Manager = XInternAtom(M.D, "CLIPBOARD_MANAGER", False);
  M.SaveTargets = XInternAtom(M.D, "SAVE_TARGETS", False);
  M.Targets = XInternAtom(M.D, "TARGETS", False);
  M.Utf8 = XInternAtom(M.D, "UTF8_STRING", False);
  M.Prop = XInternAtom(M.D, "CLIP_MANAGER_DATA", False);
  XSetSelectionOwner(M.D, M.Manager, M.W, CurrentTime);
  // XSetSelectionOwner reports no failure itself, so the owner is read back.
  if (XGetSelectionOwner(M.D, M.Manager) != M.W) {
    std::fprintf(stderr, "clip_manager: cannot own CLIPBOARD_MANAGER\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (!Stop) {
    // Xlib may already have queued events it read from the socket, which poll cannot see, so the
    // queue is emptied before sleeping.
    while (XPending(M.D)) {
      XEvent E;
      XNextEvent(M.D, &E);
      if (E.type == SelectionRequest) M.Handle(E.xselectionrequest);
      if (E.type == SelectionClear && E.xselectionclear.selection == M.Clipboard) M.Owns = false;
    }
    pollfd P{ConnectionNumber(M.D), POLLIN, 0};
    // The timeout bounds the delay to about 200 ms when SIGTERM lands between the test of Stop and
    // this call.
    poll(&P, 1, 200);
  }
  XCloseDisplay(M.D);
  return 0;
}
