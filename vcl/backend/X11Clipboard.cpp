/*
 * Drives one X connection with a hidden window through a small event loop. Events reach Handle
 * either from Pump or from WaitFor, which keeps answering other programs while it waits for its
 * own reply, so a paste or a hand-over does not stall them. Serve answers a request at once or
 * queues a transfer that Step continues at each property deletion. Text and HandOver ask another
 * client and wait for its SelectionNotify. The stored text, the ownership flag and one property of
 * the window are shared by these paths.
 */
#include "vcl/backend/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// UTF-8 to Latin-1 for clients that ask for STRING: characters beyond
// Latin-1 become '?', bytes that are not UTF-8 pass as they are.
std::string Utf8ToLatin1(const std::string& S) {
  // Two bytes C3 A9 give 3 << 6 | 0x29 = 0xE9, one Latin-1 byte; E2 82 AC gives 0x20AC, which
  // becomes '?'.
  std::string R;
  for (std::size_t I = 0; I < S.size();) {
    const unsigned char C = static_cast<unsigned char>(S[I]);
    if (C < 0x80) {
      R += static_cast<char>(C);
      ++I;
      continue;
    }
    int Len = (C & 0xE0) == 0xC0 ? 2 : (C & 0xF0) == 0xE0 ? 3 : (C & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence cut off by the end of the string is invalid too, which keeps the loops below from
    // reading past it.
    bool Valid = Len > 0 && I + static_cast<std::size_t>(Len) <= S.size();
    for (int K = 1; Valid && K < Len; ++K) Valid = (static_cast<unsigned char>(S[I + K]) & 0xC0) == 0x80;
    if (!Valid) {
      // Only the lead byte is consumed, so decoding resumes at the very next byte.
      R += static_cast<char>(C);
      ++I;
      continue;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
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
      // Every Latin-1 character above 0x7F takes exactly two bytes: 0xE9 becomes C3 A9.
      R += static_cast<char>(0xC0 | (C >> 6));
      R += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return R;
}

}  // namespace

struct TX11Clipboard::TImpl {
  Display* D = nullptr;
  Window W = 0;
  // Prop is a property on our own window with three uses: getting a timestamp, receiving pasted
  // text and listing the targets for the clipboard manager.
  Atom Clipboard = 0, Targets = 0, Utf8 = 0, Text = 0, Incr = 0, Timestamp = 0, Manager = 0, SaveTargets = 0,
       Prop = 0;
  // Kept as UTF-8 and left in place when ownership is lost, so it counts as the clipboard's text
  // only while Own is true.
  std::string Data;
  bool Own = false;
  // The time ownership was requested with; it is also the answer to a TIMESTAMP request.
  Time OwnTime = CurrentTime;
  // Limit in bytes for one property write; longer text goes out in steps. The constructor replaces
  // it with a value fitted to the server.
  std::size_t MaxChunk = 65536;

  // A large text sent in steps: the requestor deletes the property to ask
  // for the next one; an empty step ends the transfer.
  struct TIncr {
    Window Requestor;
    Atom Property;
    Atom Type;
    std::string Bytes;
    // The first byte not yet sent.
    std::size_t Offset = 0;
  };
  std::vector<TIncr> Transfers;

  ~TImpl() {
    if (D) {
      if (W) XDestroyWindow(D, W);
      XCloseDisplay(D);
    }
  }

  // Waits for an event that Match accepts, handling the others, until Deadline.
  bool WaitFor(const std::function<bool(const XEvent&)>& Match, TClock::time_point Deadline, XEvent& Out) {
    for (;;) {
      // The queue is emptied before the deadline is looked at, so a reply that has already arrived
      // is accepted even with no time left. XPending also sends buffered requests, without which
      // no reply might come.
      while (XPending(D) > 0) {
        XNextEvent(D, &Out);
        if (Match(Out)) return true;
        Handle(Out);
      }
      // Rounded down to whole milliseconds: with 0.6 ms left this is 0 and the wait ends.
      const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
      if (Left <= 0) return false;
      pollfd P{ConnectionNumber(D), POLLIN, 0};
      poll(&P, 1, static_cast<int>(std::min<long long>(Left, INT_MAX)));
    }
  }

  // A server timestamp, from a property change of our own window.
  Time ServerTime() {
    // Appending zero bytes leaves the value as it is but still makes the server send a
    // PropertyNotify, which carries its time.
    XChangeProperty(D, W, Prop, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent E;
    const bool Got = WaitFor(
        [this](const XEvent& Ev) {
          return Ev.type == PropertyNotify && Ev.xproperty.window == W && Ev.xproperty.atom == Prop;
        },
        TClock::now() + std::chrono::milliseconds(500), E);
    return Got ? E.xproperty.time : CurrentTime;
  }

  // A SelectionNotify that no wait is matching falls to the default case and is dropped.
  void Handle(const XEvent& E) {
    switch (E.type) {
      case SelectionRequest:
        Serve(E.xselectionrequest);
        break;
      case SelectionClear:
        if (E.xselectionclear.selection == Clipboard && E.xselectionclear.window == W) Own = false;
        break;
      case PropertyNotify:
        // Deletions on our own window, caused by our own reads, arrive here as well; Step finds no
        // transfer for them and ignores them.
        if (E.xproperty.state == PropertyDelete) Step(E.xproperty.window, E.xproperty.atom);
        break;
      default:
        break;
    }
  }

  void Serve(const XSelectionRequestEvent& R) {
    XSelectionEvent N{};
    N.type = SelectionNotify;
    N.display = D;
    N.requestor = R.requestor;
    N.selection = R.selection;
    N.target = R.target;
    N.time = R.time;
    // None tells the requestor that it was refused; it stays so for another selection, an unknown
    // target or when we are not the owner.
    N.property = None;
    // Old clients leave the property out: the target names it then.
    const Atom Property = R.property == None ? R.target : R.property;
    if (R.selection == Clipboard && Own) {
      if (R.target == Targets) {
        // Xlib takes format 32 data as an array of long, whatever the size of long; Atom has that
        // width, and the timestamp and size below are long for the same reason.
        const Atom List[] = {Targets, Timestamp, Utf8, XA_STRING, Text};
        XChangeProperty(D, R.requestor, Property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(List), 5);
        N.property = Property;
      } else if (R.target == Timestamp) {
        const long Stamp = static_cast<long>(OwnTime);
        XChangeProperty(D, R.requestor, Property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&Stamp), 1);
        N.property = Property;
      } else if (R.target == Utf8 || R.target == Text || R.target == XA_STRING) {
        const bool Latin = R.target == XA_STRING;
        std::string Bytes = Latin ? Utf8ToLatin1(Data) : Data;
        const Atom Type = Latin ? XA_STRING : Utf8;
        if (Bytes.size() > MaxChunk) {
          // Selected before the INCR property is written and announced, so that the requestor's
          // first deletion cannot be missed.
          XSelectInput(D, R.requestor, PropertyChangeMask);
          const long Size = static_cast<long>(Bytes.size());
          XChangeProperty(D, R.requestor, Property, Incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&Size), 1);
          // The transfer holds its own copy of the bytes, so a later SetText does not change a
          // text that is half sent.
          Transfers.push_back(TIncr{R.requestor, Property, Type, std::move(Bytes), 0});
        } else {
          XChangeProperty(D, R.requestor, Property, Type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(Bytes.data()), static_cast<int>(Bytes.size()));
        }
        N.property = Property;
      }
    }
    XSendEvent(D, R.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&N));
    XFlush(D);
  }

  void Step(Window Requestor, Atom Property) {
    auto It = std::find_if(Transfers.begin(), Transfers.end(), [&](const TIncr& T) {
      return T.Requestor == Requestor && T.Property == Property;
    });
    if (It == Transfers.end()) return;
    // With a MaxChunk of 4096, a text of 10000 bytes goes as 4096, 4096, 1808 and then 0 bytes;
    // the empty write is the end mark and drops the transfer.
    const std::size_t Chunk = std::min(MaxChunk, It->Bytes.size() - It->Offset);
    XChangeProperty(D, Requestor, Property, It->Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(It->Bytes.data() + It->Offset), static_cast<int>(Chunk));
    It->Offset += Chunk;
    if (Chunk == 0) {
      XSelectInput(D, Requestor, NoEventMask);
      Transfers.erase(It);
    }
    XFlush(D);
  }

  // Reads Prop of our window, deleting it; follows an INCR transfer.
  std::string ReadProperty(TClock::time_point Deadline, bool& Latin) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Bytes = nullptr;
    auto Read = [&](std::string& Out) {
      Bytes = nullptr;
      // Asks for the whole value at once; the server deletes the property only when nothing of it
      // is left unread.
      if (XGetWindowProperty(D, W, Prop, 0, LONG_MAX / 4, True, AnyPropertyType, &Type, &Format, &Count, &After,
                             &Bytes) != Success)
        return false;
      if (Bytes) {
        // The value of an INCR property is a size estimate, not text, so it is not appended.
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
            // Our own reads delete the property and cause events too; only a new value means that
            // a step is ready. The event for the INCR property itself came before the
            // SelectionNotify and is already consumed.
            return Ev.type == PropertyNotify && Ev.xproperty.window == W && Ev.xproperty.atom == Prop &&
                   Ev.xproperty.state == PropertyNewValue;
          },
          Deadline, E);
      // A transfer that stalls gives no text at all rather than a part of it.
      if (!Got) return {};
      std::string Part;
      if (!Read(Part)) return {};
      Latin = Type == XA_STRING;
      if (Part.empty()) return Result;
      Result += Part;
    }
  }
};

