#include "vcl/backend/x11/X11BusyPointer.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "vcl/backend/x11/X11Errors.h"

using TClock = std::chrono::steady_clock;

struct TX11BusyPointer::TImpl {
  std::mutex Lock;
  std::condition_variable Changed;
  // Guarded by Lock.
  bool Quit = false;
  bool Busy = false;                   // between Begin and End
  std::vector<unsigned long> Windows;  // the windows of the span begun
  TClock::time_point Due;              // when its pointer shows
  std::thread Thread;

  // The thread's own.
  Display* D = nullptr;
  std::optional<TX11ErrorRoute> Route;
  bool Lost = false;  // the connection broke: no request more
  Cursor Watch = None;

  ~TImpl() {
    Route.reset();
    if (D && !Lost) XCloseDisplay(D);
  }

  bool Connect() {
    if (D || Lost) return D && !Lost;
    D = XOpenDisplay(nullptr);
    if (!D) {
      Lost = true;
      return false;
    }
    // A window destroyed under the pointer is no error of the program's; a
    // broken connection is the main connection's to report.
    Route.emplace(
        D, [](const TX11Error&) {}, [this](const std::string&) { Lost = true; });
    Watch = XCreateFontCursor(D, XC_watch);
    return !Lost;
  }

  // The busy pointer over each window, or its own pointer back.
  void Point(const std::vector<unsigned long>& Over, bool ShowBusy) {
    if (!Connect()) return;
    for (unsigned long W : Over) {
      if (Lost) return;
      if (ShowBusy)
        XDefineCursor(D, W, Watch);
      else
        XUndefineCursor(D, W);
    }
    if (!Lost) XFlush(D);
  }

  void Run() {
    std::vector<unsigned long> Shown;  // windows showing the busy pointer
    std::unique_lock<std::mutex> L(Lock);
    while (!Quit) {
      if (Busy && Shown.empty()) {
        if (Changed.wait_until(L, Due, [this] { return Quit || !Busy; })) continue;
        Shown = Windows;
        L.unlock();
        Point(Shown, true);
        L.lock();
      } else if (!Busy && !Shown.empty()) {
        const std::vector<unsigned long> Over = std::move(Shown);
        Shown.clear();
        L.unlock();
        Point(Over, false);
        L.lock();
      } else {
        Changed.wait(L);
      }
    }
    if (!Shown.empty()) {
      L.unlock();
      Point(Shown, false);
    }
  }
};

TX11BusyPointer::TX11BusyPointer() : FImpl(std::make_unique<TImpl>()) {
  FImpl->Thread = std::thread([I = FImpl.get()] { I->Run(); });
}

TX11BusyPointer::~TX11BusyPointer() {
  {
    std::lock_guard<std::mutex> L(FImpl->Lock);
    FImpl->Quit = true;
  }
  FImpl->Changed.notify_one();
  FImpl->Thread.join();
}

void TX11BusyPointer::Begin(std::vector<unsigned long> Windows, int DelayMs) {
  {
    std::lock_guard<std::mutex> L(FImpl->Lock);
    FImpl->Busy = true;
    FImpl->Windows = std::move(Windows);
    FImpl->Due = TClock::now() + std::chrono::milliseconds(DelayMs);
  }
  FImpl->Changed.notify_one();
}

void TX11BusyPointer::End() {
  {
    std::lock_guard<std::mutex> L(FImpl->Lock);
    FImpl->Busy = false;
  }
  FImpl->Changed.notify_one();
}
