// An X client standing for "another program" in the hotkey test: a window
// that takes the keyboard focus and writes each key pressed in it on its
// standard output, as "<key name> <modifier state>". With --hold KEY it
// first grabs KEY (an X key name) with the Super modifier on the root
// window, as a program that holds a hotkey does, and writes "held".
//
//   key_recorder [--hold KEY]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "key_recorder: no display\n");
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
    const KeyCode Code = XKeysymToKeycode(D, XStringToKeysym(argv[2]));
    XGrabKey(D, Code, Mod4Mask, DefaultRootWindow(D), False, GrabModeAsync, GrabModeAsync);
    XSync(D, False);
    std::printf("held\n");
    std::fflush(stdout);
  }
  const Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 10, 10, 200, 100, 0, 0, 0xFFFFFF);
  XStoreName(D, W, "key recorder");
  XSelectInput(D, W, KeyPressMask | ExposureMask | StructureNotifyMask);
  XMapWindow(D, W);
  for (;;) {
    XEvent E;
    XNextEvent(D, &E);
    if (E.type == MapNotify) {
      XSetInputFocus(D, W, RevertToParent, CurrentTime);
      XSync(D, False);
      std::printf("ready\n");
      std::fflush(stdout);
    } else if (E.type == KeyPress) {
      const KeySym Sym = XLookupKeysym(&E.xkey, 0);
      const char* Name = XKeysymToString(Sym);
      std::printf("%s %u\n", Name ? Name : "?", E.xkey.state);
      std::fflush(stdout);
    }
  }
}
