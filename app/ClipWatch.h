// Watching the clip file for changes made by other programs.
//
// inotify on the file's directory sees an atomic replace (a rename over
// the file), a write in place, a delete and a re-create alike, and wakes
// whoever waits on its descriptor; nothing runs while nothing changes.
// Where inotify is not available, or tells nothing (network and user-space
// file systems, whose other clients' writes it does not see), the watch
// asks to be polled instead: the file's identity (inode, size, times) is
// then looked at every few seconds.
//
// While the directory does not exist (a first run), the nearest directory
// above it that does is watched for the next one down to appear; the
// watch moves down as each appears, and back up when the directory goes.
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
  // the watch moved: the directory appeared or went; or the queue
  // overflowed). When no directory above it can be watched any more the
  // watch is in poll mode until Retry makes it again.
  bool Drain();
  // In poll mode: tries inotify again (the directory may exist now); true
  // when it now watches.
  bool Retry();
  // Why there is no inotify watch (empty with one).
  const std::string& Reason() const { return FReason; }
  // The directory watched now: the clip file's, or the nearest existing
  // one above it (empty in poll mode).
  const std::string& Watched() const { return FWatched; }

private:
  void Start();
  // Watches the clip file's directory, or the nearest one above it that
  // exists; false (and the reason kept) when none can be watched.
  bool Place();
  void Stop(const std::string& Reason);
  std::string FDirectory, FName;
  bool FForcePoll;
  int FFd = -1;
  int FWatch = -1;       // the watch descriptor of FWatched
  std::string FWatched;  // with a trailing separator
  std::string FAwaited;  // the name of the directory awaited in FWatched (none: the clip file's directory)
  std::string FReason;
};