// Without a display D stays null and the other methods return early on it.
TX11Clipboard::TX11Clipboard() : FImpl(std::make_unique<TImpl>()) {
  TImpl& I = *FImpl;
  I.D = XOpenDisplay(nullptr);
  if (!I.D) return;
  I.W = XCreateSimpleWindow(I.D, DefaultRootWindow(I.D), 0, 0, 1, 1, 0, 0, 0);
  // ServerTime and the stepwise read both wait for PropertyNotify on this window and would time
  // out without this mask.
  XSelectInput(I.D, I.W, PropertyChangeMask);
  I.Clipboard = XInternAtom(I.D, "CLIPBOARD", False);
  I.Targets = XInternAtom(I.D, "TARGETS", False);
  I.Utf8 = XInternAtom(I.D, "UTF8_STRING", False);
  I.Text = XInternAtom(I.D, "TEXT", False);
  I.Incr = XInternAtom(I.D, "INCR", False);
  I.Timestamp = XInternAtom(I.D, "TIMESTAMP", False);
  I.Manager = XInternAtom(I.D, "CLIPBOARD_MANAGER", False);
  I.SaveTargets = XInternAtom(I.D, "SAVE_TARGETS", False);
  I.Prop = XInternAtom(I.D, "PELLOX_SELECTION", False);
  long Max = XExtendedMaxRequestSize(I.D);
  // The extended size is 0 when the server lacks big requests. A limit of 65535 units then gives
  // 65535 * 4 - 256 = 261884 bytes.
  if (Max == 0) Max = XMaxRequestSize(I.D);
  // Request sizes are in 4-byte units; keep room for the request header.
  I.MaxChunk = static_cast<std::size_t>(std::clamp<long>(Max * 4 - 256, 4096, 262144));
}

