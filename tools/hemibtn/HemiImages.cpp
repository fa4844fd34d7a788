/*
 * Sets up a button in the shared look and writes the images it then holds as layout text. The look
 * has to be applied first, since the text is made from the button's state at the time of the call.
 * Each bitmap is saved to bytes and passed through the hex writer.
 */
#include "tools/hemibtn/HemiImages.h"

#include <cstdio>

void ApplyProgramLook(THemisphereButton& Button, const TBitmap& Glyph) {
  // Only the size is forced; the button stays where it was.
  Button.SetBounds(Button.Left(), Button.Top(), 17, 17);
  Button.SetAllowAllUp(false);
  Button.SetAttenControl(1.0);
  Button.SetBevelInner(hbLowered);
  Button.SetBevelOuter(hbNone);
  Button.SetBevelWidth(1);
  Button.SetBorderColor(clGray);
  Button.SetBorderStyle(bsNone);
  Button.SetDown(false);
  // Red is the low byte: FF red, 80 green and 40 blue give the orange.
  Button.SetFaceColor(0x4080FF);
  Button.SetFaceShaded(true);
  Button.SetFaceTransparent(false);
  TFont Font;
  Font.SetCharset(DEFAULT_CHARSET);
  Font.SetColor(clWindowText);
  Font.SetHeight(-11);
  Font.SetName("MS Sans Serif");
  Font.SetStyle({});
  Button.SetCaptionFont(&Font);
  Button.SetGlyph(&Glyph);
  Button.SetGlyphIndex(1);
  Button.SetGlyphShaded(true);
  Button.SetGlyphMapped(false);
  Button.SetGlyphTransparent(true);
  Button.SetGroupIndex(0);
  Button.SetNumGlyphs(1);
  Button.SetCaption("");
}

std::string HexBlock(const std::vector<std::uint8_t>& Bytes, const std::string& Indent) {
  constexpr std::size_t PerLine = 32;
  std::string Text = "{";
  // Room for two digits and the terminating null.
  char Hex[3];
  for (std::size_t I = 0; I < Bytes.size(); ++I) {
    // Breaks before bytes 0, 32, 64 and so on: 40 bytes make a line of 32 and one of 8, and no
    // bytes give "{}".
    if (I % PerLine == 0) Text += "\n" + Indent;
    std::snprintf(Hex, sizeof Hex, "%02X", Bytes[I]);
    Text += Hex;
  }
  return Text + "}";
}

std::string StoredValuesText(const THemisphereButton& Button, const std::string& Indent) {
  const std::string Inner = Indent + "  ";
  std::string Text = Indent + "GlyphValid = " + (Button.GlyphValid() ? "True" : "False") + "\n";
  // Appends to Text, so the order of the calls below is the order of the stored values.
  const auto Image = [&](const char* Name, const TBitmap& B) {
    Text += Indent + Name + " = " + HexBlock(B.SaveToBytes(), Inner) + "\n";
  };
  Image("ImageOut", *Button.ImageOut());
  Image("ImageIn", *Button.ImageIn());
  Image("ImageMask", *Button.ImageMask());
  if (Button.GlyphValid()) Image("ImageGlyph", *Button.Glyph());
  return Text;
}
