#include "vcl/controls/Timer.h"

#include <algorithm>
#include <vector>

#include "vcl/backend/Backend.h"

namespace {
// Every timer of the program; they run on the application's clock. The list
// outlives every static object, since timers may go as late as those do.
std::vector<TTimer*>& Timers() {
  static auto* List = new std::vector<TTimer*>;
  return *List;
}

std::uint64_t ClockNow() { return Backend() ? Backend()->Now() : 0; }
}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  Timers().push_back(this);
  Restart();
}

TTimer::~TTimer() {
  auto& List = Timers();
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (FEnabled) Restart();
}

void TTimer::SetInterval(unsigned Milliseconds) {
  if (Milliseconds == FInterval) return;
  FInterval = Milliseconds;
  Restart();
}

void TTimer::Restart() { FDueAt = ClockNow() + FInterval; }

void TTimer::Tick() {
  // The next period starts now, before the handler runs, so that a handler
  // that changes the interval or raises an exception leaves a sound schedule.
  Restart();
  if (OnTimer) OnTimer(this);
}

std::optional<std::uint64_t> TTimer::NextDue() {
  std::optional<std::uint64_t> Due;
  for (TTimer* T : Timers())
    if (T->FEnabled && T->FInterval > 0 && (!Due || T->FDueAt < *Due)) Due = T->FDueAt;
  return Due;
}

void TTimer::FireDue(std::uint64_t Now) {
  // A copy: handlers may create or free timers; those freed meanwhile are skipped.
  const std::vector<TTimer*> Snapshot = Timers();
  for (TTimer* T : Snapshot) {
    const auto& List = Timers();
    if (std::find(List.begin(), List.end(), T) == List.end()) continue;
    if (T->FEnabled && T->FInterval > 0 && T->FDueAt <= Now) T->Tick();
  }
}
