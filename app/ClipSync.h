// Saving the clip file off the user-interface thread (--sync): a shared
// copy of the list's items (their offsets copied, their bytes shared until
// the list changes them) is handed over, then joined and written here, so
// that no input waits for the copy or the disk. A save is made only while
// the file is still what the book last saw (its identity unchanged up to the
// moment the new file would take its place); otherwise it is given up, and
// the book takes the change in first and saves again.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/ClipBook.h"

class TClipSyncWriter {
public:
  struct TJob {
    std::uint64_t Generation = 0;  // the book's generation the clips are of
    TListItemStore Clips;          // a shared copy of the list's items
    TFileIdentity Expected;        // the file as the book last saw it
    bool KeepOld = false;          // keep the old file as a backup first
  };
  struct TOutcome {
    std::uint64_t Generation = 0;
    bool Saved = false;
    bool Changed = false;  // the file was not what the book saw: nothing written
    std::string Error;
    std::string Backup;
    TListItemStore Clips;  // what was written (or meant to be)
    TFileIdentity Identity;
  };

  explicit TClipSyncWriter(TClipPlace Place);
  ~TClipSyncWriter();
  TClipSyncWriter(const TClipSyncWriter&) = delete;
  TClipSyncWriter& operator=(const TClipSyncWriter&) = delete;

  // Readable when an outcome waits.
  int Descriptor() const { return FEventFd; }
  // Hands over a save; one still waiting is replaced.
  void Post(TJob Job);
  // The outcome of the last save made, if one waits (clears the descriptor).
  std::optional<TOutcome> Take();
  bool Busy();
  // Waits until no save is waiting or running.
  void Flush();
  void Stop();

private:
  void Loop();
  TClipPlace FPlace;
  int FEventFd = -1;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::optional<TJob> FPending;
  std::optional<TOutcome> FDone;
  bool FWriting = false;
  bool FStopping = false;
  std::thread FThread;
};
