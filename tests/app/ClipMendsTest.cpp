// The clip file's companions against what a user's machine (or somebody on
// it) may have put in their way: links planted at their paths, directories
// and pipes where a file belongs, a state directory that cannot be used,
// permissions under different umasks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ProgramFixture.h"
#include "app/ClipFile.h"
#include "app/ClipLock.h"
#include "app/ClipSave.h"
#include "app/Program.h"
#include "app/Session.h"
#include "vcl/core/Classes.h"

namespace {

namespace fs = std::filesystem;
using TNames = std::vector<std::string>;

class ClipMendsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "pellox-mends-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template + "/";
    ASSERT_EQ(mkdir((Dir + "clips").c_str(), 0755), 0);
    Place = TClipPlace{.Directory = Dir + "clips/", .Name = "Varnoth.Man", .StateDirectory = Dir + "state/"};
    OldMask = umask(022);
  }
  void TearDown() override {
    umask(OldMask);
    std::error_code Ignored;
    fs::remove_all(Dir, Ignored);
  }
  void Write(const std::string& Path, const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }
  static mode_t Mode(const std::string& Path) {
    struct stat Info {};
    return lstat(Path.c_str(), &Info) == 0 ? Info.st_mode & 07777 : 0;
  }
  static bool IsLink(const std::string& Path) {
    struct stat Info {};
    return lstat(Path.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
  }
  TNames Names(const std::string& Directory) const {
    TNames Result;
    for (const auto& Entry : fs::directory_iterator(Directory)) Result.push_back(Entry.path().filename().string());
    std::sort(Result.begin(), Result.end());
    return Result;
  }
  // The one name in Directory that starts with Prefix.
  std::string OneNamed(const std::string& Directory, const std::string& Prefix) const {
    std::string Found;
    for (const std::string& Name : Names(Directory))
      if (Name.rfind(Prefix, 0) == 0) {
        EXPECT_TRUE(Found.empty()) << "two: " << Found << ", " << Name;
        Found = Name;
      }
    return Found;
  }
  std::string Dir;
  TClipPlace Place;
  mode_t OldMask = 022;
};

TEST_F(ClipMendsTest, FilesHoldingClipsGetTheirModesUnderEveryUmask) {
  for (const mode_t Mask : {mode_t(077), mode_t(022)}) {
    SCOPED_TRACE("umask " + std::to_string(Mask));
    umask(Mask);
    const std::string Clip = Place.Directory + "Varnoth.Man";
    fs::remove(Clip);
    // A new clip file as any file a program creates; the program's own
    // files for this user alone; an existing clip file keeps its mode.
    ClipFile::WriteAll(Clip, "a\r\n");
    EXPECT_EQ(Mode(Clip), 0666 & ~Mask);
    ASSERT_EQ(chmod(Clip.c_str(), 0640), 0);
    ClipFile::WriteAll(Clip, "b\r\n");
    EXPECT_EQ(Mode(Clip), 0640u);

    ASSERT_TRUE(MakeDirectories(Place.StateDirectory));
    const std::string Session = SessionPath(Place);
    Write(Session, "an old session\r\n");
    ASSERT_EQ(chmod(Session.c_str(), 0644), 0);
    {
      TSessionWriter Writer(Session);
      Writer.Post("secret\r\n");
      Writer.Flush();
    }
    EXPECT_EQ(ClipFile::ReadAll(Session), "secret\r\n");
    EXPECT_EQ(Mode(Session), 0600u) << "an old session file's mode is not kept";

    const std::string Recovery = WriteRecoveryFile(Place, "secret\r\n");
    ASSERT_FALSE(Recovery.empty());
    EXPECT_EQ(Mode(Recovery), 0600u);

    // The backup, linked or copied, has the clip file's mode.
    for (const bool Copied : {false, true}) {
      SCOPED_TRACE(Copied ? "copied" : "linked");
      class TNoLinks : public ClipFile::TFileOps {
        int Link(const char*, const char*) override {
          errno = EPERM;
          return -1;
        }
      } NoLinks;
      fs::remove(Clip + ".bak");
      ASSERT_EQ(ClipFile::KeepBackup(Clip, Copied ? NoLinks : ClipFile::TFileOps::System()), Clip + ".bak");
      EXPECT_EQ(Mode(Clip + ".bak"), 0640u);
      EXPECT_EQ(ClipFile::ReadAll(Clip + ".bak"), "b\r\n");
    }
    fs::remove_all(Place.StateDirectory);
  }
}

