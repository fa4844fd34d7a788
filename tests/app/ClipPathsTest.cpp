// Where the clip file lives: the option, the environment, the program's
// directory and the XDG places; the key that names one clip file whatever
// name it goes by.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/ClipPaths.h"
#include "vcl/core/Classes.h"

namespace {

namespace fs = std::filesystem;

// Checks where the clip file is looked for, how a clip file gets its key and how directories and
// free names are made, against a real directory tree. The fixture gives every test an empty
// temporary directory of its own, and the tests build files, links and permission bits in it
// before calling the functions under test. The environment is passed in as a function, so the
// process's own variables play no part in the choice.
class ClipPathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the string must be writable; the slash added to
    // Dir afterwards lets names be appended directly.
    std::string Template = (fs::temp_directory_path() / "pellox-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template + "/";
  }
  void TearDown() override {
    std::error_code Ignored;
    // Without write permission on these directories a user other than root could not delete what
    // lies in them. Tests that never made them just get an error, which is dropped.
    fs::permissions(Dir + "readonly", fs::perms::owner_all, Ignored);
    fs::permissions(Dir + "readonly-with-file", fs::perms::owner_all, Ignored);
    fs::remove_all(Dir, Ignored);
  }
  std::string Dir;
};

TEST_F(ClipPathsTest, ClipFileIsChosenInItsOrder) {
  const std::string Writable = Dir + "writable/", ReadOnly = Dir + "readonly/";
  ASSERT_EQ(mkdir(Writable.c_str(), 0755), 0);
  // Not writable by its bits, for root too (a system install under /usr).
  ASSERT_EQ(mkdir(ReadOnly.c_str(), 0555), 0);
  // A portable copy: the program with its clip file (any case) beside it.
  const std::string Portable = Dir + "portable/", ReadOnlyWithFile = Dir + "readonly-with-file/";
  ASSERT_EQ(mkdir(Portable.c_str(), 0755), 0);
  std::ofstream(Portable + "VARNOTH.man") << "a\r\n";
  // The bits are taken away last: in a directory that starts as 0555, an ordinary user could not
  // create the file.
  ASSERT_EQ(mkdir(ReadOnlyWithFile.c_str(), 0755), 0);
  std::ofstream(ReadOnlyWithFile + "Varnoth.Man") << "a\r\n";
  ASSERT_EQ(chmod(ReadOnlyWithFile.c_str(), 0555), 0);
  char Cwd[4096];
  ASSERT_NE(getcwd(Cwd, sizeof Cwd), nullptr);
  using TEnv = std::map<std::string, std::string>;
  struct Case {
    const char* What;
    std::optional<std::string> Option;
    TEnv Env;
    std::string ProgramDir;
    std::string Directory, Name;
    bool MakeDirectory;
  };
  // An empty PELLOX_CLIPS counts as unset: with "" and HOME "/h" the choice goes on to the
  // program's directory or the data home. Name is expected as "Varnoth.Man" even where the file on
  // disk is spelled "VARNOTH.man".
  const Case Cases[] = {
      {"option", "/x/My Clips.txt", {{"PELLOX_CLIPS", "/y/e.txt"}}, Writable, "/x/", "My Clips.txt", false},
      {"relative option", "sub/c.txt", {}, Writable, std::string(Cwd) + "/sub/", "c.txt", false},
      {"environment", std::nullopt, {{"PELLOX_CLIPS", "/y/e.txt"}}, ReadOnly, "/y/", "e.txt", false},
      {"beside the program, where a clip file lies",
       std::nullopt,
       {{"PELLOX_CLIPS", ""}, {"HOME", "/h"}},
       Portable,
       Portable,
       "Varnoth.Man",
       false},
      {"not beside the program without a clip file there (a build tree)",
       std::nullopt,
       {{"PELLOX_CLIPS", ""}, {"HOME", "/h"}},
       Writable,
       "/h/.local/share/pellox/",
       "Varnoth.Man",
       true},
      {"not beside the program in a directory it may not write",
       std::nullopt,
       {{"HOME", "/h"}},
       ReadOnlyWithFile,
       "/h/.local/share/pellox/",
       "Varnoth.Man",
       true},
      {"data home",
       std::nullopt,
       {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}},
       ReadOnly,
       "/d/pellox/",
       "Varnoth.Man",
       true},
      {"relative data home is ignored",
       std::nullopt,
       {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h/"}},
       ReadOnly,
       "/h/.local/share/pellox/",
       "Varnoth.Man",
       true},
      {"default data home",
       std::nullopt,
       {{"HOME", "/h"}},
       Dir + "missing/",
       "/h/.local/share/pellox/",
       "Varnoth.Man",
       true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Returns nullptr for a variable that is not set, as distinct from "" for an empty one. The
    // pointer leads into C.Env and stays good for this round of the loop.
    const TEnvironment Env = [&](const char* Name) -> const char* {
      auto It = C.Env.find(Name);
      return It == C.Env.end() ? nullptr : It->second.c_str();
    };
    const TClipPlace Place = ChooseClipPlace(C.Option, Env, C.ProgramDir);
    EXPECT_EQ(Place.Directory, C.Directory);
    EXPECT_EQ(Place.Name, C.Name);
    EXPECT_EQ(Place.MakeDirectory, C.MakeDirectory);
    EXPECT_FALSE(Place.Exclusive);
    const auto It = C.Env.find("HOME");
    if (It != C.Env.end()) {
      // HOME "/h" and "/h/" must both give "/h/.local/state/pellox/", without a doubled slash.
      EXPECT_EQ(Place.StateDirectory, It->second + (It->second.back() == '/' ? "" : "/") + ".local/state/pellox/");
    }
  }
  const TEnvironment State = [](const char* Name) -> const char* {
    return std::string(Name) == "XDG_STATE_HOME" ? "/s" : nullptr;
  };
  EXPECT_EQ(StateDirectory(State), "/s/pellox/");
  // Neither option ends in a usable file name: the first stops at a slash, the second at "..".
  for (const std::string Bad : {"dir/", "/x/.."}) EXPECT_THROW(ChooseClipPlace(Bad, State, Writable), Exception);
}

TEST_F(ClipPathsTest, KeyIsTheSameForEveryNameOfOneClipFile) {
  ASSERT_EQ(mkdir((Dir + "clips").c_str(), 0755), 0);
  ASSERT_EQ(symlink("clips", (Dir + "link").c_str()), 0);
  auto Key = [&](const std::string& Directory, const std::string& Name) {
    return ClipKey(TClipPlace{.Directory = Dir + Directory, .Name = Name, .StateDirectory = {}});
  };
  // Taken while no clip file exists yet; creating it later, in another case, must not change the
  // key.
  const std::string Before = Key("clips/", "Varnoth.Man");
  EXPECT_EQ(Before.size(), 16u);
  std::ofstream(Dir + "clips/VARNOTH.MAN") << "a\r\n";
  ASSERT_EQ(symlink("clips/VARNOTH.MAN", (Dir + "file link").c_str()), 0);
  // These reach the same file by its default spelling, by another case, through a linked directory
  // and through a link to the file itself.
  for (const auto& [Directory, Name] : std::vector<std::pair<std::string, std::string>>{
           {"clips/", "Varnoth.Man"}, {"clips/", "varnoth.man"}, {"link/", "Varnoth.MAN"}, {"", "file link"}})
    EXPECT_EQ(Key(Directory, Name), Before) << Directory << Name;
  EXPECT_NE(Key("clips/", "Other.Man"), Before);
  EXPECT_NE(Key("", "Varnoth.Man"), Before);
}

TEST_F(ClipPathsTest, DirectoriesAreMadeWithTheirParentsAndFreeNamesFound) {
  // One call makes all three levels; the mode is then checked on the innermost.
  EXPECT_TRUE(MakeDirectories(Dir + "a/b/c/"));
  struct stat Info {};
  ASSERT_EQ(stat((Dir + "a/b/c").c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  std::ofstream(Dir + "file") << "";
  // A plain file stands where a parent directory is needed, which is reported by the result and
  // not by an exception.
  EXPECT_FALSE(MakeDirectories(Dir + "file/sub/"));
  EXPECT_EQ(FreeName(Dir, "x", ".Man"), "x.Man");
  std::ofstream(Dir + "x.Man") << "";
  std::ofstream(Dir + "x-2.Man") << "";
  // Numbering starts at 2, so with "x.Man" and "x-2.Man" taken the next free name is "x-3.Man".
  EXPECT_EQ(FreeName(Dir, "x", ".Man"), "x-3.Man");
  // Compares just the length, 17 characters, so the test holds whatever digits the stamp has.
  EXPECT_EQ(FileTimeStamp(0).size(), std::string("1970-01-01-000000").size());
}

}  // namespace
