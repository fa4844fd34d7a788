#include "vcl/backend/x11/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "vcl/backend/x11/SelectionTransfers.h"
#include "vcl/backend/x11/X11Errors.h"

namespace {

using TClock = std::chrono::steady_clock;

// UTF-8 to Latin-1 for clients that ask for STRING: characters beyond
// Latin-1 become '?', bytes that are not UTF-8 pass as they are.
std::string Utf8ToLatin1(const std::string& S) {
  std::string R;
  for (std::size_t I = 0; I < S.size();) {
    const unsigned char C = static_cast<unsigned char>(S[I]);
    if (C < 0x80) {
      R += static_cast<char>(C);
      ++I;
      continue;
    }
    int Len = (C & 0xE0) == 0xC0 ? 2 : (C & 0xF0) == 0xE0 ? 3 : (C & 0xF8) == 0xF0 ? 4 : 0;
    bool Valid = Len > 0 && I + static_cast<std::size_t>(Len) <= S.size();
    for (int K = 1; Valid && K < Len; ++K) Valid = (static_cast<unsigned char>(S[I + K]) & 0xC0) == 0x80;
    if (!Valid) {
      R += static_cast<char>(C);
      ++I;
      continue;
    }
    unsigned Code = C & (0x7F >> Len);
    for (int K = 1; K < Len; ++K) Code = (Code << 6) | (static_cast<unsigned char>(S[I + K]) & 0x3F);
    R += Code <= 0xFF ? static_cast<char>(Code) : '?';
    I += static_cast<std::size_t>(Len);
  }
  return R;
}

std::string Latin1ToUtf8(const std::string& S) {
  std::string R;
  for (char Ch : S) {
    const unsigned char C = static_cast<unsigned char>(Ch);
    if (C < 0x80) {
      R += Ch;
    } else {
      R += static_cast<char>(0xC0 | (C >> 6));
      R += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return R;
}

}  // namespace

struct TX11Clipboard::TImpl {
  using TData = TSelectionTransfers::TData;

  Display* D = nullptr;
  Window W = 0;
  Atom Clipboard = 0, Targets = 0, Utf8 = 0, Text = 0, Incr = 0, Timestamp = 0, Manager = 0, SaveTargets = 0, Prop = 0,
       Multiple = 0, AtomPair = 0;
  TData Data;   // the text we own, UTF-8
  TData Latin;  // its Latin-1 form, made when first asked for
  bool Own = false;
  Time OwnTime = CurrentTime;
  std::size_t MaxChunk = 65536;
  std::optional<TSelectionTransfers> Transfers;
  std::function<bool(unsigned long)> IsOwn;  // the backend's windows

  std::optional<TX11ErrorRoute> Route;
  std::vector<TX11Error> Errors;  // noted by the route, handled after the call that met them
  bool Lost = false;
  std::function<void(const std::string&)> OnLost;

  // During the hand-over: the clipboard manager's window, whether it went,
  // and when the last request or step came.
  Window Watched = None;
  bool WatchedGone = false;
  TClock::time_point LastActivity;

  ~TImpl() {
    if (!D) return;
    // Closing may meet the broken connection; nobody is to be told then.
    OnLost = nullptr;
    if (W && !Lost) XDestroyWindow(D, W);
    XCloseDisplay(D);
  }

  bool Live() const { return D && !Lost; }

  void ConnectionLost(const std::string& DisplayName) {
    if (Lost) return;
    Lost = true;
    Own = false;
    if (Transfers) Transfers->Clear();  // none yet while connecting
    if (OnLost) OnLost(DisplayName);
  }

  bool Ours(Window Requestor) const { return Requestor == W || (IsOwn && IsOwn(Requestor)); }

  // The events we want from Window: its property changes and its end while
  // a transfer to it runs, its end while it is the manager we wait for. A
  // window of ours is never a requestor, and keeps its own mask.
  void UpdateMask(Window Requestor) {
    if (Ours(Requestor)) return;
    long Mask = NoEventMask;
    if (Transfers->Involves(Requestor)) Mask |= PropertyChangeMask | StructureNotifyMask;
    if (Requestor == Watched) Mask |= StructureNotifyMask;
    XSelectInput(D, Requestor, Mask);
  }

  void WindowGone(Window Gone) {
    Transfers->EndWindow(Gone);
    if (Gone == Watched) WatchedGone = true;
  }

  // The errors that the last calls met: each ends the transfer whose
  // request failed; a window that no longer exists ends all of its own.
  void TakeErrors() {
    while (!Errors.empty()) {
      std::vector<TX11Error> Pending;
      Pending.swap(Errors);
      for (const TX11Error& E : Pending) {
        const Window Requestor = Transfers->EndRequest(E.Serial);
        if (E.Code == BadWindow)
          WindowGone(E.Resource);
        else if (Requestor && !Lost)
          UpdateMask(Requestor);
      }
    }
  }

  // Waits for an event that Match accepts, handling the others, until
  // Deadline; gives up early when the connection breaks or the watched
  // manager goes.
  bool WaitFor(const std::function<bool(const XEvent&)>& Match, TClock::time_point Deadline, XEvent& Out) {
    for (;;) {
      while (!Lost && XPending(D) > 0) {
        XNextEvent(D, &Out);
        if (Match(Out)) return true;
        Handle(Out);
      }
      if (Lost) return false;
      TakeErrors();
      if (WatchedGone) return false;
      const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
      if (Left <= 0) return false;
      pollfd P{ConnectionNumber(D), POLLIN, 0};
      poll(&P, 1, static_cast<int>(std::min<long long>(Left, INT_MAX)));
    }
  }

  // A server timestamp, from a property change of our own window.
  Time ServerTime() {
    XChangeProperty(D, W, Prop, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent E;
    const bool Got = WaitFor(
        [this](const XEvent& Ev) {
          return Ev.type == PropertyNotify && Ev.xproperty.window == W && Ev.xproperty.atom == Prop;
        },
        TClock::now() + std::chrono::milliseconds(500), E);
    return Got ? E.xproperty.time : CurrentTime;
  }

  void Handle(const XEvent& E) {
    TakeErrors();
    switch (E.type) {
      case SelectionRequest:
        LastActivity = TClock::now();
        Serve(E.xselectionrequest);
        break;
      case SelectionClear:
        if (E.xselectionclear.selection == Clipboard && E.xselectionclear.window == W) Own = false;
        break;
      case PropertyNotify:
        if (E.xproperty.state == PropertyDelete && E.xproperty.window != W) {
          LastActivity = TClock::now();
          Step(E.xproperty.window, E.xproperty.atom);
        }
        break;
      case DestroyNotify:
        WindowGone(E.xdestroywindow.window);
        break;
      default:
        break;
    }
  }

  void Serve(const XSelectionRequestEvent& R) {
    // Nobody of ours asks while we own the selection: a request naming a
    // window of ours is another program's doing, and is ignored.
    if (Ours(R.requestor)) return;
    XSelectionEvent N{};
    N.type = SelectionNotify;
    N.display = D;
    N.requestor = R.requestor;
    N.selection = R.selection;
    N.target = R.target;
    N.time = R.time;
    N.property = None;
    // Old clients leave the property out: the target names it then.
    const Atom Property = R.property == None ? R.target : R.property;
    const unsigned long First = NextRequest(D);
    std::vector<Atom> Stepped;  // the properties that receive the text in steps
    if (R.selection == Clipboard && Own) {
      if (R.target == Multiple) {
        // The pairs are in the property the requestor named: none, none.
        if (R.property != None && ServeMultiple(R.requestor, R.property, Stepped)) N.property = R.property;
      } else if (Convert(R.requestor, R.target, Property, Stepped)) {
        N.property = Property;
      }
    }
    XSendEvent(D, R.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&N));
    for (Atom P : Stepped) Transfers->SetRequests(R.requestor, P, First, NextRequest(D) - 1);
    XFlush(D);
  }

  // Writes the selection as Target into Requestor's Property; false when it
  // has no such form. A text too large for one request begins its steps
  // (Property is added to Stepped).
  bool Convert(Window Requestor, Atom Target, Atom Property, std::vector<Atom>& Stepped) {
    if (Target == Targets) {
      const Atom List[] = {Targets, Timestamp, Multiple, Utf8, XA_STRING, Text};
      XChangeProperty(D, Requestor, Property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(List), static_cast<int>(std::size(List)));
      return true;
    }
    if (Target == Timestamp) {
      const long Stamp = static_cast<long>(OwnTime);
      XChangeProperty(D, Requestor, Property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&Stamp), 1);
      return true;
    }
    if (Target != Utf8 && Target != Text && Target != XA_STRING) return false;
    const bool AsLatin = Target == XA_STRING;
    if (AsLatin && !Latin) Latin = std::make_shared<const std::string>(Utf8ToLatin1(*Data));
    const TData& Bytes = AsLatin ? Latin : Data;
    const Atom Type = AsLatin ? XA_STRING : Utf8;
    if (Bytes->size() > MaxChunk) {
      // In steps: the requestor deletes the property for each next one.
      Transfers->Start(Requestor, Property, Type, Bytes, TClock::now());
      UpdateMask(Requestor);
      const long Size = static_cast<long>(Bytes->size());
      XChangeProperty(D, Requestor, Property, Incr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&Size),
                      1);
      Stepped.push_back(Property);
    } else {
      XChangeProperty(D, Requestor, Property, Type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Bytes->data()), static_cast<int>(Bytes->size()));
    }
    return true;
  }

  // MULTIPLE: Requestor's Property holds pairs of a target and a property;
  // each target is converted into its property, and a pair that cannot be
  // has its property replaced by None in the list written back. False when
  // the list cannot be read (no pairs, too many, the window gone).
  bool ServeMultiple(Window Requestor, Atom Property, std::vector<Atom>& Stepped) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Bytes = nullptr;
    const std::size_t ErrorsBefore = Errors.size();
    const bool Read = XGetWindowProperty(D, Requestor, Property, 0, static_cast<long>(MaxMultiple * 2), False,
                                         AnyPropertyType, &Type, &Format, &Count, &After, &Bytes) == Success;
    std::vector<Atom> Pairs;
    if (Bytes) {
      // Xlib hands 32-bit items as longs.
      const auto* Items = reinterpret_cast<const unsigned long*>(Bytes);
      if (Read && Format == 32) Pairs.assign(Items, Items + Count);
      XFree(Bytes);
    }
    if (!Read || Lost || Errors.size() != ErrorsBefore || (Type != AtomPair && Type != XA_ATOM) || After != 0 ||
        Pairs.empty() || Pairs.size() % 2 != 0)
      return false;
    bool Refused = false;
    std::vector<Atom> Used;
    for (std::size_t I = 0; I < Pairs.size(); I += 2) {
      const Atom Target = Pairs[I], Into = Pairs[I + 1];
      // Each property once, and never the list's own; MULTIPLE does not nest.
      const bool Again = Into == Property || std::find(Used.begin(), Used.end(), Into) != Used.end();
      Used.push_back(Into);
      if (Target == Multiple || Into == None || Again || !Convert(Requestor, Target, Into, Stepped)) {
        Pairs[I + 1] = None;
        Refused = true;
      }
    }
    if (Refused)
      XChangeProperty(D, Requestor, Property, Type, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Pairs.data()), static_cast<int>(Pairs.size()));
    return true;
  }

  void Step(Window Requestor, Atom Property) {
    const unsigned long First = NextRequest(D);
    const std::optional<TSelectionTransfers::TChunk> C = Transfers->Step(Requestor, Property, TClock::now());
    if (!C) return;
    XChangeProperty(D, Requestor, Property, C->Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(C->Data->data() + C->Offset), static_cast<int>(C->Size));
    if (C->Last())
      UpdateMask(Requestor);
    else
      Transfers->SetRequests(Requestor, Property, First, NextRequest(D) - 1);
    XFlush(D);
  }

  void ExpireTransfers() {
    const std::vector<TSelectionTransfers::TXid> Ended = Transfers->Expire(TClock::now());
    for (TSelectionTransfers::TXid Requestor : Ended) UpdateMask(Requestor);
    if (!Ended.empty()) XFlush(D);
  }

  // Reads Prop of our window, deleting it; follows an INCR transfer.
  std::string ReadProperty(TClock::time_point Deadline, bool& Latin) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Bytes = nullptr;
    auto Read = [&](std::string& Out) {
      Bytes = nullptr;
      if (XGetWindowProperty(D, W, Prop, 0, LONG_MAX / 4, True, AnyPropertyType, &Type, &Format, &Count, &After,
                             &Bytes) != Success)
        return false;
      if (Bytes) {
        if (Type != Incr) Out.append(reinterpret_cast<char*>(Bytes), Count * static_cast<unsigned long>(Format / 8));
        XFree(Bytes);
      }
      return true;
    };
    std::string Result;
    if (!Read(Result)) return {};
    Latin = Type == XA_STRING;
    if (Type != Incr) return Result;
    // The deletion asked for the first step; each new value is the next one.
    for (;;) {
      XEvent E;
      const bool Got = WaitFor(
          [this](const XEvent& Ev) {
            return Ev.type == PropertyNotify && Ev.xproperty.window == W && Ev.xproperty.atom == Prop &&
                   Ev.xproperty.state == PropertyNewValue;
          },
          Deadline, E);
      if (!Got) return {};
      std::string Part;
      if (!Read(Part)) return {};
      Latin = Type == XA_STRING;
      if (Part.empty()) return Result;
      Result += Part;
    }
  }
};

