// The configuration file: its lines, good and bad, its place, and a file
// that is no configuration at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "app/Settings.h"

namespace {

namespace fs = std::filesystem;

// An empty field means the setting must stay unset, not that it goes unchecked.
struct TExpect {
  std::optional<std::string> Clips;
  std::optional<int> Scale;
  std::optional<bool> Sync, Paste;
  std::optional<std::string> HotKey, PasteKeys;
  std::vector<int> BadLines;
};

TEST(SettingsTest, LinesAreReadOrNamedAndSkipped) {
  const struct {
    const char* What;
    // A std::string, so that the NUL row can give its length: 13 bytes up to and including the
    // line end, plus 9 for scale = 2, make 22.
    std::string Text;
    TExpect Expect;
  } Cases[] = {
      {"empty", "", {}},
      {"every key",
       "clips = /c/Clips.Man\nscale=3\nsync = yes\nhotkey = Super+V\npaste = TRUE\npaste-keys = Shift+Insert\n",
       {"/c/Clips.Man", 3, true, true, "Super+V", "Shift+Insert", {}}},
      {"comments, blanks, CR LF and spaces",
       "# my settings\r\n\r\n   # indented comment\r\n\t scale \t=\t 2 \r\n",
       {std::nullopt, 2, {}, {}, {}, {}, {}}},
      {"the last of a key wins", "scale = 2\nscale = 4\n", {std::nullopt, 4, {}, {}, {}, {}, {}}},
      {"keys in any case", "SCALE = 2\nPaste = off\n", {std::nullopt, 2, {}, false, {}, {}, {}}},
      {"a value with '=' and '#' in it", "clips = /a=b/#c.Man", {"/a=b/#c.Man", {}, {}, {}, {}, {}, {}}},
      {"home and relative clip files", "clips = ~/x.Man\n", {"/home/u/x.Man", {}, {}, {}, {}, {}, {}}},
      {"relative to the file's directory", "clips = sub/x.Man", {"/etc/p/sub/x.Man", {}, {}, {}, {}, {}, {}}},
      {"bad lines are named, the good ones kept",
       "scale = 9\nnonsense\nsync = maybe\ncolour = red\nscale =\n= 3\npaste = 1\n",
       {std::nullopt, {}, {}, true, {}, {}, {1, 2, 3, 4, 5, 6}}},
      {"a scale that is no number",
       "scale = 2x\nscale = -1\nscale = 99999999999999999999\n",
       {std::nullopt, {}, {}, {}, {}, {}, {1, 2, 3}}},
      {"no line end at the end", "hotkey = Ctrl+Alt+C", {std::nullopt, {}, {}, {}, "Ctrl+Alt+C", {}, {}}},
      {"a NUL byte in a value", std::string("hotkey = A\0B\nscale = 2", 22), {std::nullopt, 2, {}, {}, {}, {}, {1}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<TConfigProblem> Problems;
    // The rows rely on these two paths: sub/x.Man becomes /etc/p/sub/x.Man and ~/x.Man becomes
    // /home/u/x.Man.
    const TSettings S = ParseConfig(C.Text, "/etc/p/", "/home/u", Problems);
    EXPECT_EQ(S.Clips, C.Expect.Clips);
    EXPECT_EQ(S.Scale, C.Expect.Scale);
    EXPECT_EQ(S.Sync, C.Expect.Sync);
    EXPECT_EQ(S.Paste, C.Expect.Paste);
    EXPECT_EQ(S.HotKey, C.Expect.HotKey);
    EXPECT_EQ(S.PasteKeys, C.Expect.PasteKeys);
    std::vector<int> Lines;
    for (const TConfigProblem& P : Problems) {
      Lines.push_back(P.Line);
      EXPECT_FALSE(P.Message.empty());
    }
    EXPECT_EQ(Lines, C.Expect.BadLines);
  }
}

TEST(SettingsTest, AnyBytesAreReadWithoutHarm) {
  // Random lines made of the bytes that matter to the reader: whatever they
  // hold, every line is either taken or named once, and nothing breaks.
  std::mt19937 Random(23);
  const std::string Alphabet = std::string("=# \t\r\n\0\xff", 8) + "scaleyncliphotkeytru2~/";
  for (int Round = 0; Round < 2000; ++Round) {
    std::string Text;
    const int Length = static_cast<int>(Random() % 80);
    for (int I = 0; I < Length; ++I) Text += Alphabet[Random() % Alphabet.size()];
    std::vector<TConfigProblem> Problems;
    const TSettings S = ParseConfig(Text, "/d/", "", Problems);
    const int LineCount = static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
    int Last = 0;
    for (const TConfigProblem& P : Problems) {
      EXPECT_GT(P.Line, Last) << "each line named at most once, in order";
      EXPECT_LE(P.Line, LineCount);
      Last = P.Line;
    }
    if (S.Scale) {
      EXPECT_GE(*S.Scale, 1);
      EXPECT_LE(*S.Scale, 8);
    }
    if (S.Clips) {
      EXPECT_EQ(S.Clips->front(), '/');
    }
  }
}

TEST(SettingsTest, TheFileIsFoundInItsPlaceAndOnlyARegularFileIsRead) {
  std::string Template = (fs::temp_directory_path() / "pellox-settings-XXXXXX").string();
  ASSERT_NE(mkdtemp(Template.data()), nullptr);
  const std::string Dir = Template + "/";
  std::map<std::string, std::string> Vars{{"HOME", "/h"}};
  // Vars is captured by reference, so each change below is seen by the next call while the real
  // environment stays untouched. The pointer returned lasts until that entry changes.
  const TEnvironment Env = [&](const char* Name) -> const char* {
    auto It = Vars.find(Name);
    return It == Vars.end() ? nullptr : It->second.c_str();
  };
  EXPECT_EQ(ConfigPath(Env), "/h/.config/pellox/pellox.conf");
  Vars["XDG_CONFIG_HOME"] = "relative";  // ignored, as the base directory rules say
  EXPECT_EQ(ConfigPath(Env), "/h/.config/pellox/pellox.conf");
  Vars["XDG_CONFIG_HOME"] = Dir;
  const std::string Path = ConfigPath(Env);
  EXPECT_EQ(Path, Dir + "pellox/pellox.conf");

  std::vector<TConfigProblem> Problems;
  EXPECT_FALSE(ReadConfig(Path, Env, Problems).Scale);  // none there: nothing, and no word
  EXPECT_TRUE(Problems.empty());
  fs::create_directories(Dir + "pellox");
  std::ofstream(Path) << "scale = 2\nclips = mine.Man\n";
  TSettings S = ReadConfig(Path, Env, Problems);
  EXPECT_EQ(S.Scale, 2);
  EXPECT_EQ(S.Clips, Dir + "pellox/mine.Man");
  EXPECT_TRUE(Problems.empty());

  // A FIFO must not hang the start, a directory is no file, a huge file is
  // not taken in.
  fs::remove(Path);
  // Opening a FIFO for reading normally waits until some process opens it for writing, and none
  // does here.
  ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
  S = ReadConfig(Path, Env, Problems);
  fs::remove(Path);
  fs::create_directory(Path);
  S = ReadConfig(Path, Env, Problems);
  fs::remove(Path);
  // 2 << 20 is 2,097,152 bytes. They form one comment line, so the size alone must cause the
  // problem.
  std::ofstream(Path) << std::string(2 << 20, '#');
  S = ReadConfig(Path, Env, Problems);
  ASSERT_EQ(Problems.size(), 3u);
  for (const TConfigProblem& P : Problems) EXPECT_EQ(P.Line, 0);
  fs::remove_all(Dir);
}

TEST(SettingsTest, LaterSettingsOverrideEarlierOnes) {
  TSettings File;
  File.Scale = 2;
  File.HotKey = "Super+V";
  TSettings Command;
  Command.Scale = 3;
  Command.Paste = true;
  // Only what Command sets is taken over: Scale goes from 2 to 3, Paste is filled in and HotKey
  // stays.
  File.Override(Command);
  EXPECT_EQ(File.Scale, 3);
  EXPECT_EQ(File.HotKey, "Super+V");
  EXPECT_EQ(File.Paste, true);
  // An empty optional equals neither true nor false, so an unknown word cannot pass for a no. The
  // words yess and t show that the whole word must match.
  for (const char* T : {"true", "Yes", "ON", "1"}) EXPECT_EQ(ParseTruth(T), true) << T;
  for (const char* F : {"false", "no", "Off", "0"}) EXPECT_EQ(ParseTruth(F), false) << F;
  for (const char* X : {"", "2", "yess", "t"}) EXPECT_EQ(ParseTruth(X), std::nullopt) << X;
}

}  // namespace
