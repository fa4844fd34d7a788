// The session snapshot: a copy of the clip list kept on the disk while the
// program runs, so that a crash, a kill or a power loss loses nothing.
//
// After each change of the list the list is written, atomically and
// readable by this user only, to a session file in the state directory (one per clip file, in the clip
// file's format), at most about once a second. A shared copy of the list's
// items (their offsets copied, their bytes shared until the list changes
// them) is taken on the user-interface thread when it is due, and joined
// and written by a thread of its own, so that no input waits for the join
// or the disk. Nothing runs while the list does not
// change: no timer ticks and the writing thread sleeps.
//
// A clean end writes the clip file and then removes the session file; a
// session file newer than the clip file at start is what a program that did
// not end properly left behind.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/ClipPaths.h"
#include "vcl/controls/ListItems.h"
#include "vcl/core/Classes.h"

class TTimer;

// The session file of the clip file at Place, or empty without a state
// directory.
std::string SessionPath(const TClipPlace& Place);

// Whether the session file at SessionPath is newer than the clip file at
// ClipPath (or the clip file does not exist): the clips of a session that
// did not end properly.
bool IsUnfinishedSession(const std::string& SessionPath, const std::string& ClipPath);

// Makes the session path fit for the session's file before it is read or
// written: a symbolic link, a directory, a pipe or anything else that is not
// a regular file there is moved aside (never followed, never opened), so
// that it is met once, not at every start. Gives the message to show once
// (what was there, where it went, or that it could not be moved and the
// clips are not kept while the program runs), or "" when the path held a
// regular file or nothing.
std::string ClearSessionPath(const std::string& SessionPath);

// Keeps the session file as a dated file beside it ("session-<time>.Man",
// the time of its last snapshot), so that it is not offered again. Returns
// the new path, or empty when it could not be moved.
std::string SetSessionAside(const std::string& SessionPath);

// Writes session files on a thread of its own.
class TSessionWriter {
public:
  explicit TSessionWriter(std::string Path);
  ~TSessionWriter();
  TSessionWriter(const TSessionWriter&) = delete;
  TSessionWriter& operator=(const TSessionWriter&) = delete;

  // Hands over a snapshot; it replaces one not yet written.
  void Post(std::string Contents);
  // The same as clips, joined on the writer's thread into the memory of the
  // snapshot written last while it is kept (its pages are in use already).
  void Post(TListItemStore Clips);
  // Waits for the write in progress, drops one not begun; nothing is
  // written afterwards.
  void Stop();
  // Waits until every snapshot posted is written (tests, benchmarks).
  void Flush();

private:
  struct TSnapshot {
    std::string Contents;
    std::optional<TListItemStore> Clips;  // joined into Contents first
  };
  void Post(TSnapshot Snapshot);
  void Loop();
  const std::string FPath;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::optional<TSnapshot> FPending;
  std::optional<std::string> FSpare;  // the buffer written last, kept a while for the next
  bool FWriting = false;
  bool FStopping = false;
  std::thread FThread;  // started with the first snapshot
};

// Takes the snapshots of a list on the user-interface thread.
class TSessionKeeper : public TComponent {
public:
  // Snapshot gives a shared copy of the list's items.
  TSessionKeeper(TComponent* AOwner, const std::string& Path, std::function<TListItemStore()> Snapshot);
  ~TSessionKeeper() override;

  // The list changed: a snapshot now, or a second after the last one.
  void Changed();
  // The program ends: no snapshot after this one returns.
  void Stop();
  // The clips are safe elsewhere (in the clip file or a recovery file):
  // removes the session file. Stops first.
  void Remove();
  const std::string& Path() const { return FPath; }
  TSessionWriter& Writer() { return FWriter; }

  // The shortest time between two snapshots, in milliseconds.
  static constexpr unsigned Period = 1000;

private:
  void Take();
  const std::string FPath;
  std::function<TListItemStore()> FSnapshot;
  TSessionWriter FWriter;
  TTimer* FTimer = nullptr;
  std::optional<std::uint64_t> FLastTaken;
  bool FStopped = false;
};
