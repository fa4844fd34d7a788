#include "vcl/backend/x11/X11HotKey.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstring>

namespace {

std::string Lower(std::string_view S) {
  std::string Out(S);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// The key's symbol from its name as written: the X name itself ("F12",
// "Insert", "space"), or the same in another case ("insert", "SPACE").
KeySym KeySymOf(std::string_view Name) {
  std::string N(Name);
  if (N.size() == 1) N = Lower(N);  // a letter's key: "V" and "v" are one key
  if (const KeySym S = XStringToKeysym(N.c_str()); S != NoSymbol) return S;
  const std::string L = Lower(N);
  if (const KeySym S = XStringToKeysym(L.c_str()); S != NoSymbol) return S;
  std::string Capital = L;
  if (!Capital.empty()) Capital[0] = static_cast<char>(Capital[0] - 'a' + 'A');
  if (!L.empty() && L[0] >= 'a' && L[0] <= 'z')
    if (const KeySym S = XStringToKeysym(Capital.c_str()); S != NoSymbol) return S;
  return NoSymbol;
}

// The modifier bits that the keys of Sym are mapped to (Num Lock's, say).
unsigned ModifierOf(Display* D, KeySym Sym) {
  const KeyCode Code = XKeysymToKeycode(D, Sym);
  if (Code == 0) return 0;
  XModifierKeymap* Map = XGetModifierMapping(D);
  if (!Map) return 0;
  unsigned Mask = 0;
  for (int Mod = 0; Mod < 8; ++Mod)
    for (int K = 0; K < Map->max_keypermod; ++K)
      if (Map->modifiermap[Mod * Map->max_keypermod + K] == Code) Mask |= 1u << Mod;
  XFreeModifiermap(Map);
  return Mask;
}

// XTEST's client library is loaded at the first paste-back, not at start:
// most runs never send a key. Null when it cannot be loaded; keys are not
// sent then, as on a display without the extension.
struct TXTest {
  decltype(&::XTestQueryExtension) QueryExtension = nullptr;
  decltype(&::XTestFakeKeyEvent) FakeKeyEvent = nullptr;
};

const TXTest* XTest() {
  static const TXTest* const Loaded = []() -> const TXTest* {
    void* Library = dlopen(PELLOX_XTST_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (Library == nullptr) return nullptr;
    static TXTest Functions;
    Functions.QueryExtension =
        reinterpret_cast<decltype(&::XTestQueryExtension)>(dlsym(Library, "XTestQueryExtension"));
    Functions.FakeKeyEvent = reinterpret_cast<decltype(&::XTestFakeKeyEvent)>(dlsym(Library, "XTestFakeKeyEvent"));
    if (Functions.QueryExtension == nullptr || Functions.FakeKeyEvent == nullptr) {
      dlclose(Library);
      return nullptr;
    }
    return &Functions;
  }();
  return Loaded;
}

bool ServerHasXTest(Display* D) {
  int Event = 0, Error = 0, Major = 0, Minor = 0;
  const TXTest* X = XTest();
  return X != nullptr && X->QueryExtension(D, &Event, &Error, &Major, &Minor);
}

}  // namespace

std::optional<TKeyCombination> ParseKeyCombination(std::string_view Text, std::string& Error) {
  TKeyCombination Result;
  std::vector<std::string_view> Parts;
  for (std::size_t Start = 0;;) {
    const std::size_t Plus = Text.find('+', Start);
    Parts.push_back(Trim(Text.substr(Start, Plus == std::string_view::npos ? std::string_view::npos : Plus - Start)));
    if (Plus == std::string_view::npos) break;
    Start = Plus + 1;
  }
  for (std::size_t I = 0; I + 1 < Parts.size(); ++I) {
    const std::string M = Lower(Parts[I]);
    if (M == "ctrl" || M == "control")
      Result.Modifiers |= ControlMask;
    else if (M == "alt")
      Result.Modifiers |= Mod1Mask;
    else if (M == "shift")
      Result.Modifiers |= ShiftMask;
    else if (M == "super" || M == "win" || M == "mod4")
      Result.Modifiers |= Mod4Mask;
    else {
      Error = "'" + std::string(Parts[I]) + "' is not a modifier (Ctrl, Alt, Shift, Super)";
      return std::nullopt;
    }
  }
  const std::string_view Key = Parts.back();
  if (Key.empty()) {
    Error = "'" + std::string(Text) + "' names no key";
    return std::nullopt;
  }
  Result.KeySym = KeySymOf(Key);
  if (Result.KeySym == NoSymbol) {
    Error = "'" + std::string(Key) + "' is not a key name";
    return std::nullopt;
  }
  return Result;
}

TX11HotKey::TX11HotKey(Display* D, const TKeyCombination& Key) : FDisplay(D), FModifiers(Key.Modifiers) {
  FKeyCode = XKeysymToKeycode(D, Key.KeySym);
}

TX11HotKey::TResult TX11HotKey::Grab() {
  if (FKeyCode == 0) return FResult = hkNoKey;
  Display* D = FDisplay;
  FLocks = (LockMask | ModifierOf(D, XK_Num_Lock) | ModifierOf(D, XK_Scroll_Lock)) & ~FModifiers;
  FRefused = false;
  const Window Root = DefaultRootWindow(D);
  // Every subset of the lock bits.
  for (unsigned Sub = FLocks;; Sub = (Sub - 1) & FLocks) {
    XGrabKey(D, static_cast<int>(FKeyCode), FModifiers | Sub, Root, False, GrabModeAsync, GrabModeAsync);
    FGrabbed.push_back(FModifiers | Sub);
    if (Sub == 0) break;
  }
  // A refusal arrives as an error once the server has answered.
  XSync(D, False);
  if (FRefused) {
    // Another client holds the key (in some of the combinations at least):
    // none of ours stays.
    for (const unsigned M : FGrabbed) XUngrabKey(D, static_cast<int>(FKeyCode), M, Root);
    XSync(D, False);
    FGrabbed.clear();
    return FResult = hkTaken;
  }
  return FResult = hkGrabbed;
}

void TX11HotKey::NoteError(int Code, int Request) {
  if (Code == BadAccess && Request == X_GrabKey) FRefused = true;
}

TX11HotKey::~TX11HotKey() {
  if (FGrabbed.empty()) return;
  const Window Root = DefaultRootWindow(FDisplay);
  for (const unsigned M : FGrabbed) XUngrabKey(FDisplay, static_cast<int>(FKeyCode), M, Root);
  XFlush(FDisplay);
}

bool TX11HotKey::IsPress(const void* Raw) const {
  const XEvent& E = *static_cast<const XEvent*>(Raw);
  if (FResult != hkGrabbed || E.type != KeyPress) return false;
  const unsigned Held = E.xkey.state & ~FLocks & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
  return E.xkey.keycode == FKeyCode && Held == FModifiers;
}

unsigned long FocusedWindow(Display* D) {
  Window Focus = None;
  int RevertTo = 0;
  XGetInputFocus(D, &Focus, &RevertTo);
  return Focus == PointerRoot ? None : Focus;
}

bool SendKeysTo(Display* D, unsigned long Target, const TKeyCombination& Keys) {
  if (!ServerHasXTest(D)) return false;
  const KeyCode Code = XKeysymToKeycode(D, Keys.KeySym);
  if (Code == 0) return false;
  if (Target != None) {
    // The window manager activates the window's frame; the focus is set
    // directly too, for a desktop without one.
    Window Root = None, Parent = None, *Children = nullptr;
    unsigned Count = 0;
    Window TopLevel = Target;
    // The top-level window: the child of the root that holds Target.
    for (Window W = Target; XQueryTree(D, W, &Root, &Parent, &Children, &Count); W = Parent) {
      if (Children) XFree(Children);
      if (Parent == Root || Parent == None) {
        TopLevel = W;
        break;
      }
    }
    XEvent Activate{};
    Activate.xclient.type = ClientMessage;
    Activate.xclient.window = TopLevel;
    Activate.xclient.message_type = XInternAtom(D, "_NET_ACTIVE_WINDOW", False);
    Activate.xclient.format = 32;
    Activate.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    Activate.xclient.data.l[1] = CurrentTime;
    XSendEvent(D, DefaultRootWindow(D), False, SubstructureRedirectMask | SubstructureNotifyMask, &Activate);
    XSetInputFocus(D, Target, RevertToParent, CurrentTime);
    XSync(D, False);
  }
  // The modifiers still held by the user are let go first, so that only
  // the keys asked for are seen.
  char Down[32] = {};
  XQueryKeymap(D, Down);
  XModifierKeymap* Map = XGetModifierMapping(D);
  if (Map) {
    for (int I = 0; I < 8 * Map->max_keypermod; ++I) {
      const KeyCode K = Map->modifiermap[I];
      if (K && (Down[K / 8] & (1 << (K % 8)))) XTest()->FakeKeyEvent(D, K, False, CurrentTime);
    }
  }
  // The combination's modifiers pressed, the key, and all released.
  std::vector<KeyCode> Held;
  for (const auto& [Mask, Sym] : {std::pair<unsigned, KeySym>{ControlMask, XK_Control_L},
                                  {ShiftMask, XK_Shift_L},
                                  {Mod1Mask, XK_Alt_L},
                                  {Mod4Mask, XK_Super_L}})
    if (Keys.Modifiers & Mask)
      if (const KeyCode M = XKeysymToKeycode(D, Sym)) Held.push_back(M);
  for (const KeyCode M : Held) XTest()->FakeKeyEvent(D, M, True, CurrentTime);
  XTest()->FakeKeyEvent(D, Code, True, CurrentTime);
  XTest()->FakeKeyEvent(D, Code, False, CurrentTime);
  for (auto M = Held.rbegin(); M != Held.rend(); ++M) XTest()->FakeKeyEvent(D, *M, False, CurrentTime);
  if (Map) XFreeModifiermap(Map);
  XSync(D, False);
  return true;
}
