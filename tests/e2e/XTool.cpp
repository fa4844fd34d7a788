// What another X client does to the program's windows, for the end-to-end
// tests:
//   x_tool destroy WINDOW        destroys the window (of another client)
//   x_tool bindkey KEYSYM        binds KEYSYM (a name: Multi_key) to a key
//                                that has no symbol, and prints its keycode
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Errors = 0;
int CountError(Display*, XErrorEvent*) {
  ++Errors;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x_tool destroy WINDOW | bindkey KEYSYM\n");
    return 2;
  }
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "x_tool: no display\n");
    return 1;
  }
  XSetErrorHandler(CountError);
  int Result = 0;
  if (std::strcmp(argv[1], "destroy") == 0) {
    XDestroyWindow(D, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    XSync(D, False);
    Result = Errors ? 1 : 0;
  } else if (std::strcmp(argv[1], "bindkey") == 0) {
    const KeySym Sym = XStringToKeysym(argv[2]);
    int Min = 0, Max = 0;
    XDisplayKeycodes(D, &Min, &Max);
    int PerCode = 0;
    KeySym* Map = XGetKeyboardMapping(D, static_cast<KeyCode>(Min), Max - Min + 1, &PerCode);
    int Free = 0;
    for (int Code = Max; Code >= Min && !Free; --Code) {
      bool Empty = true;
      for (int I = 0; I < PerCode; ++I) Empty = Empty && Map[(Code - Min) * PerCode + I] == NoSymbol;
      if (Empty) Free = Code;
    }
    XFree(Map);
    if (Sym == NoSymbol || !Free) {
      std::fprintf(stderr, "x_tool: cannot bind %s\n", argv[2]);
      Result = 1;
    } else {
      KeySym Syms[2] = {Sym, Sym};
      XChangeKeyboardMapping(D, Free, 2, Syms, 1);
      XSync(D, False);
      std::printf("%d\n", Free);
    }
  } else {
    Result = 2;
  }
  XCloseDisplay(D);
  return Result;
}
