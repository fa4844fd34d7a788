// The clip file as the program reads it at start and writes it at the end.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <filesystem>
#include <functional>

#include "ProgramFixture.h"
#include "app/ClipFile.h"
#include "app/Session.h"
#include "vcl/text/Utf8Text.h"

namespace {

using TClips = std::vector<std::string>;

TEST_F(ProgramTest, ClipFileBytesReadAndWrittenBack) {
  struct Case {
    std::string File;
    TClips Clips;
    std::string Written;
  };
  const Case Cases[] = {
      {std::string("a\r\n\r\nb\r\n"), {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"a\n\nb\n", {"a", "", "b"}, "a\r\n\r\nb\r\n"},                // LF only
      {"a\r\rb\r", {"a", "", "b"}, "a\r\n\r\nb\r\n"},                // CR only
      {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},                          // no final line end
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}, "a\r\nb\r\n"},  // a NUL ends the text
      {std::string("\0a", 2), {}, ""},
      {"", {}, ""},
      {"\r\n", {""}, "\r\n"},
      {"caf\xE9 \xE2\x9C\x93\tx\r\n", {"caf\xE9 \xE2\x9C\x93\tx"}, "caf\xE9 \xE2\x9C\x93\tx\r\n"},  // bytes kept
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(::testing::PrintToString(C.File));
    WriteFile("Varnoth.Man", C.File);
    Run({[&] {
      EXPECT_EQ(Clips(), C.Clips);
      CloseProgram();
    }});
    EXPECT_EQ(ReadFile("Varnoth.Man"), C.Written);
  }
  EXPECT_TRUE(Messages.empty());
}

TEST_F(ProgramTest, ClipFileNamedInAnyCase) {
  struct Case {
    TClips Names;        // files present at start, each holding its own name as its one clip
    std::string Chosen;  // the one read and written over
  };
  const Case Cases[] = {
      {{"Varnoth.Man"}, "Varnoth.Man"},
      {{"VARNOTH.MAN"}, "VARNOTH.MAN"},
      {{"varnoth.man"}, "varnoth.man"},
      {{"varnoth.man", "Varnoth.MAN", "VARNOTH.man"}, "VARNOTH.man"},  // the first in byte order
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Chosen);
    for (const std::string& Name : FileNames()) std::remove((Dir + Name).c_str());
    for (const std::string& Name : C.Names) WriteFile(Name, Name + "\r\n");
    Run({[&] { EXPECT_EQ(Clips(), TClips{C.Chosen}); }, [&] { Click(AddButton()); },
         [&] {
           Type("new");
           Click(AddItemWindowAddButton());
         },
         [&] { CloseProgram(); }});
    TClips Expected = C.Names;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FileNames(), Expected);  // no second file made
    EXPECT_EQ(ReadFile(C.Chosen), C.Chosen + "\r\nnew\r\n");
  }
  // A directory of that name is no clip file: it is said at start, the
  // list starts empty, and the clips cannot be written at the end; they go
  // to a recovery file.
  for (const std::string& Name : FileNames()) std::remove((Dir + Name).c_str());
  ASSERT_EQ(mkdir((Dir + "Varnoth.Man").c_str(), 0755), 0);
  Run({[&] { Click(Form1->HemisphereButton6); },
       [&] {
         Type("kept");
         Click(Form4->BI_PlasmaButton1);
       },
       [&] { CloseProgram(); }});
  const std::string Recovery = RecoveryPath();
  EXPECT_EQ(Messages,
            (TClips{"Cannot create file " + Dir + "Varnoth.Man\nIs a directory",
                    "Cannot create file " + Dir + "Varnoth.Man\nIs a directory\nThe clips were saved in " + Recovery}));
  EXPECT_EQ(ClipFile::ReadAll(Recovery), "kept\r\n");
  EXPECT_EQ(FileNames(), TClips{"Varnoth.Man"});
}

// Makes the directory refuse new names, also to root (as the immutable
// flag does); false when neither way is open here.
bool MakeUnwritable(const std::string& Dir) {
  chmod(Dir.c_str(), 0555);
  if (access(Dir.c_str(), W_OK) != 0) return true;
  const int Fd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (Fd < 0) return false;
  int Flags = 0;
  const bool Done = ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0 && (Flags |= FS_IMMUTABLE_FL, true) &&
                    ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
  close(Fd);
  return Done;
}

void MakeWritable(const std::string& Dir) {
  const int Fd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
  int Flags = 0;
  if (Fd >= 0 && ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0 && (Flags & FS_IMMUTABLE_FL)) {
    Flags &= ~FS_IMMUTABLE_FL;
    ioctl(Fd, FS_IOC_SETFLAGS, &Flags);
  }
  if (Fd >= 0) close(Fd);
  chmod(Dir.c_str(), 0755);
}

