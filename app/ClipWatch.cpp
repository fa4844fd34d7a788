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
  FFd = Fd;
  if (Place()) FReason.clear();
}

void TClipWatch::Stop(const std::string& Reason) {
  if (FFd >= 0) close(FFd);
  FFd = FWatch = -1;
  FWatched.clear();
  FAwaited.clear();
  FReason = Reason;
}

bool TClipWatch::Place() {
  // A write is looked at once the writer closes the file, not at its
  // creation or at each of its pieces (a half-written file would be taken
  // in, then the rest).
  constexpr std::uint32_t FileEvents =
      IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  // Above it, only a directory made or moved in, or the watched one gone.
  constexpr std::uint32_t AboveEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  std::string Directory = FDirectory;
  std::string Awaited;
  for (;;) {
    const int Watch = inotify_add_watch(FFd, Directory.c_str(), Awaited.empty() ? FileEvents : AboveEvents);
    if (Watch >= 0) {
      if (FWatch >= 0 && FWatch != Watch) inotify_rm_watch(FFd, FWatch);
      FWatch = Watch;
      FWatched = Directory;
      FAwaited = Awaited;
      return true;
    }
    // Missing (or not a directory): the one above it, up to the root.
    const std::size_t Slash = Directory.find_last_of('/', Directory.size() >= 2 ? Directory.size() - 2 : 0);
    if ((errno != ENOENT && errno != ENOTDIR) || Directory.size() < 2 || Slash == std::string::npos) {
      Stop(std::strerror(errno));
      return false;
    }
    Awaited = Directory.substr(Slash + 1, Directory.size() - Slash - 2);
    Directory.resize(Slash + 1);
  }
}

bool TClipWatch::Drain() {
  if (FFd < 0) return false;
  bool Concerned = false, Moved = false;
  alignas(inotify_event) char Buffer[16384];
  for (;;) {
    const ssize_t N = read(FFd, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    for (ssize_t At = 0; At + static_cast<ssize_t>(sizeof(inotify_event)) <= N;) {
      const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
      At += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
      // Events lost: anything may have changed.
      if (Event->mask & IN_Q_OVERFLOW) Concerned = true;
      // What a watch left behind reports is of no concern.
      if (Event->wd != FWatch) continue;
      if (Event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        Moved = true;
      } else if (Event->len > 0) {
        if (FAwaited.empty())
          Concerned = Concerned || Concerns(Event->name, FName);
        else
          Moved = Moved || FAwaited == Event->name;
      }
    }
  }
  // The directory went (up to the one above it), or the one awaited came:
  // the watch moves, and the file is looked at, since it may have come or
  // gone with its directory before the watch was in place.
  if (Moved) {
    Place();
    Concerned = true;
  }
  return Concerned;
}

bool TClipWatch::Retry() {
  if (FFd >= 0) return true;
  Start();
  return FFd >= 0;
}
