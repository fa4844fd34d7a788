#include "app/ClipWatch.h"

#include <strings.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// File systems whose changes made elsewhere inotify does not report.
bool RemoteFileSystem(const std::string& Directory) {
  struct statfs Info {};
  if (statfs(Directory.c_str(), &Info) != 0) return false;
  switch (static_cast<unsigned long>(Info.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and the like)
    case 0x01021997UL:  // 9P
      return true;
    default:
      return false;
  }
}

// Whether an entry's name is the clip file's or begins with its name
// without the extension (a conflict copy "Varnoth.sync-conflict-….Man"),
// letter case ignored.
bool Concerns(const char* Entry, const std::string& Name) {
  const std::size_t Dot = Name.rfind('.');
  const std::string Stem = Dot == std::string::npos || Dot == 0 ? Name : Name.substr(0, Dot);
  return strncasecmp(Entry, Stem.c_str(), Stem.size()) == 0;
}

}  // namespace

TClipWatch::TClipWatch(const std::string& Directory, const std::string& Name, bool ForcePoll)
    : FDirectory(Directory), FName(Name), FForcePoll(ForcePoll) {
  Start();
}

TClipWatch::~TClipWatch() {
  if (FFd >= 0) close(FFd);
}

void TClipWatch::Start() {
  if (FForcePoll) {
    FReason = "polled as asked";
    return;
  }
  if (RemoteFileSystem(FDirectory)) {
    FReason = "a network file system";
    return;
  }
  const int Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (Fd < 0) {
    FReason = std::strerror(errno);
    return;
  }
  // A write is looked at once the writer closes the file, not at its
  // creation or at each of its pieces (a half-written file would be taken
  // in, then the rest).
  constexpr std::uint32_t Events =
      IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (inotify_add_watch(Fd, FDirectory.c_str(), Events) < 0) {
    FReason = std::strerror(errno);
    close(Fd);
    return;
  }
  FFd = Fd;
  FReason.clear();
}

bool TClipWatch::Drain() {
  if (FFd < 0) return false;
  bool Concerned = false, Lost = false;
  alignas(inotify_event) char Buffer[16384];
  for (;;) {
    const ssize_t N = read(FFd, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    for (ssize_t At = 0; At + static_cast<ssize_t>(sizeof(inotify_event)) <= N;) {
      const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
      if (Event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) Lost = true;
      if (Event->len > 0 && Concerns(Event->name, FName)) Concerned = true;
      At += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
    }
  }
  if (Lost) {
    close(FFd);
    FFd = -1;
    FReason = "the directory went away";
  }
  return Concerned || Lost;
}

bool TClipWatch::Retry() {
  if (FFd >= 0) return true;
  Start();
  return FFd >= 0;
}
