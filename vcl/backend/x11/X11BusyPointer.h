// The desktop's busy pointer over the program's X windows while an operation
// runs, shown only once the operation has run a while. The thread that runs
// the operation cannot show it then, so a thread of this object's own waits
// out the delay and talks to the X server over a connection of its own,
// opened the first time the pointer shows. Idle, the thread sleeps without
// a timeout.
//
// This header stays free of Xlib's headers (and their macros).
#pragma once

#include <memory>
#include <vector>

class TX11BusyPointer {
public:
  TX11BusyPointer();
  ~TX11BusyPointer();
  TX11BusyPointer(const TX11BusyPointer&) = delete;
  TX11BusyPointer& operator=(const TX11BusyPointer&) = delete;

  // The busy pointer over Windows (X window ids) DelayMs from now, unless
  // End comes first.
  void Begin(std::vector<unsigned long> Windows, int DelayMs);
  // The windows' own pointer back, if the busy one showed; returns at once.
  void End();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
