#include "app/ClipSync.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "app/ClipFile.h"

TClipSyncWriter::TClipSyncWriter(TClipPlace Place) : FPlace(std::move(Place)) {
  FEventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TClipSyncWriter::~TClipSyncWriter() {
  Stop();
  if (FEventFd >= 0) close(FEventFd);
}

void TClipSyncWriter::Post(TJob Job) {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    if (FStopping) return;
    FPending = std::move(Job);
    if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
  }
  FChanged.notify_all();
}

std::optional<TClipSyncWriter::TOutcome> TClipSyncWriter::Take() {
  std::uint64_t Count = 0;
  if (FEventFd >= 0 && read(FEventFd, &Count, sizeof Count) < 0) {
    // Nothing signalled: there may still be an outcome, taken below.
  }
  std::lock_guard<std::mutex> Lock(FMutex);
  std::optional<TOutcome> Done = std::move(FDone);
  FDone.reset();
  return Done;
}

bool TClipSyncWriter::Busy() {
  std::lock_guard<std::mutex> Lock(FMutex);
  return FPending || FWriting;
}

void TClipSyncWriter::Flush() {
  std::unique_lock<std::mutex> Lock(FMutex);
  FChanged.wait(Lock, [this] { return (!FPending && !FWriting) || FStopping; });
}

void TClipSyncWriter::Stop() {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    FStopping = true;
    FPending.reset();
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TClipSyncWriter::Loop() {
  // The text written last keeps its memory for the next save a few seconds
  // (joining into pages in use costs no fresh ones); an idle program then
  // holds no second copy of its clips.
  constexpr auto KeepSpare = std::chrono::seconds(5);
  std::string Spare;
  bool Keeping = false;
  std::unique_lock<std::mutex> Lock(FMutex);
  for (;;) {
    const auto Ready = [this] { return FPending || FStopping; };
    if (!Keeping) {
      FChanged.wait(Lock, Ready);
    } else if (!FChanged.wait_for(Lock, KeepSpare, Ready)) {
      std::string().swap(Spare);
      Keeping = false;
      continue;
    }
    if (FStopping) return;
    TJob Job = std::move(*FPending);
    FPending.reset();
    FWriting = true;
    Lock.unlock();
    TOutcome Outcome;
    Outcome.Generation = Job.Generation;
    // A change made by another program since the book last looked, up to
    // the moment the new file would take its place, is never written over;
    // the clips are joined only for a file found unchanged.
    try {
      const TListItemStore& Clips = Job.Clips;
      const auto Joined = [&]() -> const std::string& {
        ClipFile::JoinEachInto(Spare, [&Clips](auto&& Fn) { Clips.ForEach(Fn); });
        Keeping = true;
        return Spare;
      };
      Outcome.Saved = ReplaceClipFile(FPlace, Joined, Job.KeepOld, &Job.Expected, Outcome.Backup);
      Outcome.Changed = !Outcome.Saved;
      if (Outcome.Saved) Outcome.Identity = IdentifyFile(FPlace.Path());
    } catch (const std::exception& E) {
      Outcome.Error = E.what();
    }
    Outcome.Clips = std::move(Job.Clips);
    Lock.lock();
    FDone = std::move(Outcome);
    FWriting = false;
    const std::uint64_t One = 1;
    if (FEventFd >= 0 && write(FEventFd, &One, sizeof One) < 0) {
      // The counter is full: it is readable already.
    }
    FChanged.notify_all();
  }
}
