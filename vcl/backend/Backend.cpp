#include "vcl/backend/Backend.h"

#include <cstdlib>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/backend/SdlBackend.h"

namespace {
std::unique_ptr<TBackend>& Installed() {
  static std::unique_ptr<TBackend> Value;
  return Value;
}
}  // namespace

TBackend* Backend() { return Installed().get(); }

std::unique_ptr<TBackend> InstallBackend(std::unique_ptr<TBackend> Value) {
  std::unique_ptr<TBackend> Old = std::move(Installed());
  Installed() = std::move(Value);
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
