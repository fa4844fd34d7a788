/*
 * Grabs a key on an X connection of its own and waits for its presses on a thread, then sends keys
 * back to the window that had the focus at the last press. Start parses, connects and grabs on the
 * caller's thread; once the loop runs, the connection is used by that thread until the destructor
 * has joined it. PasteInto therefore opens a second connection and shares only the atomic Focus
 * with the loop.
 */
#include "vcl/backend/x11/X11HotKeyThread.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "vcl/backend/x11/X11Errors.h"
#include "vcl/backend/x11/X11HotKey.h"

struct TX11HotKeyThread::TImpl {
  std::function<void()> OnPress;
  Display* D = nullptr;
  std::optional<TX11ErrorRoute> Route;
  std::optional<TX11HotKey> HotKey;
  std::atomic<bool> Lost{false};
  std::atomic<unsigned long> Focus{0};  // the window that had the focus at the last press
  int WakeFd = -1;
  std::thread Thread;

  ~TImpl() {
    if (Thread.joinable()) {
      // Makes the eventfd's counter nonzero, which ends the loop's endless poll; the join must
      // come before the hotkey and connection it uses go.
      const std::uint64_t One = 1;
      [[maybe_unused]] const ssize_t N = write(WakeFd, &One, sizeof One);
      Thread.join();
    }
    if (WakeFd >= 0) close(WakeFd);
    if (!Lost) HotKey.reset();  // ungrabs
    Route.reset();
    if (D && !Lost) XCloseDisplay(D);
  }

  void Loop() {
    const int Fd = ConnectionNumber(D);
    for (;;) {
      // Events Xlib has already read into its queue no longer wake poll, so the queue is emptied
      // before each wait.
      while (!Lost && XPending(D) > 0) {
        XEvent E;
        XNextEvent(D, &E);
        if (HotKey->IsPress(&E)) {
          // Noted before OnPress, which may itself move the focus.
          Focus = FocusedWindow(D);
          OnPress();
        }
      }
      if (Lost) return;
      pollfd Fds[2] = {{Fd, POLLIN, 0}, {WakeFd, POLLIN, 0}};
      poll(Fds, 2, -1);
      if (Fds[1].revents & POLLIN) return;
    }
  }
};

TX11HotKeyThread::TX11HotKeyThread(std::function<void()> OnPress) : FImpl(std::make_unique<TImpl>()) {
  FImpl->OnPress = std::move(OnPress);
}

TX11HotKeyThread::~TX11HotKeyThread() = default;

bool TX11HotKeyThread::Start(const std::string& Key, std::string& Error) {
  TImpl& I = *FImpl;
  if (I.D) {
    Error = "a hotkey is in use already";
    return false;
  }
  const std::optional<TKeyCombination> Combination = ParseKeyCombination(Key, Error);
  if (!Combination) return false;
  I.D = XOpenDisplay(nullptr);
  if (!I.D) {
    Error = "cannot reach the display";
    return false;
  }
  // The refusal of the grab is an error on this connection; a broken
  // connection is the main connection's to report, this one just stops.
  I.Route.emplace(
      I.D,
      [&I](const TX11Error& E) {
        // Runs inside Grab's XSync, so the refusal is noted before Grab looks for it.
        if (I.HotKey) I.HotKey->NoteError(E.Code, E.Request);
      },
      [&I](const std::string&) { I.Lost = true; });
  I.HotKey.emplace(I.D, *Combination);
  switch (I.HotKey->Grab()) {
    case TX11HotKey::hkGrabbed:
      break;
    case TX11HotKey::hkTaken:
      Error = "another program holds " + Key;
      return false;
    case TX11HotKey::hkNoKey:
      Error = "the keyboard has no key " + Key;
      return false;
  }
  I.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (I.WakeFd < 0) {
    Error = "cannot make an event descriptor";
    return false;
  }
  I.Thread = std::thread([&I] { I.Loop(); });
  return true;
}

bool TX11HotKeyThread::PasteInto(const std::string& Keys) const {
  std::string Error;
  const std::optional<TKeyCombination> Combination = ParseKeyCombination(Keys, Error);
  // Focus is 0 before the first press, or when no window had the focus then.
  if (!Combination || FImpl->Focus == 0) return false;
  // A connection of the moment: the thread's is the thread's alone.
  Display* D = XOpenDisplay(nullptr);
  if (!D) return false;
  bool Lost = false;
  bool Sent = false;
  {
    // Protocol errors are dropped, so Sent can be true although the target window has gone.
    const TX11ErrorRoute Route(
        D, [](const TX11Error&) {}, [&Lost](const std::string&) { Lost = true; });
    Sent = SendKeysTo(D, FImpl->Focus, *Combination);
  }
  if (!Lost) XCloseDisplay(D);
  return Sent && !Lost;
}