TEST_F(ProgramTest, FailedWriteAtTheEndKeepsTheOldFile) {
  const std::string Old = "old one\r\nold two\r\n";
  // The directory takes no new file (the new clips go to a temporary file
  // first), or the disk takes only a few bytes of it.
  enum TFailure { Directory, Size };
  for (TFailure Failure : {Directory, Size}) {
    SCOPED_TRACE(Failure == Directory ? "unwritable directory" : "short write");
    WriteFile("Varnoth.Man", Old);
    Messages.clear();
    rlimit OldLimit{};
    getrlimit(RLIMIT_FSIZE, &OldLimit);
    void (*OldHandler)(int) = SIG_DFL;
    Run({[&] { Click(ClearButton()); },
         [&] {
           if (Failure == Directory) {
             if (!MakeUnwritable(Dir)) GTEST_SKIP() << "no way to make a directory unwritable here";
           } else {
             // Past this size a write fails with EFBIG instead of a signal.
             OldHandler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit Small = OldLimit;
             Small.rlim_cur = 4;
             setrlimit(RLIMIT_FSIZE, &Small);
           }
           Click(AddButton());
         },
         [&] {
           Type("a clip longer than four bytes");
           Click(AddItemWindowAddButton());
         },
         [&] { CloseProgram(); }});
    setrlimit(RLIMIT_FSIZE, &OldLimit);
    std::signal(SIGXFSZ, OldHandler);
    MakeWritable(Dir);
    if (IsSkipped()) return;
    EXPECT_EQ(ReadFile("Varnoth.Man"), Old);
    EXPECT_EQ(FileNames(), TClips{"Varnoth.Man"});  // no temporary file left behind
    if (Failure == Directory) {
      // The clips went to a recovery file, and the message says where.
      const std::string Recovery = RecoveryPath();
      EXPECT_EQ(Messages, TClips{"Cannot create file " + Dir +
                                 "Varnoth.Man\nPermission denied\nThe clips were saved in " + Recovery});
      EXPECT_EQ(ClipFile::ReadAll(Recovery), "a clip longer than four bytes\r\n");
      std::filesystem::remove(Recovery);
    } else {
      // The disk takes nothing anywhere: the session file stays, to be
      // offered at the next start.
      EXPECT_EQ(Messages, TClips{"Cannot create file " + Dir + "Varnoth.Man\nFile too large"});
      EXPECT_TRUE(std::filesystem::exists(SessionPath(ProgramSettings().Place)));
    }
  }
}

TEST_F(ProgramTest, FullListWhileReadingKeepsTheClipsBefore) {
  WriteFile("Varnoth.Man", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  Run({[&] {
         EXPECT_EQ(Clips(), (TClips{"1", "2", "3", "4", "5"}));
         Form1->List->SetCapacity(3);
         Click(RestoreButton());
       },
       [&] {
         EXPECT_EQ(Messages, TClips{"Unable to insert a line"});
         EXPECT_EQ(Clips(), (TClips{"1", "2", "3"}));
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "1\r\n2\r\n3\r\n");
}

TEST_F(ProgramTest, RestoreIntoASortedListSortsTheClips) {
  WriteFile("Varnoth.Man", "b\r\nC\r\na\r\nB\r\n");
  Run({[&] { Click(Form1->HemisphereButton2); },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "B", "C"}));
         Click(Form1->HemisphereButton7);
       },
       [&] { Click(Form1->Rest); },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "B", "C"}));
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "a\r\nb\r\nB\r\nC\r\n");
}

