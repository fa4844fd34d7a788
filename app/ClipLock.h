// One program per clip file: an advisory lock held while the program runs.
//
// The lock is a record lock on a small file in the state directory named
// after the clip file's key, so that it holds whether or not the clip file
// exists yet and across the save that replaces the clip file. The kernel
// drops it when the process ends in any way, so it is never stale. The
// file holds the clip file's path, for whoever looks at the directory.
#pragma once

#include <sys/types.h>

#include <string>

#include "app/ClipPaths.h"

class TClipLock {
public:
  enum TState {
    lsHeld,         // this process holds the lock
    lsBusy,         // another process holds it (Holder)
    lsUnsupported,  // no lock can be taken here: run without one
  };

  explicit TClipLock(const TClipPlace& Place);
  ~TClipLock();
  TClipLock(const TClipLock&) = delete;
  TClipLock& operator=(const TClipLock&) = delete;

  TState State() const { return FState; }
  // The process holding the lock when it is busy (0 when the system did
  // not say).
  pid_t Holder() const { return FHolder; }

private:
  int FFd = -1;
  TState FState = lsUnsupported;
  pid_t FHolder = 0;
};

// Removes the temporaries that a save interrupted by a crash or a power loss
// left in Directory (with a trailing separator): regular files named Name
// (in any case) followed by ".tmp-" and six letters or digits, nothing else.
// Only for the holder of the lock, whose saves they were.
void RemoveStaleTemporaries(const std::string& Directory, const std::string& Name);
// The same for every place a save of the clip file at Place writes
// temporaries: its directory, the directory a link to it leads to, and
// (for the session file) the state directory.
void RemoveStaleTemporaries(const TClipPlace& Place);
