// A timer: raises OnTimer every Interval milliseconds while enabled, on the
// user-interface thread, from the message loop (driven by the backend's clock;
// the headless backend's clock is virtual).
#pragma once

#include <cstdint>
#include <optional>

#include "vcl/core/Classes.h"

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned Milliseconds);  // restarts the period when enabled
  TNotifyEvent OnTimer;

  // Called by the application when the period has elapsed.
  void Tick();

  // The clock time at which the earliest running timer is due, if any runs.
  static std::optional<std::uint64_t> NextDue();
  // Ticks every running timer due at Now (each at most once).
  static void FireDue(std::uint64_t Now);

private:
  void Restart();
  bool FEnabled = true;
  unsigned FInterval = 1000;
  std::uint64_t FDueAt = 0;
  friend class TApplication;
};
