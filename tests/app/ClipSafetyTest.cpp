// The clip file's safety on its own: writes whose calls fail one by one,
// files that must not be replaced, backups, saves cut short by kill -9, the
// temporaries such saves leave, and the lock on a clip file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/ClipFile.h"
#include "app/ClipLock.h"
#include "vcl/core/Classes.h"

namespace {

namespace fs = std::filesystem;
using TNames = std::vector<std::string>;

// Exercises saving, reading, backing up and locking a clip file on a real file system, in a fresh
// temporary directory for every test. Failures come from two sources: file operations replaced by
// ones that fail on demand, and real obstacles such as permission bits, pipes and killed child
// processes. After a failure the tests compare the file's content and the full list of names in
// the directory, so a leftover temporary shows up as an extra name.
class ClipSafetyTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "pellox-safety-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template + "/";
  }
  void TearDown() override {
    // Permissions come back before the removal, because a user other than root cannot delete
    // entries from a directory without write permission.
    std::error_code Ignored;
    for (const auto& Entry : fs::recursive_directory_iterator(Dir, Ignored))
      fs::permissions(Entry.path(), fs::perms::owner_all, Ignored);
    fs::permissions(Dir, fs::perms::owner_all, Ignored);
    fs::remove_all(Dir, Ignored);
  }
  void Write(const std::string& Name, const std::string& Bytes) {
    // The stream is a temporary, so the file is closed and its bytes are written out by the end of
    // this statement. Binary mode keeps "\r\n" as given.
    std::ofstream(Dir + Name, std::ios::binary) << Bytes;
  }
  std::string Read(const std::string& Name) const { return ClipFile::ReadAll(Dir + Name); }
  TNames Names(const std::string& Directory = {}) const {
    TNames Result;
    for (const auto& Entry : fs::directory_iterator(Directory.empty() ? Dir : Directory))
      Result.push_back(Entry.path().filename().string());
    // Directory order is unspecified; sorting lets the result be compared with a fixed list.
    std::sort(Result.begin(), Result.end());
    return Result;
  }
  // The message WriteAll (or KeepBackup) throws, or "" when it throws none.
  template <class F>
  static std::string Refusal(F&& Fn) {
    // Just Exception is turned into text; anything else thrown passes through and fails the test.
    try {
      Fn();
    } catch (const Exception& E) {
      return E.what();
    }
    return "";
  }
  std::string Dir;
};

// One call of the write fails, with Error; a write may first take Take bytes.
class TFaultyOps : public ClipFile::TFileOps {
public:
  // None matches no call, so with it the operations behave as the real ones do.
  enum TCall { None, MakeTempCall, WriteCall, SyncCall, CloseCall, RenameCall, LinkCall };
  TFaultyOps(TCall Fail, int Error, std::size_t Take = 0) : FFail(Fail), FError(Error), FTake(Take) {}

  int MakeTemp(char* Template) override { return Failing(MakeTempCall) ? -1 : TFileOps::MakeTemp(Template); }
  ssize_t Write(int Fd, const void* Data, std::size_t Size) override {
    if (FFail != WriteCall) return TFileOps::Write(Fd, Data, Size);
    // A disk that fills up: some bytes go, then the error.
    if (FTaken < FTake) {
      // Cuts the request to what is left of the allowance and reports a short write. With Take 3
      // and a request for 10 bytes, 3 are written and 3 returned; the next call finds the
      // allowance used up and fails with FError.
      const ssize_t N = TFileOps::Write(Fd, Data, std::min(Size, FTake - FTaken));
      if (N > 0) FTaken += static_cast<std::size_t>(N);
      return N;
    }
    errno = FError;
    return -1;
  }
  int Sync(int Fd) override { return Failing(SyncCall) ? -1 : TFileOps::Sync(Fd); }
  int Close(int Fd) override {
    // The descriptor goes whatever close says, as on Linux.
    const int Result = TFileOps::Close(Fd);
    // Failing runs after the real close, so the errno it sets is the one the caller sees.
    return Failing(CloseCall) ? -1 : Result;
  }
  int Rename(const char* From, const char* To) override {
    return Failing(RenameCall) ? -1 : TFileOps::Rename(From, To);
  }
  int Link(const char* From, const char* To) override { return Failing(LinkCall) ? -1 : TFileOps::Link(From, To); }

private:
  // Sets errno only when it reports a failure. The chosen call fails each time it is made, not
  // just the first time.
  bool Failing(TCall Call) {
    if (Call != FFail) return false;
    errno = FError;
    return true;
  }
  TCall FFail;
  int FError;
  // FTaken adds up over all writes through this object and is never reset.
  std::size_t FTake, FTaken = 0;
};

