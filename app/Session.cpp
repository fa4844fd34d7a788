#include "app/Session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "app/ClipFile.h"
#include "vcl/backend/Backend.h"
#include "vcl/controls/Timer.h"

std::string SessionPath(const TClipPlace& Place) {
  if (Place.StateDirectory.empty()) return {};
  return Place.StateDirectory + "session-" + ClipKey(Place) + ".Man";
}

bool IsUnfinishedSession(const std::string& SessionPath, const std::string& ClipPath) {
  struct stat Session {
  }, Clips{};
  if (SessionPath.empty() || lstat(SessionPath.c_str(), &Session) != 0 || !S_ISREG(Session.st_mode)) return false;
  if (stat(ClipPath.c_str(), &Clips) != 0) return true;
  const timespec& S = Session.st_mtim;
  const timespec& C = Clips.st_mtim;
  return S.tv_sec > C.tv_sec || (S.tv_sec == C.tv_sec && S.tv_nsec > C.tv_nsec);
}

std::string ClearSessionPath(const std::string& SessionPath) {
  struct stat Info {};
  if (SessionPath.empty() || lstat(SessionPath.c_str(), &Info) != 0 || S_ISREG(Info.st_mode)) return {};
  const char* What = S_ISLNK(Info.st_mode)    ? "a symbolic link"
                     : S_ISDIR(Info.st_mode)  ? "a directory"
                     : S_ISFIFO(Info.st_mode) ? "a pipe"
                                              : "not a regular file";
  const std::string Head = "The session file " + SessionPath + " was " + What;
  const std::string Aside = ClipFile::MoveAside(SessionPath);
  if (Aside.empty())
    return Head + " and cannot be moved aside (" + ClipFile::ErrorText(errno) +
           "): the clips are not kept while Pellox runs.";
  return Head + ". It was moved to " + Aside + ", untouched.";
}

std::string SetSessionAside(const std::string& SessionPath) {
  struct stat Info {};
  if (lstat(SessionPath.c_str(), &Info) != 0) return {};
  const std::string Directory = SessionPath.substr(0, SessionPath.rfind('/') + 1);
  // A second name first and the old one dropped after: an existing file of
  // the new name is never replaced.
  for (int Try = 0; Try < 100; ++Try) {
    const std::string Aside = Directory + FreeName(Directory, "session-" + FileTimeStamp(Info.st_mtim.tv_sec), ".Man");
    if (link(SessionPath.c_str(), Aside.c_str()) == 0) {
      unlink(SessionPath.c_str());
      return Aside;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// ---- TSessionWriter ----

TSessionWriter::TSessionWriter(std::string Path) : FPath(std::move(Path)) {}

TSessionWriter::~TSessionWriter() { Stop(); }

void TSessionWriter::Post(std::string Contents) { Post(TSnapshot{std::move(Contents), std::nullopt}); }

void TSessionWriter::Post(TListItemStore Clips) { Post(TSnapshot{std::string(), std::move(Clips)}); }

void TSessionWriter::Post(TSnapshot Snapshot) {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    if (FStopping) return;
    FPending = std::move(Snapshot);
    if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
  }
  FChanged.notify_all();
}

void TSessionWriter::Stop() {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    FStopping = true;
    FPending.reset();
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TSessionWriter::Flush() {
  std::unique_lock<std::mutex> Lock(FMutex);
  FChanged.wait(Lock, [this] { return (!FPending && !FWriting) || FStopping; });
}

void TSessionWriter::Loop() {
  // A buffer kept for the next snapshot goes a few seconds after the last
  // one, so that an idle program holds no second copy of its clips; the
  // thread then sleeps until the next change.
  constexpr auto KeepSpare = std::chrono::seconds(5);
  std::unique_lock<std::mutex> Lock(FMutex);
  for (;;) {
    const auto Ready = [this] { return FPending || FStopping; };
    if (!FSpare) {
      FChanged.wait(Lock, Ready);
    } else if (!FChanged.wait_for(Lock, KeepSpare, Ready)) {
      FSpare.reset();
      continue;
    }
    if (FStopping) return;
    TSnapshot Snapshot = std::move(*FPending);
    FPending.reset();
    FWriting = true;
    std::string Contents = std::move(Snapshot.Contents);
    if (Snapshot.Clips && FSpare) Contents = std::move(*FSpare);
    FSpare.reset();
    Lock.unlock();
    try {
      if (Snapshot.Clips) {
        const TListItemStore& Clips = *Snapshot.Clips;
        ClipFile::JoinEachInto(Contents, [&Clips](auto&& Fn) { Clips.ForEach(Fn); });
        Snapshot.Clips.reset();  // the list's bytes are its own again
      }
      MakeDirectories(FPath.substr(0, FPath.rfind('/') + 1));
      ClipFile::WritePrivate(FPath, Contents);
    } catch (const std::exception&) {
      // A snapshot that cannot be written (a full disk) is a safety net
      // missing, not an error of the user's: the next change tries again.
    }
    Snapshot.Clips.reset();
    Lock.lock();
    FSpare = std::move(Contents);
    FWriting = false;
    FChanged.notify_all();
  }
}

// ---- TSessionKeeper ----

TSessionKeeper::TSessionKeeper(TComponent* AOwner, const std::string& Path, std::function<TListItemStore()> Snapshot)
    : TComponent(AOwner), FPath(Path), FSnapshot(std::move(Snapshot)), FWriter(Path) {
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->OnTimer = TNotifyEvent([this](TObject*) { Take(); });
}

TSessionKeeper::~TSessionKeeper() { FWriter.Stop(); }

void TSessionKeeper::Changed() {
  if (FStopped || FTimer->Enabled()) return;  // a snapshot is due already
  const std::uint64_t Now = Backend() ? Backend()->Now() : 0;
  if (!FLastTaken || Now - *FLastTaken >= Period) {
    Take();
    return;
  }
  FTimer->SetInterval(static_cast<unsigned>(Period - (Now - *FLastTaken)));
  FTimer->SetEnabled(true);
}

void TSessionKeeper::Take() {
  FTimer->SetEnabled(false);
  if (FStopped) return;
  FLastTaken = Backend() ? Backend()->Now() : 0;
  try {
    FWriter.Post(FSnapshot());
  } catch (const std::exception&) {
    // No memory for a copy of the list: this snapshot is skipped, the
    // command that changed the list is not undone for it.
  }
}

void TSessionKeeper::Stop() {
  FStopped = true;
  FTimer->SetEnabled(false);
  FWriter.Stop();
}

void TSessionKeeper::Remove() {
  Stop();
  unlink(FPath.c_str());
}
