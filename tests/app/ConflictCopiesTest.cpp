// The conflict copies synchronisation tools leave beside the clip file: which
// names are theirs, which files are taken, and that a copy leaves the
// synchronised folder only once its lines are in the saved clip file.
#include "app/ConflictCopies.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/ClipFile.h"

namespace {

namespace fs = std::filesystem;
using TLines = std::vector<std::string>;

// Each name is tested against "Varnoth.Man". Two shapes match: the stem, ".sync-conflict-", eight
// digits, six digits and seven capitals or digits, then the extension; or the stem, a space and
// one bracketed note saying conflict or conflicted copy, then the extension. Rows such as the
// seven-digit date or the six-character device break just one part of a shape.
TEST(ConflictCopiesNames, TheToolsNamesMatchAndNoOthers) {
  struct Case {
    const char* FileName;
    bool Match;
  };
  const Case Cases[] = {
      {"Varnoth.sync-conflict-20240501-143012-ABCDEF7.Man", true},
      {"varnoth.sync-conflict-20240501-143012-ABCDEF7.MAN", true},  // stem and extension in any case
      {"Varnoth (conflicted copy 2024-05-01 143012).Man", true},
      {"Varnoth (Ann's conflicted copy 2024-05-01).Man", true},
      {"Varnoth (conflicted copy).Man", true},
      {"Varnoth (conflict 2024-05-01-14-30-12).Man", true},
      {"VARNOTH (conflict).man", true},
      {"Varnoth.Man", false},  // the clip file itself
      {"Varnoth.Man.bak", false},
      {"Other.sync-conflict-20240501-143012-ABCDEF7.Man", false},  // another stem
      {"Varnoth2.sync-conflict-20240501-143012-ABCDEF7.Man", false},
      {"Varnoth.sync-conflict-20240501-143012-ABCDEF7.Txt", false},             // another extension
      {"Varnoth.sync-conflict-20240501-143012-ABCDEF7.Man.tmp-Ab12Cd", false},  // a save's temporary
      {"Varnoth (conflicted copy 2024-05-01).Man.tmp-Ab12Cd", false},
      {".syncthing.Varnoth.sync-conflict-20240501-143012-ABCDEF7.Man.tmp", false},  // Syncthing's temporary
      {"Varnoth.sync-conflict-2024050-143012-ABCDEF7.Man", false},                  // a digit short
      {"Varnoth.sync-conflict-20240501-143012-ABCDEF.Man", false},                  // a short device
      {"Varnoth.sync-conflict-20240501-143012-abcdef7.Man", false},                 // not a device's characters
      {"Varnoth.sync-conflict-20240501-143012-ABCDEF7-x.Man", false},
      {"Varnoth (copy).Man", false},
      {"Varnoth (conflicts).Man", false},
      {"Varnoth(conflict).Man", false},
      {"Varnoth (conflict) (conflict).Man", false},
      {"Varnoth (conflict", false},
      {".Man", false},
      {"", false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ConflictCopies::IsConflictCopyOf(C.FileName, "Varnoth.Man"), C.Match) << C.FileName;
  // A clip file named without an extension, and one named by --clips.
  EXPECT_TRUE(ConflictCopies::IsConflictCopyOf("clips.sync-conflict-20240501-143012-ABCDEF7", "clips"));
  EXPECT_TRUE(ConflictCopies::IsConflictCopyOf("clips (conflict 1)", "clips"));
  // The last dot splits the clip file's name: "my.clips.txt" gives the stem "my.clips" and the
  // extension ".txt", with the mark between them. Splitting at the first dot would miss this copy.
  EXPECT_TRUE(ConflictCopies::IsConflictCopyOf("my.clips.sync-conflict-20240501-143012-ABCDEF7.txt", "my.clips.txt"));
  EXPECT_FALSE(ConflictCopies::IsConflictCopyOf("clips.sync-conflict-20240501-143012-ABCDEF7.Man", "clips"));
}

TEST(ConflictCopiesLines, TheCopysLinesTheListLacksInTheCopysOrderOnce) {
  struct Case {
    TLines List, Copy, Missing;
  };
  // Lines are compared by content, not place: with the list a, b and the copy b, c, a, d only c
  // and d are missing. A repeated line is given once, and an empty line counts like the others, so
  // x, empty, x against an empty list gives x and empty.
  const Case Cases[] = {
      {{"a", "b"}, {"a", "b"}, {}},       {{"a", "b"}, {"b", "c", "a", "d"}, {"c", "d"}},
      {{}, {"x", "", "x"}, {"x", ""}},    {{"a"}, {}, {}},
      {{"", "a"}, {"", "b", "b"}, {"b"}},
  };
  for (const Case& C : Cases) EXPECT_EQ(ConflictCopies::MissingLines(C.List, C.Copy), C.Missing);
}

// Folder plays the synchronised folder and State the program's own directory, both under a fresh
// temporary directory for each test. SetUp makes Folder but leaves State only named, so a move has
// to create it.
class ConflictCopiesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer, and
    // Template holds the real path afterwards.
    std::string Template = (fs::temp_directory_path() / "pellox-conflicts-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template + "/";
    Folder = Dir + "folder/";
    State = Dir + "state/";
    ASSERT_EQ(mkdir(Folder.c_str(), 0755), 0);
  }
  void TearDown() override { fs::remove_all(Dir); }
  static void Write(const std::string& Path, const std::string& Bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the next call reads it; binary mode keeps \r\n as given.
    std::ofstream(Path, std::ios::binary) << Bytes;
  }
  TLines StateNames() const {
    TLines Names;
    // Iterating a directory that does not exist throws, and State is absent until the first move,
    // so an absent one counts as empty.
    if (fs::exists(State))
      for (const auto& Entry : fs::directory_iterator(State)) Names.push_back(Entry.path().filename().string());
    return Names;
  }
  std::string Dir, Folder, State;
};

TEST_F(ConflictCopiesTest, OnlyRegularFilesAreFound) {
  const std::string A = "Varnoth.sync-conflict-20240501-143012-ABCDEF7.Man";
  const std::string B = "Varnoth (conflicted copy 2024-05-01).Man";
  Write(Folder + A, "a\r\n");
  Write(Folder + B, "b\r\n");
  Write(Folder + "Varnoth.Man", "clip\r\n");
  Write(Dir + "elsewhere", "not a copy\r\n");
  ASSERT_EQ(mkdir((Folder + "Varnoth (conflict dir).Man").c_str(), 0755), 0);
  ASSERT_EQ(symlink((Dir + "elsewhere").c_str(), (Folder + "Varnoth (conflict link).Man").c_str()), 0);
  // Opening a pipe for reading would block until a writer came, so code that took it for a copy
  // could hang.
  ASSERT_EQ(mkfifo((Folder + "Varnoth (conflict pipe).Man").c_str(), 0644), 0);
  // The expected order is by name, not by creation: the space after the stem in B sorts before the
  // dot in A.
  EXPECT_EQ(ConflictCopies::Find(Folder, "Varnoth.Man"), (TLines{Folder + B, Folder + A}));
  EXPECT_EQ(ConflictCopies::Find(Folder, "VARNOTH.MAN"), (TLines{Folder + B, Folder + A}));
  EXPECT_EQ(ConflictCopies::Find(Dir + "missing/", "Varnoth.Man"), TLines{});
  // A link is never read through.
  EXPECT_EQ(ConflictCopies::ReadLines(Folder + A), TLines{"a"});
  EXPECT_THROW(ConflictCopies::ReadLines(Folder + "Varnoth (conflict link).Man"), std::exception);
}

TEST_F(ConflictCopiesTest, ACopyMovesIntoTheStateDirectoryOnlyOnceItsLinesAreSaved) {
  // With no mask the modes are exactly those asked for, so the 0600 checked below cannot come from
  // the umask. The mask belongs to the whole process, hence the restore at the end.
  const mode_t OldMask = umask(0);
  const std::string Copy = Folder + "Varnoth.sync-conflict-20240501-143012-ABCDEF7.Man";
  const std::string Clip = Folder + "Varnoth.Man";
  Write(Copy, "one\r\nfrom b\r\n");
  ASSERT_EQ(chmod(Copy.c_str(), 0666), 0);
  // Not yet in the saved clip file (or no clip file at all): it stays.
  for (const char* Saved : {static_cast<const char*>(nullptr), "one\r\nfrom a\r\n"}) {
    // The first round has no clip file; the second has one that holds "one" but lacks "from b".
    // One missing line is enough to keep the copy in place.
    if (Saved) Write(Clip, Saved);
    const ConflictCopies::TMoveOutcome Kept = ConflictCopies::MoveIntoState(Copy, State, Clip);
    EXPECT_EQ(Kept.MovedTo, "");
    EXPECT_NE(Kept.Error, "");
    EXPECT_EQ(ClipFile::ReadAll(Copy), "one\r\nfrom b\r\n");
    EXPECT_EQ(StateNames(), TLines{});
  }
  // Saved: it goes, under a dated name of the state directory, for this
  // user only.
  Write(Clip, "one\r\nfrom a\r\nfrom b\r\n");
  const ConflictCopies::TMoveOutcome Moved = ConflictCopies::MoveIntoState(Copy, State, Clip);
  EXPECT_EQ(Moved.Error, "");
  ASSERT_EQ(Moved.MovedTo.rfind(State + "conflict-20", 0), 0u) << Moved.MovedTo;
  EXPECT_EQ(Moved.MovedTo.substr(Moved.MovedTo.size() - 4), ".Man");
  EXPECT_FALSE(fs::exists(Copy));
  EXPECT_EQ(ClipFile::ReadAll(Moved.MovedTo), "one\r\nfrom b\r\n");
  struct stat Info {};
  ASSERT_EQ(stat(Moved.MovedTo.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
  // A second copy the same second takes a free name.
  Write(Copy, "from a\r\n");
  // The clip file already holds "from a", so this copy may go at once. The first moved file is
  // read again below to see that it was not overwritten.
  const ConflictCopies::TMoveOutcome Second = ConflictCopies::MoveIntoState(Copy, State, Clip);
  EXPECT_EQ(Second.Error, "");
  EXPECT_NE(Second.MovedTo, Moved.MovedTo);
  EXPECT_EQ(ClipFile::ReadAll(Moved.MovedTo), "one\r\nfrom b\r\n");
  EXPECT_EQ(StateNames().size(), 2u);
  umask(OldMask);
}

TEST_F(ConflictCopiesTest, ALinkNamedAsACopyIsNeverMovedNorItsTargetTouched) {
  const std::string Target = Dir + "elsewhere";
  const std::string Link = Folder + "Varnoth (conflict 1).Man";
  const std::string Clip = Folder + "Varnoth.Man";
  // The target's one line is in the clip file too, so no line is missing and the refusal can come
  // only from the path being a link.
  Write(Target, "one\r\n");
  Write(Clip, "one\r\n");
  ASSERT_EQ(symlink(Target.c_str(), Link.c_str()), 0);
  const ConflictCopies::TMoveOutcome Outcome = ConflictCopies::MoveIntoState(Link, State, Clip);
  EXPECT_EQ(Outcome.MovedTo, "");
  EXPECT_NE(Outcome.Error, "");
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(ClipFile::ReadAll(Target), "one\r\n");
}

}  // namespace