TEST_F(ClipSafetyTest, AFailingCallOfTheWriteLeavesTheOldFileAndNoTemporary) {
  // The message's second line is the failing call's reason.
  struct Case {
    const char* What;
    TFaultyOps::TCall Call;
    int Error;
    std::size_t Take;
    const char* Reason;
  };
  // Reason is the system's text for Error. The calls are hit at different stages, from making the
  // temporary to the final rename.
  const Case Cases[] = {
      {"no temporary file", TFaultyOps::MakeTempCall, EMFILE, 0, "Too many open files"},
      {"no permission for a temporary file", TFaultyOps::MakeTempCall, EACCES, 0, "Permission denied"},
      {"write fails", TFaultyOps::WriteCall, EIO, 0, "Input/output error"},
      {"disk full after a few bytes", TFaultyOps::WriteCall, ENOSPC, 3, "No space left on device"},
      {"quota reached", TFaultyOps::WriteCall, EDQUOT, 0, "Disk quota exceeded"},
      {"fsync fails", TFaultyOps::SyncCall, EIO, 0, "Input/output error"},
      {"close fails after the disk filled", TFaultyOps::CloseCall, ENOSPC, 0, "No space left on device"},
      {"rename fails", TFaultyOps::RenameCall, EXDEV, 0, "Invalid cross-device link"},
      {"remounted read-only before the rename", TFaultyOps::RenameCall, EROFS, 0, "Read-only file system"},
  };
  const std::string Old = "old one\r\nold two\r\n";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Write("Varnoth.Man", Old);
    // A new object per case, since the count of bytes taken must start at zero.
    TFaultyOps Ops(C.Call, C.Error, C.Take);
    // The message has two lines parted by a lone "\r": the target's path, not the temporary's, and
    // then the reason.
    EXPECT_EQ(Refusal([&] { ClipFile::WriteAll(Dir + "Varnoth.Man", "new clip\r\n", Ops); }),
              "Cannot create file " + Dir + "Varnoth.Man\r" + C.Reason);
    EXPECT_EQ(Read("Varnoth.Man"), Old);
    EXPECT_EQ(Names(), TNames{"Varnoth.Man"});
  }
}

