// Scope-bound changes: a variable that holds a value for a while, and an
// action that runs when the scope is left. Both act also when an exception
// leaves the scope.
#pragma once

#include <utility>

// Gives Variable a new value for the guard's lifetime, then the old one back.
template <class T>
class TTemporaryChange {
public:
  TTemporaryChange(T& Variable, T Value) : FVariable(Variable), FOld(std::exchange(Variable, std::move(Value))) {}
  ~TTemporaryChange() { FVariable = std::move(FOld); }
  TTemporaryChange(const TTemporaryChange&) = delete;
  TTemporaryChange& operator=(const TTemporaryChange&) = delete;

private:
  T& FVariable;
  T FOld;
};

// Runs Action when the guard goes: `TScopeGuard Close([&] { close(Fd); });`.
template <class F>
class TScopeGuard {
public:
  explicit TScopeGuard(F Action) : FAction(std::move(Action)) {}
  ~TScopeGuard() { FAction(); }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;

private:
  F FAction;
};