TEST_F(ProgramTest, ALongClipIsReadShownAndCopiedWhole) {
  std::string Long;
  while (Long.size() < (3u << 20)) Long += "a long clip \xE9 ";
  WriteFile("Varnoth.Man", "short\r\n" + Long + "\r\n");
  Run({[&] { DoubleClickItem(1); },
       [&] {
         EXPECT_EQ(H->ClipboardText(), utf8text::ToValidUtf8(Long));
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "short\r\n" + Long + "\r\n");
}

}  // namespace

namespace {

TEST_F(ProgramTest, ReadOnlyAndNonRegularClipFilesAreLeftAloneAndTheClipsRecovered) {
  const std::string Path = Dir + "Varnoth.Man";
  struct Case {
    const char* What;
    std::function<void()> Make;
    TClips Read;             // the clips taken in at start
    const char* OpenReason;  // "Cannot open file" at start, and why; nullptr: not reported
    const char* Reason;      // why it cannot be written
  };
  const Case Cases[] = {
      {"read-only file",
       [&] { WriteFile("Varnoth.Man", "old\r\n"), chmod(Path.c_str(), 0444); },
       {"old"},
       nullptr,
       "Permission denied"},
      {"pipe", [&] { mkfifo(Path.c_str(), 0644); }, {}, "Not a regular file", "Not a regular file"},
      {"link to a device", [&] { symlink("/dev/zero", Path.c_str()); }, {}, "Not a regular file", "Not a regular file"},
      // A synchronised folder that is not mounted.
      {"link to nothing",
       [&] { symlink("gone/Varnoth.Man", Path.c_str()); },
       {},
       "No such file or directory",
       "No such file or directory"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    C.Make();
    struct stat Before {
    }, After{};
    ASSERT_EQ(lstat(Path.c_str(), &Before), 0);
    Run({[&] {
           EXPECT_EQ(Clips(), C.Read);
           Click(Form1->HemisphereButton6);
         },
         [&] {
           Type("new");
           Click(Form4->BI_PlasmaButton1);
         },
         [&] { CloseProgram(); }});
    TClips Expected;
    if (C.OpenReason) Expected.push_back("Cannot open file " + Path + "\n" + C.OpenReason);
    const std::string Recovery = RecoveryPath();
    Expected.push_back("Cannot create file " + Path + "\n" + C.Reason + "\nThe clips were saved in " + Recovery);
    EXPECT_EQ(Messages, Expected);
    TClips Recovered = C.Read;
    Recovered.push_back("new");
    EXPECT_EQ(ClipFile::Split(ClipFile::ReadAll(Recovery)), Recovered);
    ASSERT_EQ(lstat(Path.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(After.st_mode, Before.st_mode);
    EXPECT_EQ(After.st_size, Before.st_size);
    EXPECT_EQ(FileNames(), TClips{"Varnoth.Man"});
    std::filesystem::remove(Recovery);
    chmod(Path.c_str(), 0644);
    std::remove(Path.c_str());
  }
}

TEST_F(ProgramTest, ClipFileNotReadWholeIsKeptAsBackupAtTheSave) {
  struct Case {
    const char* What;
    std::string File;
    std::size_t Capacity;  // set before Restore reads the file again
    TClips Read;
    bool Backup;
  };
  const Case Cases[] = {
      {"text after a NUL", std::string("a\r\nb\0hidden\r\n", 13), 0, {"a", "b"}, true},
      {"the list's capacity reached", "1\r\n2\r\n3\r\n4\r\n5\r\n", 3, {"1", "2", "3"}, true},
      {"read whole", "a\r\nb\r\n", 0, {"a", "b"}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    WriteFile("Varnoth.Man", C.File);
    WriteFile("Varnoth.Man.bak", "an older backup\r\n");
    Run({[&] {
           if (C.Capacity == 0) return;
           Form1->List->SetCapacity(C.Capacity);
           Click(Form1->Rest);
         },
         [&] {
           EXPECT_EQ(Clips(), C.Read);
           CloseProgram();
         }});
    TClips Expected;
    if (C.Capacity) Expected.push_back("Unable to insert a line");
    if (C.Backup)
      Expected.push_back("The clip file had not been read completely. Its old contents were kept in\n" + Dir +
                         "Varnoth.Man.bak");
    EXPECT_EQ(Messages, Expected);
    EXPECT_EQ(ReadFile("Varnoth.Man.bak"), C.Backup ? C.File : "an older backup\r\n");
    EXPECT_EQ(ClipFile::Split(ReadFile("Varnoth.Man")), C.Read);
    EXPECT_EQ(FileNames(), (TClips{"Varnoth.Man", "Varnoth.Man.bak"}));
  }
}

TEST_F(ProgramTest, UnreadableClipFileIsKeptAsBackupAtTheSave) {
  // A file its user may write but not read. Root reads anything: the
  // program then runs as another user, in a process of its own.
  const uid_t User = geteuid() == 0 ? 65534 : geteuid();
  const std::string Path = Dir + "Varnoth.Man";
  WriteFile("Varnoth.Man", "secret\r\n");
  ASSERT_TRUE(std::filesystem::create_directory(StateDir));
  for (const std::string& P : {Dir, StateDir, Path}) ASSERT_EQ(chown(P.c_str(), User, User), 0);
  ASSERT_EQ(chmod(Path.c_str(), 0200), 0);
  EXPECT_EXIT(
      {
        if (geteuid() != User && (setgroups(0, nullptr) != 0 || setgid(User) != 0 || setuid(User) != 0)) _exit(2);
        Run({[&] { Click(Form1->HemisphereButton6); },
             [&] {
               Type("new");
               Click(Form4->BI_PlasmaButton1);
             },
             [&] { CloseProgram(); }});
        EXPECT_EQ(Messages, (TClips{"Cannot open file " + Path + "\nPermission denied",
                                    "The clip file had not been read completely. Its old contents were kept in\n" +
                                        Path + ".bak"}));
        _exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  chmod(Path.c_str(), 0600);
  chmod((Path + ".bak").c_str(), 0600);
  EXPECT_EQ(ReadFile("Varnoth.Man.bak"), "secret\r\n");
  EXPECT_EQ(ReadFile("Varnoth.Man"), "new\r\n");
}

}  // namespace