TEST_F(ClipMendsTest, ALinkPlantedAtACompanionsPathIsMovedAsideAndItsTargetUntouched) {
  // Somebody else's file the links point to.
  const std::string Target = Dir + "outside";
  Write(Target, "not yours\r\n");
  ASSERT_EQ(chmod(Target.c_str(), 0644), 0);
  ASSERT_TRUE(MakeDirectories(Place.StateDirectory));
  const std::string Session = SessionPath(Place);
  const std::string Clip = Place.Directory + "Varnoth.Man";
  Write(Clip, "clip\r\n");
  struct Case {
    const char* What;
    std::string Path;
    std::function<void()> Write;
  };
  const Case Cases[] = {
      {"session snapshot", Session,
       [&] {
         TSessionWriter Writer(Session);
         Writer.Post("clip\r\n");
         Writer.Flush();
       }},
      {"backup, copied", Clip + ".bak",
       [&] {
         class TNoLinks : public ClipFile::TFileOps {
           int Link(const char*, const char*) override {
             errno = EPERM;
             return -1;
           }
         } NoLinks;
         ClipFile::KeepBackup(Clip, NoLinks);
       }},
      {"backup, linked", Clip + ".bak", [&] { ClipFile::KeepBackup(Clip); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    ASSERT_EQ(symlink(Target.c_str(), C.Path.c_str()), 0);
    C.Write();
    EXPECT_EQ(ClipFile::ReadAll(Target), "not yours\r\n");
    EXPECT_EQ(Mode(Target), 0644u);
    EXPECT_FALSE(IsLink(C.Path));
    EXPECT_EQ(ClipFile::ReadAll(C.Path), "clip\r\n");
    // The link itself is kept aside, still naming its target.
    const std::string Directory = C.Path.substr(0, C.Path.rfind('/') + 1);
    const std::string Aside = OneNamed(Directory, C.Path.substr(Directory.size()) + ".moved-");
    ASSERT_FALSE(Aside.empty());
    EXPECT_TRUE(IsLink(Directory + Aside));
    EXPECT_EQ(fs::read_symlink(Directory + Aside), Target);
    fs::remove(Directory + Aside);
    fs::remove(C.Path);
  }
}

TEST_F(ClipMendsTest, ANonRegularSessionPathIsMovedAsideOnceWithOneMessage) {
  ASSERT_TRUE(MakeDirectories(Place.StateDirectory));
  const std::string Session = SessionPath(Place);
  const std::string Target = Dir + "outside";
  Write(Target, "not yours\r\n");
  struct Case {
    const char* What;
    std::function<bool()> Make;
    const char* Kind;
  };
  const Case Cases[] = {
      {"directory", [&] { return mkdir(Session.c_str(), 0755) == 0 && mkdir((Session + "/x").c_str(), 0755) == 0; },
       "a directory"},
      {"pipe", [&] { return mkfifo(Session.c_str(), 0644) == 0; }, "a pipe"},
      {"link", [&] { return symlink(Target.c_str(), Session.c_str()) == 0; }, "a symbolic link"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    ASSERT_TRUE(C.Make());
    const std::string Message = ClearSessionPath(Session);
    const std::string Aside = OneNamed(Place.StateDirectory, "session-" + ClipKey(Place) + ".Man.moved-");
    ASSERT_FALSE(Aside.empty());
    EXPECT_EQ(Message, "The session file " + Session + " was " + C.Kind + ". It was moved to " + Place.StateDirectory +
                           Aside + ", untouched.");
    // Met once: the next start finds the path clear and says nothing, and a
    // snapshot is a file of its own there.
    EXPECT_EQ(ClearSessionPath(Session), "");
    {
      TSessionWriter Writer(Session);
      Writer.Post("clip\r\n");
      Writer.Flush();
    }
    EXPECT_EQ(ClipFile::ReadAll(Session), "clip\r\n");
    EXPECT_EQ(ClearSessionPath(Session), "");
    EXPECT_EQ(ClipFile::ReadAll(Target), "not yours\r\n");
    fs::remove_all(Place.StateDirectory + Aside);
    fs::remove(Session);
  }
}

TEST_F(ClipMendsTest, ANonRegularClipFileNeverLeavesAnEmptyRecoveryFile) {
  const std::string Clip = Place.Directory + "Varnoth.Man";
  ASSERT_EQ(mkfifo(Clip.c_str(), 0644), 0);
  const TSaveOutcome Empty = SaveClipFile(Place, "", false);
  EXPECT_FALSE(Empty.Saved);
  EXPECT_EQ(Empty.Error, "Cannot create file " + Clip + "\rNot a regular file");
  EXPECT_EQ(Empty.Recovery, "");
  EXPECT_TRUE(Empty.Safe()) << "nothing to keep: the session may go";
  EXPECT_FALSE(fs::exists(Place.StateDirectory) && !Names(Place.StateDirectory).empty());
  // With clips, they go to a recovery file as before.
  const TSaveOutcome Full = SaveClipFile(Place, "kept\r\n", false);
  ASSERT_FALSE(Full.Recovery.empty());
  EXPECT_EQ(ClipFile::ReadAll(Full.Recovery), "kept\r\n");
  EXPECT_TRUE(Full.Safe());
}

TEST_F(ClipMendsTest, ALinkAtTheLockPathIsMovedAsideAndTheLockTaken) {
  ASSERT_TRUE(MakeDirectories(Place.StateDirectory));
  const std::string Lock = Place.StateDirectory + "session-" + ClipKey(Place) + ".lock";
  const std::string Target = Dir + "outside";
  Write(Target, "not yours\r\n");
  ASSERT_EQ(symlink(Target.c_str(), Lock.c_str()), 0);
  const TClipLock First(Place);
  EXPECT_EQ(First.State(), TClipLock::lsHeld);
  EXPECT_EQ(First.Kind(), TClipLock::lkStateFile);
  EXPECT_EQ(First.Reason(), "");
  EXPECT_EQ(ClipFile::ReadAll(Target), "not yours\r\n");
  EXPECT_FALSE(IsLink(Lock));
  EXPECT_FALSE(OneNamed(Place.StateDirectory, "session-" + ClipKey(Place) + ".lock.moved-").empty());
}

TEST_F(ClipMendsTest, WithoutAUsableStateDirectoryTheClipFileItselfIsLocked) {
  // A file where the state directory should be.
  const std::string Clip = Place.Directory + "Varnoth.Man";
  ASSERT_TRUE(std::ofstream(Dir + "state").good());
  const std::string Intro =
      "The lock of the clip file cannot be kept in " + Place.StateDirectory + " (Not a directory)";
  {
    // No clip file yet: nothing to lock, and said so.
    const TClipLock None(Place);
    EXPECT_EQ(None.State(), TClipLock::lsUnsupported);
    EXPECT_EQ(None.Reason(), Intro + ": another Pellox started on the same clip file may overwrite its clips.");
  }
  Write(Clip, "clip\r\n");
  {
    TClipLock First(Place);
    EXPECT_EQ(First.State(), TClipLock::lsHeld);
    EXPECT_EQ(First.Kind(), TClipLock::lkClipFile);
    EXPECT_EQ(First.Reason(), Intro + ": the clip file itself is locked instead.");
    {
      // The lock is the open file's, so it keeps out even this process's
      // second try, under any name of the file.
      const TClipLock Second(Place);
      EXPECT_EQ(Second.State(), TClipLock::lsBusy);
      const TClipLock Upper(
          TClipPlace{.Directory = Place.Directory, .Name = "VARNOTH.MAN", .StateDirectory = Place.StateDirectory});
      EXPECT_EQ(Upper.State(), TClipLock::lsBusy);
    }
    // A save replaces the file: the lock follows it to the new one.
    ClipFile::WriteAll(Clip, "saved\r\n");
    EXPECT_TRUE(First.Follow(Clip));
    EXPECT_EQ(TClipLock(Place).State(), TClipLock::lsBusy);
    EXPECT_EQ(ClipFile::ReadAll(Clip), "saved\r\n") << "the lock changes nothing in the file";
  }
  // Released at the end, the clip file can be locked again.
  EXPECT_EQ(TClipLock(Place).State(), TClipLock::lsHeld);
}

}  // namespace

namespace {

// The program itself, started with a link planted at its session path.
TEST_F(ProgramTest, ALinkAtTheSessionPathIsMovedAsideOnceAndItsTargetNeverWritten) {
  const std::string Target = Dir + "outside";
  WriteFile("outside", "not yours\r\n");
  ASSERT_TRUE(MakeDirectories(StateDir));
  const std::string Session = SessionPath(ProgramSettings().Place);
  ASSERT_EQ(symlink(Target.c_str(), Session.c_str()), 0);
  Run({[&] { Click(AddButton()); },
       [&] {
         Type("new");
         Click(AddItemWindowAddButton());
       },
       [&] {
         // The snapshot is a file of its own.
         EXPECT_FALSE(std::filesystem::is_symlink(Session));
         CloseProgram();
       }});
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].rfind(
                "The session file " + Session + " was a symbolic link. It was moved to " + Session + ".moved-", 0),
            0u)
      << Messages[0];
  EXPECT_EQ(ReadFile("outside"), "not yours\r\n");
  EXPECT_EQ(ReadFile("Varnoth.Man"), "new\r\n");
  // Said once: the next start finds nothing in the way.
  Run({[&] { CloseProgram(); }});
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ReadFile("outside"), "not yours\r\n");
}

}  // namespace
