// The clip file as the program reads it at start and writes it at the end.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "ProgramFixture.h"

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
  // A directory of that name is no clip file: the list starts empty, and
  // the clips cannot be written at the end.
  for (const std::string& Name : FileNames()) std::remove((Dir + Name).c_str());
  ASSERT_EQ(mkdir((Dir + "Varnoth.Man").c_str(), 0755), 0);
  Run({[&] {
    EXPECT_TRUE(Clips().empty());
    CloseProgram();
  }});
  EXPECT_EQ(Messages, TClips{"Cannot create file " + Dir + "Varnoth.Man"});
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
    EXPECT_EQ(Messages, TClips{"Cannot create file " + Dir + "Varnoth.Man"});
    EXPECT_EQ(ReadFile("Varnoth.Man"), Old);
    EXPECT_EQ(FileNames(), TClips{"Varnoth.Man"});  // no temporary file left behind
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

}  // namespace
