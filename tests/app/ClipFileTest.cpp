// The clip file's routines on their own: splitting and joining, finding the
// file by name in any case, and the errors of reading and writing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/ClipFile.h"
#include "vcl/core/Classes.h"

namespace {

using TClips = std::vector<std::string>;

// In these cases a CR LF pair counts as one line end, any other CR or LF as one by itself. A line
// end closes a clip and does not open another, so "a\r\nb\r\n" gives two clips, not a third empty
// one.
TEST(ClipFileTest, SplitEndsLinesAtCrLfOrBoth) {
  struct Case {
    std::string Text;
    TClips Clips;
  };
  const Case Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"\n", {""}},
      {std::string("ab\0\r\ncd", 7), {"ab"}},
      {"tab\tand \xFF byte", {"tab\tand \xFF byte"}},
  };
  for (const Case& C : Cases) EXPECT_EQ(ClipFile::Split(C.Text), C.Clips) << ::testing::PrintToString(C.Text);
  // Join puts CR LF after the last clip too. That keeps no clips ("") apart from one empty clip
  // ("\r\n").
  EXPECT_EQ(ClipFile::Join({}), "");
  EXPECT_EQ(ClipFile::Join({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// With false as its second argument the reader treats the text as a part that may go on, so it
// holds back a clip whose end is not yet certain. In "a\r\r" the first CR surely ends "a", as no
// LF follows it; the second is left over, at offset 2. A NUL settles the matter: in "a\nb\0c" it
// ends "b" without a line end, and Taken stays on the NUL, at 3.
TEST(ClipFileTest, ReaderOfAnUnfinishedTextWaitsForLineEnds) {
  struct Case {
    std::string Text;
    TClips Clips;
    std::size_t Taken;  // where the rest, not yet a clip, begins
    bool Nul;
  };
  const Case Cases[] = {
      {"a\r\nb", {"a"}, 3, false},  // b may go on
      {"a\r", {}, 0, false},        // an LF may follow the CR
      {"a\r\r", {"a"}, 2, false},   // the second CR may start a CR LF
      {"a\nb\n", {"a", "b"}, 4, false},
      {std::string("a\nb\0c", 5), {"a", "b"}, 3, true},
      {std::string("\0", 1), {}, 0, true},
      {"", {}, 0, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(::testing::PrintToString(C.Text));
    ClipFile::TClipReader Reader(C.Text, false);
    TClips Clips;
    // Taken and AtNul are checked after Next has returned false, when they describe where the
    // reader stopped.
    for (std::string_view Clip; Reader.Next(Clip);) Clips.emplace_back(Clip);
    EXPECT_EQ(Clips, C.Clips);
    EXPECT_EQ(Reader.Taken(), C.Taken);
    EXPECT_EQ(Reader.AtNul(), C.Nul);
  }
}

TEST(ClipFileTest, ReadingFromAnySourceInAnyPiecesGivesTheClipsOfTheWholeText) {
  // Texts of line ends, NULs and letters, read through pieces of a few bytes
  // (lines outgrow them) by reads that stop short anywhere.
  std::mt19937 Random(15);
  const char Bytes[] = {'a', 'b', '\r', '\n', '\0'};
  for (int Round = 0; Round < 2000; ++Round) {
    std::string Text(Random() % 40, ' ');
    // NUL stands last in Bytes, so % 4 leaves it out. It comes up for about one byte in twenty
    // (1/4 * 1/5), which leaves many of these texts, at most 39 bytes long, without one.
    for (char& C : Text) C = Bytes[Random() % (Random() % 4 == 0 ? 5 : 4)];
    const std::size_t Piece = 1 + Random() % 6;
    std::size_t At = 0;
    auto Read = [&](char* To, std::size_t Room) {
      // The 1 + keeps a short read from returning 0 while text and room remain; 0 means the end of
      // the source.
      const std::size_t N = std::min({Room, Text.size() - At, static_cast<std::size_t>(1 + Random() % 8)});
      std::copy_n(Text.data() + At, N, To);
      At += N;
      return N;
    };
    TClips Clips;
    const std::size_t Dropped = ClipFile::ReadClipsFrom(
        Read, [&Clips](std::string_view Clip) { Clips.emplace_back(Clip); }, Piece);
    SCOPED_TRACE(::testing::PrintToString(Text) + " in pieces of " + std::to_string(Piece));
    // Split, tested above with fixed texts, gives the expected clips. ASSERT ends the test at the
    // first bad round, with its text and piece size in the trace.
    ASSERT_EQ(Clips, ClipFile::Split(Text));
    const std::size_t Nul = Text.find('\0');
    // The count includes the NUL itself: "ab\0c" drops 2 bytes. To know it, the reader has to go
    // on to the end of the source after the NUL.
    ASSERT_EQ(Dropped, Nul == std::string::npos ? 0 : Text.size() - Nul);
  }
}

class ClipDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Template = (std::filesystem::temp_directory_path() / "pellox-clipfile-XXXXXX").string();
    // mkdtemp writes the directory's real name over the X's in Template, so Dir must be set after
    // it.
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template + "/";
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  void Write(const std::string& Name, const std::string& Bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when Write returns.
    std::ofstream(Dir + Name, std::ios::binary) << Bytes;
  }
  std::string Dir;
};

TEST_F(ClipDirTest, FindMatchesNamesInAnyCaseAndSkipsDirectories) {
  EXPECT_EQ(ClipFile::Find(Dir, "Varnoth.MAN"), std::nullopt);
  EXPECT_EQ(ClipFile::Find(Dir + "missing/", "Varnoth.MAN"), std::nullopt);
  ASSERT_EQ(mkdir((Dir + "VARNOTH.MAN").c_str(), 0755), 0);
  EXPECT_EQ(ClipFile::Find(Dir, "Varnoth.MAN"), std::nullopt);
  Write("varnoth.man", "x");
  Write("Varnoth.mAN", "y");
  Write("Varnoth.Man.bak", "z");
  // 'V' sorts before 'v', so this file wins over varnoth.man. The directory VARNOTH.MAN would come
  // before both if it counted, and the .bak name matches just in part.
  EXPECT_EQ(ClipFile::Find(Dir, "Varnoth.MAN"), Dir + "Varnoth.mAN");
}

TEST_F(ClipDirTest, ReadAndWriteErrorsNameThePath) {
  try {
    ClipFile::ReadAll(Dir + "none");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& E) {
    // A CR parts the path from the system's reason; the messages checked in the program tests have
    // an LF there.
    EXPECT_EQ(std::string(E.what()), "Cannot open file " + Dir + "none\rNo such file or directory");
  }
  // A directory opens but cannot be read as a file.
  EXPECT_THROW(ClipFile::ReadAll(Dir), Exception);
  try {
    ClipFile::WriteAll(Dir + "no/such/place", "a\r\n");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot create file " + Dir + "no/such/place\rNo such file or directory");
  }
  // WriteRefusal returns the reason alone instead of throwing. An empty string means no refusal,
  // also for a file that does not exist yet.
  EXPECT_EQ(ClipFile::WriteRefusal(Dir + "no/such/place"), "No such file or directory");
  EXPECT_EQ(ClipFile::WriteRefusal(Dir + "Varnoth.Man"), "");
}

TEST_F(ClipDirTest, WriteReplacesTheFileAndKeepsLinksAndPermissions) {
  Write("target", "old\r\n");
  chmod((Dir + "target").c_str(), 0600);
  ASSERT_EQ(symlink("target", (Dir + "Varnoth.Man").c_str()), 0);
  // The new text has to reach the target through the link. Replacing the name Varnoth.Man itself
  // would turn the link into a plain file and leave the old text in target.
  ClipFile::WriteAll(Dir + "Varnoth.Man", "new\r\n");
  struct stat Link {
  }, Target{};
  ASSERT_EQ(lstat((Dir + "Varnoth.Man").c_str(), &Link), 0);
  EXPECT_TRUE(S_ISLNK(Link.st_mode));
  ASSERT_EQ(stat((Dir + "target").c_str(), &Target), 0);
  EXPECT_EQ(Target.st_mode & 07777, 0600u);
  EXPECT_EQ(ClipFile::ReadAll(Dir + "target"), "new\r\n");
  // A large file is read whole.
  const std::string Large(3 << 20, 'x');
  ClipFile::WriteAll(Dir + "large", Large);
  EXPECT_EQ(ClipFile::ReadAll(Dir + "large"), Large);
  // The three entries are target, Varnoth.Man and large; a temporary file left by a write would be
  // a fourth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 3);
}

TEST_F(ClipDirTest, ReadingInPiecesGivesTheClipsOfTheWholeText) {
  // The file is read a megabyte at a time: line ends, a NUL and a long line
  // placed across the pieces' borders.
  const std::size_t Piece = 1 << 20;
  // The text is cut to exactly Size bytes, even within a clip, so what a case appends starts at a
  // known offset. After Filler(Piece - 1) a CR is the last byte of the first piece and its LF the
  // first byte of the second.
  auto Filler = [](std::size_t Size) {
    std::string S;
    while (S.size() < Size) S += "clip " + std::to_string(S.size()) + "\r\n";
    return S.substr(0, Size);
  };
  struct Case {
    const char* What;
    std::string Text;
  };
  const Case Cases[] = {
      {"CR LF across a border", Filler(Piece - 1) + "\r\nafter\r\n"},
      {"CR alone at a border", Filler(Piece - 1) + "\rafter"},
      {"CR CR at a border", Filler(Piece - 2) + "x\r\rafter\n"},
      {"a line of three pieces", "first\n" + std::string(3 * Piece + 5, 'L') + "\nlast"},
      {"a NUL in the second piece", Filler(Piece + 10) + std::string("end\0dropped\r\nclips\r\n", 20)},
      {"a NUL first", std::string("\0a\r\n", 4)},
      {"no line end at the end", Filler(2 * Piece) + "tail"},
      {"empty", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Write("clips", C.Text);
    TClips Clips;
    const std::size_t Dropped =
        ClipFile::ReadClips(Dir + "clips", [&Clips](std::string_view Clip) { Clips.emplace_back(Clip); });
    // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of clips.
    EXPECT_TRUE(Clips == ClipFile::Split(C.Text));
    const std::size_t Nul = C.Text.find('\0');
    EXPECT_EQ(Dropped, Nul == std::string::npos ? 0 : C.Text.size() - Nul);
  }
  EXPECT_THROW(ClipFile::ReadClips(Dir + "none", [](std::string_view) {}), Exception);
  EXPECT_THROW(ClipFile::ReadClips(Dir, [](std::string_view) {}), Exception);
}

}  // namespace
