// The text stack (HarfBuzz, FriBidi, ICU) is loaded when text first needs
// it: text that needs none of it is laid out, drawn and walked by clusters
// without it, exactly as the libraries would have it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/TextLayout.h"
#include "vcl/text/Clusters.h"
#include "vcl/text/Shaping.h"
#include "vcl/text/Utf8Text.h"

namespace {

// Which of the three libraries this process has mapped.
std::string LoadedTextLibraries() {
  std::ifstream In("/proc/self/maps");
  const std::string Maps{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  std::string Found;
  for (const char* Name : {"libharfbuzz", "libfribidi", "libicuuc"})
    if (Maps.find(Name) != std::string::npos) Found += std::string(Name) + " ";
  return Found;
}

// Draws Text, measures it and walks its clusters as an edit field does.
void Use(const std::string& Text) {
  TBitmap B(300, 30);
  TCanvas* C = B.Canvas();
  C->Font()->SetName("Arial");
  C->Font()->SetHeight(-13);
  C->TextOut(2, 2, Text);
  C->TextWidth(Text);
  const TTextLine Line(*C->Font(), Text);
  for (std::size_t Pos = 0; Pos < Text.size(); Pos = text::NextCluster(Text, Pos)) Line.CaretX(Pos);
  text::PrevCluster(Text, Text.size());
}

}  // namespace

TEST(TextLibraries, LatinGreekAndCyrillicTextLoadsNoneOfThem) {
  // In a process of its own, which has laid out no text before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Use("Clips: 12 (na\xC3\xAFve caf\xC3\xA9, \xC3\x85ngstr\xC3\xB6m \xC2\xA9)\r\n\t");
        Use("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA"
            "\xD0\xB8\xD0\xB9");
        Use("bytes that are not UTF-8: \xE9\xFF\x80");
        Use("\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 3 \xE2\x82\xAC\xE2\x80\xA6 \xE2\x84\xA2 \xE2\x86\x92 "
            "\xE1\xBA\x9E");
        if (!LoadedTextLibraries().empty()) {
          std::fprintf(stderr, "loaded: %s\n", LoadedTextLibraries().c_str());
          std::exit(1);
        }
        // Arabic needs all three, and they are there.
        Use("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 e\xCC\x81");
        std::fprintf(stderr, "loaded: %s\n", LoadedTextLibraries().c_str());
        std::exit(LoadedTextLibraries() == "libharfbuzz libfribidi libicuuc " ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TextLibraries, ClustersFoundWithoutIcuAreIcusOwn) {
  // A Devanagari letter joins nothing before it, and takes the text to ICU:
  // the boundaries of Text followed by it are ICU's, and must be those found
  // for Text alone, and the letter's end.
  const std::string Ka = "\xE0\xA4\x95";
  auto Check = [&](const std::string& Text) {
    std::vector<std::size_t> Expected = text::ClusterBoundaries(Text + Ka);
    ASSERT_EQ(Expected.back(), Text.size() + Ka.size());
    Expected.pop_back();
    if (Expected.empty() || Expected.back() != Text.size()) Expected.push_back(Text.size());
    EXPECT_EQ(text::ClusterBoundaries(Text), Expected) << "in \"" << Text << "\"";
  };
  for (const char* Text : {"a", "Hello, world", "a\r\nb", "\r\r\n\n", "\n\r", "x\r", "\r\n", "\x01\x7F\t\x1B",
                           "na\xC3\xAFve \xC2\xA9\xC2\xAE\xC2\xAD", "\xE9t\xE9\x80\xFF", "\xCA\xB0\xCB\x90\xCB\xBF"})
    Check(Text);
  // Every character of Latin, Greek, Cyrillic, punctuation and symbols
  // (taken without ICU), after CR LF and before CR LF and its own kind.
  const std::pair<char32_t, char32_t> Ranges[] = {{1, 0x2FF},       {0x370, 0x482},   {0x48A, 0x52F},
                                                  {0x1E00, 0x1FFF}, {0x2010, 0x2027}, {0x2030, 0x205E},
                                                  {0x2070, 0x20CF}, {0x2100, 0x2BFF}};
  for (const auto& [First, Last] : Ranges) {
    for (char32_t C = First; C <= Last; ++C) {
      std::string Text = "\r\n";
      utf8text::AppendUtf8(Text, C);
      Text += "\r\n";
      utf8text::AppendUtf8(Text, C);
      utf8text::AppendUtf8(Text, C);
      const std::vector<std::size_t> Boundaries = text::ClusterBoundaries(Text);
      std::vector<std::size_t> Expected = text::ClusterBoundaries(Text + Ka);
      Expected.pop_back();
      ASSERT_EQ(Boundaries, Expected) << "U+" << std::hex << static_cast<unsigned>(C);
    }
  }
}