TX11Clipboard::TX11Clipboard(std::function<void(const std::string&)> OnLost) : FImpl(std::make_unique<TImpl>()) {
  TImpl& I = *FImpl;
  I.D = XOpenDisplay(nullptr);
  if (!I.D) return;
  I.OnLost = std::move(OnLost);
  // Errors that other programs cause here end one transfer, never the
  // program; a broken connection is passed on.
  TImpl* Self = &I;
  I.Route.emplace(
      I.D, [Self](const TX11Error& E) { Self->Errors.push_back(E); },
      [Self](const std::string& DisplayName) { Self->ConnectionLost(DisplayName); });
  I.W = XCreateSimpleWindow(I.D, DefaultRootWindow(I.D), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(I.D, I.W, PropertyChangeMask);
  // Every atom in one round trip. VCL_SELECTION_DATA is the property on our
  // own window into which the owners of a selection write what we asked
  // them for.
  char* Names[] = {const_cast<char*>("CLIPBOARD"),
                   const_cast<char*>("TARGETS"),
                   const_cast<char*>("UTF8_STRING"),
                   const_cast<char*>("TEXT"),
                   const_cast<char*>("INCR"),
                   const_cast<char*>("TIMESTAMP"),
                   const_cast<char*>("CLIPBOARD_MANAGER"),
                   const_cast<char*>("SAVE_TARGETS"),
                   const_cast<char*>("MULTIPLE"),
                   const_cast<char*>("ATOM_PAIR"),
                   const_cast<char*>("VCL_SELECTION_DATA")};
  Atom* Into[] = {&I.Clipboard, &I.Targets,     &I.Utf8,     &I.Text,     &I.Incr, &I.Timestamp,
                  &I.Manager,   &I.SaveTargets, &I.Multiple, &I.AtomPair, &I.Prop};
  static_assert(std::size(Names) == std::size(Into));
  Atom Atoms[std::size(Names)] = {};
  XInternAtoms(I.D, Names, static_cast<int>(std::size(Names)), False, Atoms);
  for (std::size_t K = 0; K < std::size(Names); ++K) *Into[K] = Atoms[K];
  long Max = XExtendedMaxRequestSize(I.D);
  if (Max == 0) Max = XMaxRequestSize(I.D);
  // Request sizes are in 4-byte units; keep room for the request header.
  I.MaxChunk = static_cast<std::size_t>(std::clamp<long>(Max * 4 - 256, 4096, 262144));
  I.Transfers.emplace(I.MaxChunk, TransferIdleLimit);
}

TX11Clipboard::~TX11Clipboard() = default;

bool TX11Clipboard::Valid() const { return FImpl->Live(); }

int TX11Clipboard::Fd() const { return FImpl->Live() ? ConnectionNumber(FImpl->D) : -1; }

bool TX11Clipboard::Owned() const { return FImpl->Own; }

void TX11Clipboard::SetOwnWindows(std::function<bool(unsigned long)> IsOwn) { FImpl->IsOwn = std::move(IsOwn); }

void TX11Clipboard::SetText(std::shared_ptr<const std::string> Text) {
  TImpl& I = *FImpl;
  if (!I.Live()) return;
  I.Data = Text ? std::move(Text) : std::make_shared<const std::string>();
  I.Latin.reset();
  I.OwnTime = I.ServerTime();
  if (I.Lost) return;
  XSetSelectionOwner(I.D, I.Clipboard, I.W, I.OwnTime);
  I.Own = XGetSelectionOwner(I.D, I.Clipboard) == I.W && !I.Lost;
  XFlush(I.D);
}

std::string TX11Clipboard::Text(std::chrono::milliseconds Timeout) {
  TImpl& I = *FImpl;
  if (!I.Live()) return {};
  Pump();
  if (I.Own) return *I.Data;
  if (I.Lost || XGetSelectionOwner(I.D, I.Clipboard) == None) return {};
  const auto Deadline = TClock::now() + Timeout;
  for (Atom Target : {I.Utf8, static_cast<Atom>(XA_STRING)}) {
    if (I.Lost) return {};
    XDeleteProperty(I.D, I.W, I.Prop);
    XConvertSelection(I.D, I.Clipboard, Target, I.Prop, I.W, CurrentTime);
    XFlush(I.D);
    XEvent E;
    const bool Got = I.WaitFor(
        [&I](const XEvent& Ev) {
          return Ev.type == SelectionNotify && Ev.xselection.requestor == I.W && Ev.xselection.selection == I.Clipboard;
        },
        Deadline, E);
    if (!Got) return {};
    if (E.xselection.property == None) continue;  // the owner refused this target
    bool Latin = false;
    std::string Bytes = I.ReadProperty(Deadline, Latin);
    return Latin ? Latin1ToUtf8(Bytes) : Bytes;
  }
  return {};
}

void TX11Clipboard::Pump() {
  TImpl& I = *FImpl;
  if (!I.Live()) return;
  while (!I.Lost && XPending(I.D) > 0) {
    XEvent E;
    XNextEvent(I.D, &E);
    I.Handle(E);
  }
  if (I.Lost) return;
  I.TakeErrors();
  I.ExpireTransfers();
}

int TX11Clipboard::PumpTimeout() const {
  const TImpl& I = *FImpl;
  if (!I.Live()) return -1;
  const std::optional<TClock::time_point> Next = I.Transfers->NextExpiry();
  if (!Next) return -1;
  const auto Left = std::chrono::ceil<std::chrono::milliseconds>(*Next - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(Left, 0, INT_MAX));
}

bool TX11Clipboard::HandOver(std::chrono::milliseconds Silence) {
  TImpl& I = *FImpl;
  if (!I.Live()) return false;
  Pump();
  if (I.Lost || !I.Own) return false;
  const Window Owner = XGetSelectionOwner(I.D, I.Manager);
  if (I.Lost || Owner == None) return false;
  // Watch the manager's window, so that a manager that dies meanwhile ends
  // the wait at once.
  I.Watched = Owner;
  I.WatchedGone = false;
  I.UpdateMask(Owner);
  // The targets the manager should keep.
  const Atom List[] = {I.Utf8, XA_STRING};
  XChangeProperty(I.D, I.W, I.Prop, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(List), 2);
  XConvertSelection(I.D, I.Manager, I.SaveTargets, I.Prop, I.W, I.OwnTime);
  XFlush(I.D);
  const auto Start = TClock::now();
  I.LastActivity = Start;
  XEvent E;
  bool Answered = false;
  for (;;) {
    const auto Deadline = std::min(I.LastActivity + Silence, Start + HandOverLimit);
    Answered = I.WaitFor(
        [&I, Owner](const XEvent& Ev) {
          return (Ev.type == SelectionNotify && Ev.xselection.requestor == I.W &&
                  Ev.xselection.selection == I.Manager) ||
                 (Ev.type == DestroyNotify && Ev.xdestroywindow.window == Owner);
        },
        Deadline, E);
    // The manager's requests and steps move LastActivity on: wait again
    // while it works.
    if (Answered || I.Lost || I.WatchedGone) break;
    const auto Now = TClock::now();
    if (Now >= Start + HandOverLimit || Now >= I.LastActivity + Silence) break;
  }
  const bool Saved = Answered && E.type == SelectionNotify && E.xselection.property != None;
  if (Answered && E.type == DestroyNotify) I.WindowGone(Owner);
  const bool Gone = I.WatchedGone;
  I.Watched = None;
  I.WatchedGone = false;
  if (!I.Lost && !Gone) {
    I.UpdateMask(Owner);
    XFlush(I.D);
  }
  return Saved;
}
