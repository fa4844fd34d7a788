// The stored values that hemiimages prints are exactly what a freshly built
// button with the program's look computes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/hemibtn/HemiGlyphs.h"
#include "tools/hemibtn/HemiImages.h"
#include "vcl/core/LayoutText.h"

namespace {

std::vector<std::uint8_t> Bytes(const TLayoutObject& O, const std::string& Name) {
  for (const TLayoutProperty& P : O.Properties)
    if (P.Name == Name) return P.Value.Bytes;
  ADD_FAILURE() << Name << " missing";
  return {};
}

TEST(HemiTool, PrintedValuesEqualAFreshButton) {
  const struct {
    const char* Name;
    std::size_t GlyphBytes;
  } Glyphs[] = {{"question", 294}, {"cross", 222},  {"bar", 222},     {"updown", 222},   {"lines", 294},
                {"halves", 374},   {"sorted", 294}, {"arrowin", 250}, {"arrowout", 310}, {"dotted", 310}};
  ASSERT_EQ(HemiGlyphs().size(), std::size(Glyphs));
  std::vector<std::uint8_t> FirstMask;
  for (const auto& G : Glyphs) {
    const THemiGlyph* Glyph = FindHemiGlyph(G.Name);
    ASSERT_NE(Glyph, nullptr) << G.Name;
    const auto Bitmap = MakeGlyphBitmap(*Glyph);

    // What the tool prints, read back through the layout text parser.
    THemisphereButton Tool(nullptr);
    ApplyProgramLook(Tool, *Bitmap);
    const std::string Text = "object B: THemisphereButton\n" + StoredValuesText(Tool, "  ") + "end\n";
    const TLayoutObject Printed = ParseLayoutText(Text, G.Name);
    ASSERT_EQ(Printed.Properties.size(), 5u) << G.Name;
    EXPECT_EQ(Printed.Properties[0].Name, "GlyphValid");
    EXPECT_EQ(Printed.Properties[0].Value.Str, "True");

    // A button built the other way round: glyph first, size last.
    THemisphereButton Fresh(nullptr);
    Fresh.SetGlyph(Bitmap.get());
    Fresh.SetFaceColor(0x4080FF);
    Fresh.SetBevelWidth(1);
    Fresh.SetBevelInner(hbLowered);
    Fresh.SetBevelOuter(hbNone);
    Fresh.SetBounds(10, 20, 17, 17);
    EXPECT_EQ(Bytes(Printed, "ImageOut"), Fresh.ImageOut()->SaveToBytes()) << G.Name;
    EXPECT_EQ(Bytes(Printed, "ImageIn"), Fresh.ImageIn()->SaveToBytes()) << G.Name;
    EXPECT_EQ(Bytes(Printed, "ImageMask"), Fresh.ImageMask()->SaveToBytes()) << G.Name;
    EXPECT_EQ(Bytes(Printed, "ImageGlyph"), Fresh.Glyph()->SaveToBytes()) << G.Name;
    EXPECT_EQ(Bytes(Printed, "ImageOut").size(), 938u);
    EXPECT_EQ(Bytes(Printed, "ImageGlyph").size(), G.GlyphBytes) << G.Name;
    // One mask for all of them: the filled circle.
    if (FirstMask.empty()) FirstMask = Bytes(Printed, "ImageMask");
    EXPECT_EQ(Bytes(Printed, "ImageMask"), FirstMask) << G.Name;
    // The ink stays black on the face, in both images, the glyph centred.
    const int Ox = static_cast<int>(std::ceil(8.5 - Glyph->Width() * 0.5));
    const int Oy = static_cast<int>(std::ceil(8.5 - Glyph->Height() * 0.5));
    for (int Y = 0; Y < Glyph->Height(); ++Y)
      for (int X = 0; X < Glyph->Width(); ++X) {
        if (Glyph->Rows[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] != 'X') continue;
        EXPECT_EQ(Fresh.ImageOut()->GetPixel(X + Ox, Y + Oy), clBlack) << G.Name << " " << X << ", " << Y;
        EXPECT_EQ(Fresh.ImageIn()->GetPixel(X + Ox, Y + Oy), clBlack) << G.Name << " " << X << ", " << Y;
      }
  }
}

}  // namespace
