#include "vcl/backend/Backend.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/backend/x11/X11Backend.h"

namespace {
// A plain pointer, constant-initialised: the backend stays reachable by the
// static objects that go at program end (the application and its forms),
// whatever their order.
TBackend* GBackend = nullptr;
}  // namespace

void TBackend::EndWithDisplayLost(const std::string& Reason) {
  if (FDisplayLost.exchange(true)) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Reason.c_str());
  std::fflush(stderr);
  if (OnDisplayLost) {
    try {
      OnDisplayLost();
    } catch (...) {
      // Whatever failed has been reported as far as it could be; end anyway.
    }
  }
  Shutdown();
  std::fflush(nullptr);
  // Not exit(): the static objects' destructors would end windows on the
  // dead display, and the call that found the loss is still on the stack.
  _exit(1);
}

TBackend* Backend() { return GBackend; }

TBusyPointer::TBusyPointer(int DelayMs) : FBackend(GBackend) {
  if (FBackend) FBackend->BeginBusy(DelayMs);
}

TBusyPointer::~TBusyPointer() {
  if (FBackend) FBackend->EndBusy();
}

std::unique_ptr<TBackend> InstallBackend(std::unique_ptr<TBackend> Value) {
  std::unique_ptr<TBackend> Old(GBackend);
  GBackend = Value.release();
  return Old;
}

bool DisplayAvailable() {
  const char* Display = std::getenv("DISPLAY");
  return Display && *Display;
}

std::unique_ptr<TBackend> CreateDefaultBackend() {
  if (DisplayAvailable()) {
    try {
      return std::make_unique<TX11Backend>();
    } catch (const Exception&) {
      // The display named cannot be reached: run without one.
    }
  }
  return std::make_unique<THeadlessBackend>();
}

void TBackend::WatchDescriptor(int Fd) {
  if (Fd >= 0 && std::find(FWatched.begin(), FWatched.end(), Fd) == FWatched.end()) FWatched.push_back(Fd);
}

void TBackend::UnwatchDescriptor(int Fd) {
  FWatched.erase(std::remove(FWatched.begin(), FWatched.end(), Fd), FWatched.end());
}

bool TBackend::WatchedReady() const {
  if (FWatched.empty()) return false;
  std::vector<pollfd> Fds;
  for (const int Fd : FWatched) Fds.push_back(pollfd{Fd, POLLIN, 0});
  return poll(Fds.data(), Fds.size(), 0) > 0;
}
