#include "app/ClipLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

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
  if (Place.StateDirectory.empty() || !MakeDirectories(Place.StateDirectory)) return;
  const std::string Path = Place.StateDirectory + "session-" + ClipKey(Place) + ".lock";
  FFd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FFd < 0) return;
  // A holder may let go between the two questions: ask again a few times.
  for (int Try = 0; Try < 5; ++Try) {
    flock Lock = WholeFile(F_WRLCK);
    if (fcntl(FFd, F_SETLK, &Lock) == 0) {
      FState = lsHeld;
      const std::string Text = Place.Path() + "\n";
      if (ftruncate(FFd, 0) != 0 || pwrite(FFd, Text.data(), Text.size(), 0) < 0) {
        // The note is for people only; the lock holds without it.
      }
      return;
    }
    if (errno != EACCES && errno != EAGAIN) break;  // ENOLCK, EINVAL...: no locks here
    flock Probe = WholeFile(F_WRLCK);
    if (fcntl(FFd, F_GETLK, &Probe) == 0 && Probe.l_type != F_UNLCK) {
      FState = lsBusy;
      FHolder = Probe.l_pid > 0 ? Probe.l_pid : 0;
      return;
    }
  }
  close(FFd);
  FFd = -1;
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
      RemoveStaleTemporaries(Target.substr(0, Slash + 1), Target.substr(Slash + 1));
    }
  }
  if (!Place.StateDirectory.empty()) RemoveStaleTemporaries(Place.StateDirectory, "session-" + ClipKey(Place) + ".Man");
}
