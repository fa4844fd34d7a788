// Without the text stack's libraries (one missing, unreadable or lacking a
// function, as the test's LD_LIBRARY_PATH arranges), text still draws:
// unshaped, in the order it is written, every character a cluster of its
// own, and the program says so once on its standard error stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vcl/graphics/FontEngine.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/TextLayout.h"
#include "vcl/text/Clusters.h"
#include "vcl/text/Shaping.h"
#include "vcl/text/TextLibraries.h"
#include "vcl/text/Utf8Text.h"

TEST(TextFallback, TextDrawsUnshapedInLogicalOrderAndTheLossIsSaidOnce) {
  // The standard error stream into a file meanwhile.
  char Name[] = "/tmp/pellox-stderr-XXXXXX";
  const int File = mkstemp(Name);
  ASSERT_GE(File, 0);
  std::fflush(stderr);
  const int Saved = dup(2);
  dup2(File, 2);

  EXPECT_FALSE(text::CanShape());
  EXPECT_EQ(text::TextLibraries(), nullptr);
  TBitmap B(200, 30);
  TCanvas* C = B.Canvas();
  C->Font()->SetName("Arial");
  C->Font()->SetHeight(-16);
  C->Brush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, B.Width(), B.Height()));
  // Hebrew, Arabic with a mark, and a bidi control.
  const std::string Text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x8E\xD9\x84\xE2\x80\x8F";
  C->TextOut(2, 2, Text);
  bool Inked = false;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) Inked = Inked || B.GetPixel(X, Y) != clWhite;
  EXPECT_TRUE(Inked);

  // Each character by its own glyph, left to right in logical order.
  const TTextLine Line(*C->Font(), Text);
  EXPECT_TRUE(Line.Plain());
  TFontFace& Face = FontFace(*C->Font());
  int Width = 0;
  for (const char32_t Ch : utf8text::Decode(Text)) Width += Face.Glyph(Ch).Advance;
  EXPECT_EQ(Line.Width(), Width);
  EXPECT_EQ(C->TextWidth(Text), Width);
  const std::vector<std::size_t> Boundaries = text::ClusterBoundaries(Text);
  EXPECT_EQ(Boundaries.size(), utf8text::Decode(Text).size() + 1);  // the mark stands alone
  for (std::size_t I = 1; I < Boundaries.size(); ++I)
    EXPECT_LE(Line.CaretX(Boundaries[I - 1]), Line.CaretX(Boundaries[I])) << Boundaries[I];
  EXPECT_EQ(Line.CaretX(Text.size()), Width);
  EXPECT_EQ(text::NextCluster(Text, 0), 2u);
  EXPECT_FALSE(text::RightToLeftParagraph(utf8text::Decode(Text)));
  EXPECT_FALSE(text::CanShape());

  std::fflush(stderr);
  dup2(Saved, 2);
  close(Saved);
  std::ifstream In(Name);
  std::stringstream Said;
  Said << In.rdbuf();
  close(File);
  unlink(Name);
  const std::string Out = Said.str();
  const std::string Message = "the text libraries cannot be loaded";
  const std::size_t At = Out.find(Message);
  ASSERT_NE(At, std::string::npos) << Out;
  EXPECT_EQ(Out.find(Message, At + 1), std::string::npos) << "said more than once: " << Out;
}
