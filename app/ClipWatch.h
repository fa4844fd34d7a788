// Watching the clip file for changes made by other programs.
//
// inotify on the file's directory sees an atomic replace (a rename over
// the file), a write in place, a delete and a re-create alike, and wakes
// whoever waits on its descriptor; nothing runs while nothing changes.
// Where inotify is not available, or tells nothing (network and user-space
// file systems, whose other clients' writes it does not see), the watch
// asks to be polled instead: the file's identity (inode, size, times) is
// then looked at every few seconds.
#pragma once

#include <string>

class TClipWatch {
public:
  // Watches the directory (with a trailing separator) for entries named
  // Name in any letter case, or a name beginning with it (a sync tool's
  // conflict copies).
  TClipWatch(const std::string& Directory, const std::string& Name, bool ForcePoll = false);
  ~TClipWatch();
  TClipWatch(const TClipWatch&) = delete;
  TClipWatch& operator=(const TClipWatch&) = delete;

  // The inotify descriptor, or -1 in poll mode.
  int Descriptor() const { return FFd; }
  bool Polling() const { return FFd < 0; }
  // Reads what inotify reported: true when it concerns the clip file (or
  // the watch was lost: the directory went, the queue overflowed). After a
  // loss the watch is in poll mode until Retry makes it again.
  bool Drain();
  // In poll mode: tries inotify again (the directory may exist now); true
  // when it now watches.
  bool Retry();
  // Why there is no inotify watch (empty with one).
  const std::string& Reason() const { return FReason; }

private:
  void Start();
  std::string FDirectory, FName;
  bool FForcePoll;
  int FFd = -1;
  std::string FReason;
};
