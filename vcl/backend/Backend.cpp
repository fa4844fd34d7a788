#include "vcl/backend/Backend.h"

#include <cstdlib>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/backend/SdlBackend.h"

namespace {
// A plain pointer, constant-initialised: the backend stays reachable by the
// static objects that go at program end (the application and its forms),
// whatever their order.
TBackend* GBackend = nullptr;
}  // namespace

TBackend* Backend() { return GBackend; }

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
      return std::make_unique<TSdlBackend>();
    } catch (const Exception&) {
      // The display named cannot be reached: run without one.
    }
  }
  return std::make_unique<THeadlessBackend>();
}
