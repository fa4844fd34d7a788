// The session snapshot as the program keeps it: written after changes at
// most once a second, removed by a clean end, offered after a crash; and
// the temporaries of interrupted saves cleared at start.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ProgramFixture.h"
#include "app/ClipFile.h"
#include "app/Session.h"

namespace {

using TClips = std::vector<std::string>;

std::string SessionFile() { return SessionPath(ProgramSettings().Place); }

// The session file's contents once the writing thread has written Expected
// (or after five seconds, whatever it holds then).
std::string SessionWhen(const std::string& Expected) {
  std::string Now;
  for (int Try = 0; Try < 500; ++Try) {
    std::error_code Missing;
    if (std::filesystem::exists(SessionFile(), Missing)) Now = ClipFile::ReadAll(SessionFile());
    if (Now == Expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Now;
}

ino_t Inode(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 ? Info.st_ino : 0;
}

TEST_F(ProgramTest, SessionFollowsChangesAtMostOnceASecondAndGoesAtACleanEnd) {
  WriteFile("Varnoth.Man", "a\r\nb\r\nc\r\nd\r\n");
  ino_t Written = 0;
  Run({[&] {
         EXPECT_FALSE(std::filesystem::exists(SessionFile())) << "no snapshot before a change";
         // Three changes at once: the first is written at once, the others
         // together a second later.
         for (int I = 0; I < 3; ++I) Form1->ZClick(Form1->Z);
       },
       [&] {
         EXPECT_EQ(Clips(), TClips{"d"});
         EXPECT_EQ(SessionWhen("b\r\nc\r\nd\r\n"), "b\r\nc\r\nd\r\n");
       },
       [&] {
         EXPECT_EQ(SessionWhen("d\r\n"), "d\r\n");
         Written = Inode(SessionFile());
       },
       // Nothing changes: nothing is written (every write is a new file).
       [&] {}, [&] { EXPECT_EQ(Inode(SessionFile()), Written); },
       // Each kind of change is snapshot: add, sort, clear, restore.
       [&] { Click(Form1->HemisphereButton6); },
       [&] {
         Type("A");
         Click(Form4->BI_PlasmaButton1);
       },
       [&] {
         EXPECT_EQ(SessionWhen("d\r\nA\r\n"), "d\r\nA\r\n");
         Click(Form1->HemisphereButton2);
       },
       [&] {
         EXPECT_EQ(SessionWhen("A\r\nd\r\n"), "A\r\nd\r\n");
         Click(Form1->HemisphereButton7);
       },
       [&] {
         EXPECT_EQ(SessionWhen(""), "");
         Click(Form1->Rest);
       },
       [&] {
         EXPECT_EQ(SessionWhen("a\r\nb\r\nc\r\nd\r\n"), "a\r\nb\r\nc\r\nd\r\n");
         CloseProgram();
       }});
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ReadFile("Varnoth.Man"), "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_FALSE(std::filesystem::exists(SessionFile()));
  EXPECT_EQ(StateNames(), TClips{});
}

TEST_F(ProgramTest, AfterACrashTheSessionsClipsAreOffered) {
  struct Case {
    const char* What;
    std::uint16_t Answer;
    bool Restored;
  };
  const Case Cases[] = {
      {"Enter: Yes", VK_RETURN, true},
      {"Y", 'Y', true},
      {"N", 'N', false},
      {"Escape: No", VK_ESCAPE, false},
  };
  const std::string Question = "Pellox did not end properly last time. Restore the 2 clips it had then?";
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    WriteFile("Varnoth.Man", "old\r\n");
    // A run that ends without saving, as a crash or kill -9 ends it.
    ProgramSettings().SaveAtEnd = false;
    Run({[&] { Click(Form1->HemisphereButton6); },
         [&] {
           Type("one");
           Click(Form4->BI_PlasmaButton1);
         },
         [&] {
           EXPECT_EQ(SessionWhen("old\r\none\r\n"), "old\r\none\r\n");
           CloseProgram();
         }});
    ProgramSettings().SaveAtEnd = true;
    Answers = {C.Answer};
    Run({[&] {
      EXPECT_EQ(Messages, TClips{Question});
      EXPECT_EQ(Clips(), (C.Restored ? TClips{"old", "one"} : TClips{"old"}));
      CloseProgram();
    }});
    EXPECT_EQ(ReadFile("Varnoth.Man"), C.Restored ? "old\r\none\r\n" : "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(SessionFile()));
    // Declined, the session is kept under a dated name, and not offered again.
    const TClips Kept = StateNames();
    if (C.Restored) {
      EXPECT_EQ(Kept, TClips{});
    } else {
      ASSERT_EQ(Kept.size(), 1u);
      EXPECT_EQ(Kept[0].rfind("session-20", 0), 0u) << Kept[0];
      EXPECT_EQ(ClipFile::ReadAll(StateDir + Kept[0]), "old\r\none\r\n");
      std::filesystem::remove(StateDir + Kept[0]);
    }
    Run({[&] { CloseProgram(); }});
    EXPECT_TRUE(Messages.empty());
  }
}

TEST_F(ProgramTest, StaleTemporariesGoAtStartOnlyForTheLockHolder) {
  for (bool Exclusive : {false, true}) {
    SCOPED_TRACE(Exclusive ? "holds the lock" : "no lock");
    ProgramSettings().Place.Exclusive = Exclusive;
    WriteFile("Varnoth.Man", "a\r\n");
    WriteFile("Varnoth.Man.tmp-Ab12Cd", "half a sa");
    WriteFile("Notes.tmp-Ab12Cd", "somebody else's");
    std::filesystem::create_directories(StateDir);
    const std::string SessionTemp = SessionFile() + ".tmp-Zz99Yy";
    std::ofstream(SessionTemp) << "half a session";
    Run({[&] { CloseProgram(); }});
    EXPECT_EQ(FileNames(), (Exclusive ? TClips{"Notes.tmp-Ab12Cd", "Varnoth.Man"}
                                      : TClips{"Notes.tmp-Ab12Cd", "Varnoth.Man", "Varnoth.Man.tmp-Ab12Cd"}));
    EXPECT_EQ(std::filesystem::exists(SessionTemp), !Exclusive);
    EXPECT_EQ(ReadFile("Varnoth.Man"), "a\r\n");
  }
}

}  // namespace