TEST_F(ClipSafetyTest, WhatTheUserMayNotWriteIsNeverReplaced) {
  // Each case makes "Varnoth.Man" (and its directory) as a user may find
  // it; Make returns false when it cannot be made here.
  struct Case {
    const char* What;
    std::function<bool(const std::string& Path)> Make;
    const char* Reason;  // the message's second line
  };
  // Root passes the kernel's permission checks, yet the same refusals are expected for it. The
  // last case needs root to hand files to other users.
  const bool Root = geteuid() == 0;
  const Case Cases[] = {
      {"read-only file", [](const std::string& P) { return chmod(P.c_str(), 0444) == 0; }, "Permission denied"},
      {"file nobody may write or read", [](const std::string& P) { return chmod(P.c_str(), 0) == 0; },
       "Permission denied"},
      {"directory without write permission", [&](const std::string&) { return chmod(Dir.c_str(), 0555) == 0; },
       "Permission denied"},
      {"a pipe", [](const std::string& P) { return std::remove(P.c_str()) == 0 && mkfifo(P.c_str(), 0644) == 0; },
       "Not a regular file"},
      {"a device",
       [](const std::string& P) {
         // The old file goes first because mknod refuses an existing name. An ordinary user may
         // not make a device, so Make then returns false and the case is skipped.
         return std::remove(P.c_str()) == 0 && mknod(P.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       "Not a regular file"},
      {"a directory", [](const std::string& P) { return std::remove(P.c_str()) == 0 && mkdir(P.c_str(), 0755) == 0; },
       "Is a directory"},
      {"another user's file in a sticky directory",
       [&](const std::string& P) {
         // In a sticky directory an entry may be replaced by the entry's owner, the directory's
         // owner or a privileged process. File and directory get two different foreign owners, so
         // root here is neither, and the save is still expected to be refused.
         return Root && chown(P.c_str(), 12345, 12345) == 0 && chown(Dir.c_str(), 12346, 12346) == 0 &&
                chmod(Dir.c_str(), 01777) == 0;
       },
       "Operation not permitted"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::string Path = Dir + "Varnoth.Man";
    Write("Varnoth.Man", "old\r\n");
    if (!C.Make(Path)) {
      std::printf("skipped here: %s\n", C.What);
    } else {
      struct stat Before {
      }, After{};
      // lstat looks at the name itself. A save that renamed a temporary over it would bring a new
      // inode, so an unchanged st_ino shows that nothing was replaced.
      ASSERT_EQ(lstat(Path.c_str(), &Before), 0);
      // Known before the save, for a report at start.
      EXPECT_EQ(ClipFile::WriteRefusal(Path), C.Reason);
      EXPECT_EQ(Refusal([&] { ClipFile::WriteAll(Path, "new\r\n"); }), "Cannot create file " + Path + "\r" + C.Reason);
      ASSERT_EQ(lstat(Path.c_str(), &After), 0);
      EXPECT_EQ(After.st_ino, Before.st_ino);
      EXPECT_EQ(After.st_mode, Before.st_mode);
      EXPECT_EQ(After.st_size, Before.st_size);
      EXPECT_EQ(Names(), TNames{"Varnoth.Man"});
    }
    // The directory must be writable and owned again before the entry can be removed, and the
    // entry must go before the next round: opening a leftover pipe for writing would block without
    // a reader.
    chmod(Dir.c_str(), 0700);
    if (Root) chown(Dir.c_str(), 0, 0);
    std::filesystem::remove_all(Path);
  }
}

TEST_F(ClipSafetyTest, ReplacedFileKeepsItsOwnerWhereAllowed) {
  // Giving a file to another user with chown takes root's rights.
  if (geteuid() != 0) GTEST_SKIP() << "only root saves another user's file";
  Write("Varnoth.Man", "old\r\n");
  ASSERT_EQ(chown((Dir + "Varnoth.Man").c_str(), 12345, 12346), 0);
  ClipFile::WriteAll(Dir + "Varnoth.Man", "new\r\n");
  struct stat Info {};
  ASSERT_EQ(stat((Dir + "Varnoth.Man").c_str(), &Info), 0);
  // User and group differ, so swapping the two would be noticed.
  EXPECT_EQ(Info.st_uid, 12345u);
  EXPECT_EQ(Info.st_gid, 12346u);
  EXPECT_EQ(Read("Varnoth.Man"), "new\r\n");
}

TEST_F(ClipSafetyTest, ReadingTakesOnlyRegularFiles) {
  ASSERT_EQ(mkfifo((Dir + "pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (Dir + "device").c_str()), 0);
  ASSERT_EQ(symlink("pipe", (Dir + "link to pipe").c_str()), 0);
  // Links are followed, so the target's type decides. The empty name stands for the test directory
  // itself.
  const std::pair<std::string, std::string> Cases[] = {
      {"pipe", "Not a regular file"}, {"device", "Not a regular file"},         {"link to pipe", "Not a regular file"},
      {"", "Is a directory"},         {"missing", "No such file or directory"},
  };
  for (const auto& Case : Cases) {
    // A pipe would block the open, a device would be read for ever.
    const std::string Path = Dir + Case.first;
    EXPECT_EQ(Refusal([&] { ClipFile::ReadAll(Path); }), "Cannot open file " + Path + "\r" + Case.second);
  }
}

TEST_F(ClipSafetyTest, BackupKeepsTheOldFileBesideItAndReplacesAnOlderBackup) {
  struct Case {
    const char* What;
    TFaultyOps::TCall Fail;
    bool Made;
  };
  // The backup is tried first as a hard link and then as a copy through a temporary; only when
  // both fail does KeepBackup throw.
  const Case Cases[] = {
      {"second name", TFaultyOps::None, true},
      {"no links here: a copy", TFaultyOps::LinkCall, true},
      {"neither link nor copy", TFaultyOps::MakeTempCall, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Clears away what the round before left, so that the final list of names speaks for this case
    // alone.
    for (const std::string& Name : Names()) std::remove((Dir + Name).c_str());
    Write("VARNOTH.MAN", "old\r\n");
    Write("VARNOTH.MAN.bak", "older\r\n");
    // The copy fails too when the temporary cannot be made (after the link).
    class TOps : public TFaultyOps {
    public:
      // The base class can fail just one kind of call, but the last case needs two. MakeTempCall
      // therefore becomes LinkCall for the base, failing with EPERM, while FNoTemp makes the
      // temporary fail with ENOSPC.
      TOps(TCall Fail) : TFaultyOps(Fail == MakeTempCall ? LinkCall : Fail, EPERM), FNoTemp(Fail == MakeTempCall) {}
      int MakeTemp(char* Template) override {
        if (!FNoTemp) return TFaultyOps::MakeTemp(Template);
        errno = ENOSPC;
        return -1;
      }
      bool FNoTemp;
    } Ops(C.Fail);
    std::string Backup;
    // Backup stays empty when KeepBackup throws, so its value is checked only for cases where a
    // backup is made.
    const std::string Refused = Refusal([&] { Backup = ClipFile::KeepBackup(Dir + "VARNOTH.MAN", Ops); });
    EXPECT_EQ(Read("VARNOTH.MAN"), "old\r\n");
    // A failed backup must leave the older one as it was; the old one may not be deleted before
    // its successor is ready.
    EXPECT_EQ(Read("VARNOTH.MAN.bak"), C.Made ? "old\r\n" : "older\r\n");
    // The reason is that of the copy, ENOSPC, and not the link's earlier EPERM. The path named is
    // the clip file's, without ".bak".
    EXPECT_EQ(Refused, C.Made ? "" : "Cannot create file " + Dir + "VARNOTH.MAN\rNo space left on device");
    if (C.Made) {
      EXPECT_EQ(Backup, Dir + "VARNOTH.MAN.bak");
    }
    EXPECT_EQ(Names(), (TNames{"VARNOTH.MAN", "VARNOTH.MAN.bak"}));
  }
}

TEST_F(ClipSafetyTest, KillDuringALargeSaveLeavesTheOldFileOrTheNewOneWhole) {
  // Two large contents of different lengths, written in turn until the
  // writer is killed at a random moment: the file is always one of them.
  const std::string Old = "old\r\n";
  std::string A, B;
  // A comes to about 2.9 MB and B to about 1.4 MB. A cut-off file, or one mixed from both, equals
  // neither.
  for (int I = 0; I < 120000; ++I) A += "clip number " + std::to_string(I) + " of A\r\n";
  for (int I = 0; I < 90000; ++I) B += "B's clip " + std::to_string(I) + "\r\n";
  Write("Varnoth.Man", Old);
  // The fixed seed repeats the same delays on each run, though where in a save the kill lands
  // still varies.
  std::mt19937 Random(20240501);
  bool Interrupted = false;
  for (int Round = 0; Round < 12; ++Round) {
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      // The child never leaves this loop except by _exit or the signal, so it cannot go on to run
      // the rest of the test. _exit also keeps it from flushing output buffers copied from the
      // parent.
      for (int I = 0;; ++I) {
        try {
          ClipFile::WriteAll(Dir + "Varnoth.Man", I % 2 ? A : B);
        } catch (...) {
          _exit(1);
        }
      }
    }
    // Between 1 and 60 milliseconds, so the kill may come before the first save is done or after
    // several.
    usleep(std::uniform_int_distribution<useconds_t>(1000, 60000)(Random));
    kill(Child, SIGKILL);
    int Status = 0;
    waitpid(Child, &Status, 0);
    // A child that exited with 1 had a save that threw, which would make the round meaningless.
    ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer ended by itself";
    const std::string Now = Read("Varnoth.Man");
    EXPECT_TRUE(Now == Old || Now == A || Now == B) << "round " << Round << ": " << Now.size() << " bytes";
    // The directory started with one file, so a further name is a temporary whose save was cut
    // short. It stays there through the later rounds.
    Interrupted = Interrupted || Names().size() > 1;
  }
  // The temporaries of the interrupted saves go at the next start.
  if (!Interrupted) std::printf("no save was interrupted half-way this time\n");
  RemoveStaleTemporaries(Dir, "Varnoth.Man");
  EXPECT_EQ(Names(), TNames{"Varnoth.Man"});
}

TEST_F(ClipSafetyTest, OnlyTheProgramsOwnStaleTemporariesAreRemoved) {
  struct Case {
    std::string Name;
    enum { File, Directory, Link } Kind;
    bool Removed;
  };
  // A name qualifies when it is the clip file's name in any case, then ".tmp-", then exactly six
  // letters or digits: "Ab12C" has five, "Ab12Cde" seven, and "Ab_2Cd" holds an underscore.
  // Directories and links stay even when their names fit.
  const Case Cases[] = {
      {"Varnoth.Man.tmp-Ab12Cd", Case::File, true},
      {"VARNOTH.MAN.tmp-000000", Case::File, true},  // the file's name in another case
      {"Varnoth.Man.tmp-Ab12C", Case::File, false},
      {"Varnoth.Man.tmp-Ab12Cde", Case::File, false},
      {"Varnoth.Man.tmp-Ab_2Cd", Case::File, false},
      {"Varnoth.Man.tmp-", Case::File, false},
      {"Other.Man.tmp-Ab12Cd", Case::File, false},
      {"xVarnoth.Man.tmp-Ab12Cd", Case::File, false},
      {"Varnoth.Man", Case::File, false},
      {"Varnoth.Man.bak", Case::File, false},
      {"Varnoth.Man.tmp-Dir000", Case::Directory, false},
      {"Varnoth.Man.tmp-Link00", Case::Link, false},
  };
  for (const Case& C : Cases) {
    const std::string Path = Dir + C.Name;
    if (C.Kind == Case::File) Write(C.Name, "x");
    if (C.Kind == Case::Directory) {
      ASSERT_EQ(mkdir(Path.c_str(), 0755), 0);
    } else if (C.Kind == Case::Link) {
      // The link points to the clip file itself, so following it would put the user's clips at
      // risk; the last check reads that file again.
      ASSERT_EQ(symlink("Varnoth.Man", Path.c_str()), 0);
    }
  }
  RemoveStaleTemporaries(Dir, "Varnoth.Man");
  TNames Kept;
  for (const Case& C : Cases)
    if (!C.Removed) Kept.push_back(C.Name);
  // Names() returns a sorted list, so the expected names from the table are sorted the same way.
  std::sort(Kept.begin(), Kept.end());
  EXPECT_EQ(Names(), Kept);
  EXPECT_EQ(Read("Varnoth.Man"), "x");
}

TEST_F(ClipSafetyTest, OneProcessHoldsTheClipFilesLockUntilItDies) {
  // The state directory does not exist yet, and the test makes only the clip directory; the lock
  // is still expected to be held.
  const TClipPlace Place{.Directory = Dir + "clips/", .Name = "Varnoth.Man", .StateDirectory = Dir + "state/"};
  ASSERT_EQ(mkdir(Place.Directory.c_str(), 0755), 0);
  int Pipe[2];
  // Made before the fork so that both processes share it.
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Holder = fork();
  ASSERT_GE(Holder, 0);
  if (Holder == 0) {
    const TClipLock Lock(Place);
    // The result travels through the pipe because a failed expectation in the child would not
    // reach the parent's test report.
    const char Held = Lock.State() == TClipLock::lsHeld ? 'y' : 'n';
    if (write(Pipe[1], &Held, 1) != 1) _exit(1);
    // Keeps the child, and with it the lock, alive until the parent kills it.
    pause();
    _exit(0);
  }
  char Held = 0;
  // Blocks until the child has tried for the lock, so the attempts below cannot come too early.
  ASSERT_EQ(read(Pipe[0], &Held, 1), 1);
  EXPECT_EQ(Held, 'y');
  // The same file under every name that denotes it: another case, a link
  // to its directory.
  ASSERT_EQ(symlink("clips", (Dir + "link").c_str()), 0);
  // No clip file has been created here: the lock goes by the place's key, not by an open clip
  // file.
  for (const TClipPlace& Same :
       {Place, TClipPlace{.Directory = Place.Directory, .Name = "VARNOTH.MAN", .StateDirectory = Place.StateDirectory},
        TClipPlace{.Directory = Dir + "link/", .Name = "Varnoth.Man", .StateDirectory = Place.StateDirectory}}) {
    const TClipLock Second(Same);
    EXPECT_EQ(Second.State(), TClipLock::lsBusy) << Same.Directory << Same.Name;
    // Whoever is refused still learns the process id of the one holding the lock.
    EXPECT_EQ(Second.Holder(), Holder);
  }
  {
    const TClipLock Other(
        TClipPlace{.Directory = Place.Directory, .Name = "Other.Man", .StateDirectory = Place.StateDirectory});
    EXPECT_EQ(Other.State(), TClipLock::lsHeld) << "another clip file is free";
  }
  // The kernel lets go when the holder dies, however it dies.
  kill(Holder, SIGKILL);
  // Waits until the child is really gone; right after kill it might still hold the lock.
  waitpid(Holder, nullptr, 0);
  close(Pipe[0]);
  close(Pipe[1]);
  EXPECT_EQ(TClipLock(Place).State(), TClipLock::lsHeld);
  // No place for the lock file: the program runs without one.
  Write("plain", "");
  // "plain" is a regular file, so no directory can be made under it.
  const TClipLock Nowhere(
      TClipPlace{.Directory = Place.Directory, .Name = "Varnoth.Man", .StateDirectory = Dir + "plain/state/"});
  EXPECT_EQ(Nowhere.State(), TClipLock::lsUnsupported);
}

}  // namespace
