/*
 * Takes a write lock that marks one process as the user of a clip file, and deletes temporaries
 * that interrupted saves left behind. The constructor tries the lock file in the state directory
 * first and turns to the clip file only when that fails for a reason other than another holder.
 * Either way the lock lives as long as the descriptor in FFd stays open. The cleanup deletes by
 * name alone, so it must run only once the lock is held.
 */
#include "app/ClipLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "app/ClipFile.h"

namespace {

flock WholeFile(short Type) {
  flock Lock{};
  Lock.l_type = Type;
  Lock.l_whence = SEEK_SET;
  Lock.l_start = 0;
  Lock.l_len = 0;
  return Lock;
}

}  // namespace

TClipLock::TClipLock(const TClipPlace& Place) {
  std::string Why;
  // A busy lock ends the attempt: its holder need not have locked the clip file too, so falling
  // back could let both run.
  if (LockStateFile(Place, Why) || FState == lsBusy) return;
  // No lock in the state directory: the clip file itself, when there is one.
  const std::optional<std::string> ClipPath = ClipFile::Find(Place.Directory, Place.Name);
  const std::string Where = Place.StateDirectory.empty() ? std::string("no state directory") : Place.StateDirectory;
  const std::string Intro = "The lock of the clip file cannot be kept in " + Where + " (" + Why + ")";
  if (ClipPath && LockClipFile(*ClipPath)) {
    FReason = Intro + ": the clip file itself is locked instead.";
    return;
  }
  if (FState == lsBusy) return;
  FReason = Intro + (ClipPath ? ", nor on the clip file" : "") +
            ": another Pellox started on the same clip file may overwrite its clips.";
}

std::string LockPath(const TClipPlace& Place) {
  if (Place.StateDirectory.empty()) return {};
  return Place.StateDirectory + "session-" + ClipKey(Place) + ".lock";
}

bool TClipLock::LockStateFile(const TClipPlace& Place, std::string& Why) {
  if (Place.StateDirectory.empty()) {
    Why = "no home directory";
    return false;
  }
  if (!MakeDirectories(Place.StateDirectory)) {
    Why = ClipFile::ErrorText(errno);
    return false;
  }
  const std::string Path = LockPath(Place);
  // A link, a directory, a pipe at the lock's path is moved aside once and
  // the lock file made afresh; it is never opened through.
  for (int Attempt = 0; Attempt < 2 && FFd < 0; ++Attempt) {
    // O_NOFOLLOW makes a link fail here, and O_NONBLOCK keeps a pipe from stalling the start.
    // There is no O_TRUNC, since the file may still carry a holder's note.
    FFd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    struct stat Info {};
    if (FFd >= 0 && fstat(FFd, &Info) == 0 && S_ISREG(Info.st_mode)) break;
    Why = FFd >= 0 ? "not a regular file" : ClipFile::ErrorText(errno);
    if (FFd >= 0) close(std::exchange(FFd, -1));
    // A regular file that would not open is left alone; only something else in its place is worth
    // a second attempt.
    if (lstat(Path.c_str(), &Info) != 0 || S_ISREG(Info.st_mode) || ClipFile::MoveAside(Path).empty()) return false;
  }
  if (FFd < 0) return false;
  // A holder may let go between the two questions: ask again a few times.
  for (int Try = 0; Try < 5; ++Try) {
    flock Lock = WholeFile(F_WRLCK);
    // A record lock belongs to the process: closing any other descriptor of this file here would
    // drop it.
    if (fcntl(FFd, F_SETLK, &Lock) == 0) {
      FState = lsHeld;
      FKind = lkStateFile;
      const std::string Text = Place.Path() + "\n";
      if (ftruncate(FFd, 0) != 0 || pwrite(FFd, Text.data(), Text.size(), 0) < 0) {
        // The note is for people only; the lock holds without it.
      }
      return true;
    }
    if (errno != EACCES && errno != EAGAIN) {
      Why = ClipFile::ErrorText(errno);  // ENOLCK, EINVAL...: no locks here
      break;
    }
    flock Probe = WholeFile(F_WRLCK);
    // F_UNLCK means the holder has gone since F_SETLK failed, so the loop tries again.
    if (fcntl(FFd, F_GETLK, &Probe) == 0 && Probe.l_type != F_UNLCK) {
      FState = lsBusy;
      FHolder = Probe.l_pid > 0 ? Probe.l_pid : 0;
      break;
    }
  }
  close(std::exchange(FFd, -1));
  return false;
}

bool TClipLock::LockClipFile(const std::string& ClipPath) {
  // Opened for writing, as a write lock needs; never a pipe or a device.
  const int Fd = open(ClipPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) return false;
  struct stat Info {};
  flock Lock = WholeFile(F_WRLCK);
  Lock.l_pid = 0;  // as an open-file-description lock needs
  if (fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    close(Fd);
    return false;
  }
  // This lock belongs to the open file, not the process, so opening and closing the clip file
  // elsewhere does not drop it.
  if (fcntl(Fd, F_OFD_SETLK, &Lock) != 0) {
    if (errno == EACCES || errno == EAGAIN) FState = lsBusy;
    close(Fd);
    return false;
  }
  // The old descriptor goes only after the new lock is held, so a failure above leaves the old
  // lock in place.
  if (FFd >= 0) close(FFd);
  FFd = Fd;
  FState = lsHeld;
  FKind = lkClipFile;
  return true;
}

bool TClipLock::Follow(const std::string& ClipPath) {
  if (FKind != lkClipFile) return true;
  struct stat Held {
  }, Now{};
  // Locking the same file through a second open would conflict with our own lock and look busy.
  if (fstat(FFd, &Held) == 0 && stat(ClipPath.c_str(), &Now) == 0 && Held.st_dev == Now.st_dev &&
      Held.st_ino == Now.st_ino)
    return true;  // the same file still
  const int Old = FFd;
  const TState Before = FState;
  if (LockClipFile(ClipPath)) return true;
  FFd = Old;
  FState = Before;
  return false;
}

TClipLock::~TClipLock() {
  if (FFd >= 0) close(FFd);
}

void RemoveStaleTemporaries(const std::string& Directory, const std::string& Name) {
  std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(Directory.c_str()), closedir);
  if (!Dir) return;
  while (dirent* Entry = readdir(Dir.get())) {
    if (!ClipFile::IsTemporaryOf(Entry->d_name, Name)) continue;
    struct stat Info {};
    const std::string Path = Directory + Entry->d_name;
    if (lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode)) unlink(Path.c_str());
  }
}

void RemoveStaleTemporaries(const TClipPlace& Place) {
  RemoveStaleTemporaries(Place.Directory, Place.Name);
  if (const std::optional<std::string> Found = ClipFile::Find(Place.Directory, Place.Name)) {
    std::unique_ptr<char, void (*)(void*)> Real(realpath(Found->c_str(), nullptr), std::free);
    if (Real) {
      const std::string Target = Real.get();
      const std::size_t Slash = Target.rfind('/');
      // For "/mnt/a/clips" Slash is 6, giving "/mnt/a/" with its separator and "clips".
      RemoveStaleTemporaries(Target.substr(0, Slash + 1), Target.substr(Slash + 1));
    }
  }
  if (!Place.StateDirectory.empty()) RemoveStaleTemporaries(Place.StateDirectory, "session-" + ClipKey(Place) + ".Man");
}
