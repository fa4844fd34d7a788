// One program per clip file: an advisory lock held while the program runs.
//
// The lock is a record lock on a small file in the state directory named
// after the clip file's key, so that it holds whether or not the clip file
// exists yet and across the save that replaces the clip file. The kernel
// drops it when the process ends in any way, so it is never stale. The
// file holds the clip file's path, for whoever looks at the directory.
//
// A symbolic link or anything else that is not a regular file at the lock's
// path is moved aside, never opened through. When no lock can be taken in
// the state directory (there is none, it is not a directory, it is not
// writable), the clip file itself is locked instead, when it exists: an
// open-file-description lock on it, which another Pellox in the same plight
// sees. That lock is on the file the name holds now; after a save replaced
// the file, Follow() moves it to the new one.
#pragma once

#include <sys/types.h>

#include <string>

#include "app/ClipPaths.h"

// The lock file of the clip file at Place in the state directory; empty
// without a state directory.
std::string LockPath(const TClipPlace& Place);

class TClipLock {
public:
  enum TState {
    lsHeld,         // this process holds the lock
    lsBusy,         // another process holds it (Holder)
    lsUnsupported,  // no lock can be taken here: run without one
  };
  enum TKind {
    lkNone,       // no lock is held
    lkStateFile,  // the lock file in the state directory
    lkClipFile,   // the clip file itself
  };

  explicit TClipLock(const TClipPlace& Place);
  ~TClipLock();
  TClipLock(const TClipLock&) = delete;
  TClipLock& operator=(const TClipLock&) = delete;

  TState State() const { return FState; }
  TKind Kind() const { return FKind; }
  // The process holding the lock when it is busy (0 when the system did
  // not say, as for a lock on the clip file itself).
  pid_t Holder() const { return FHolder; }
  // Why the lock in the state directory could not be taken and what holds
  // instead, as a message for the user (to be shown once, at start); empty
  // when that lock is held or another process holds it.
  const std::string& Reason() const { return FReason; }

  // After a save replaced the clip file at ClipPath: a lock on the clip
  // file itself moves to the new file. False when it could not (the old
  // file's lock is kept, which no longer keeps a second program out).
  bool Follow(const std::string& ClipPath);

private:
  bool LockStateFile(const TClipPlace& Place, std::string& Why);
  bool LockClipFile(const std::string& ClipPath);
  int FFd = -1;
  TState FState = lsUnsupported;
  TKind FKind = lkNone;
  pid_t FHolder = 0;
  std::string FReason;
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