TX11Clipboard::~TX11Clipboard() = default;

bool TX11Clipboard::Valid() const { return FImpl->D != nullptr; }

int TX11Clipboard::Fd() const { return FImpl->D ? ConnectionNumber(FImpl->D) : -1; }

bool TX11Clipboard::Owned() const { return FImpl->Own; }

void TX11Clipboard::SetText(const std::string& Text) {
  TImpl& I = *FImpl;
  if (!I.D) return;
  // Set before ServerTime, whose wait may already serve requests if we own the selection from
  // before.
  I.Data = Text;
  I.OwnTime = I.ServerTime();
  XSetSelectionOwner(I.D, I.Clipboard, I.W, I.OwnTime);
  // The server silently ignores a request with an outdated time, so ownership is read back instead
  // of assumed.
  I.Own = XGetSelectionOwner(I.D, I.Clipboard) == I.W;
  XFlush(I.D);
}

std::string TX11Clipboard::Text(std::chrono::milliseconds Timeout) {
  TImpl& I = *FImpl;
  if (!I.D) return {};
  // Handles a pending SelectionClear first, so that Own is current when it is tested.
  Pump();
  if (I.Own) return I.Data;
  if (XGetSelectionOwner(I.D, I.Clipboard) == None) return {};
  // One deadline covers both targets and all steps of a long transfer.
  const auto Deadline = TClock::now() + Timeout;
  // UTF-8 is asked for first because it loses nothing; STRING is tried only after a refusal, not
  // after a timeout.
  for (Atom Target : {I.Utf8, static_cast<Atom>(XA_STRING)}) {
    // Removes any leftover value, so that what is read later comes from this conversion.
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
  if (!I.D) return;
  while (XPending(I.D) > 0) {
    XEvent E;
    XNextEvent(I.D, &E);
    I.Handle(E);
  }
}

bool TX11Clipboard::HandOver(std::chrono::milliseconds Timeout) {
  TImpl& I = *FImpl;
  if (!I.D) return false;
  Pump();
  if (!I.Own || XGetSelectionOwner(I.D, I.Manager) == None) return false;
  // The targets the manager should keep.
  const Atom List[] = {I.Utf8, XA_STRING};
  XChangeProperty(I.D, I.W, I.Prop, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(List), 2);
  // The manager reads the list from Prop and then requests the text from us; those requests are
  // served inside the wait below, before its final answer arrives.
  XConvertSelection(I.D, I.Manager, I.SaveTargets, I.Prop, I.W, I.OwnTime);
  XFlush(I.D);
  XEvent E;
  const bool Got = I.WaitFor(
      [&I](const XEvent& Ev) {
        return Ev.type == SelectionNotify && Ev.xselection.requestor == I.W && Ev.xselection.selection == I.Manager;
      },
      TClock::now() + Timeout, E);
  return Got && E.xselection.property != None;
}
