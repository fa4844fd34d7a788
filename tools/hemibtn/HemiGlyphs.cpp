/*
 * Keeps the button glyphs as rows of characters and paints them into bitmaps. One table, built on
 * first use, serves both the listing and the lookup by name, and the lookup returns a pointer into
 * it. Painting depends only on the glyph it is handed, not on the table.
 */
#include "tools/hemibtn/HemiGlyphs.h"

const std::vector<THemiGlyph>& HemiGlyphs() {
  // The last row of a glyph has to begin with '.', because that pixel is the transparent key. In
  // "lines" the frame fills the left column, so a blank row follows it.
  static const std::vector<THemiGlyph> Glyphs{
      {"question",
       {"..XXXX..", ".XX..XX.", ".....XX.", ".....XX.", "....XX..", "...XX...", "...XX...", "........", "...XX...",
        "........"}},
      {"cross", {"........", ".XX..XX.", "..XXXX..", "...XX...", "..XXXX..", ".XX..XX.", "........"}},
      {"bar", {"........", "........", "........", "........", "..XXXX..", "..XXXX..", "........"}},
      {"updown", {"...X...", "..XXX..", ".XXXXX.", ".......", ".XXXXX.", "..XXX..", "...X..."}},
      {"lines",
       {"XXXXXXX", "X.....X", "X.XXX.X", "X.....X", "X.XXX.X", "X.....X", "X.XXX.X", "X.....X", "XXXXXXX", "......."}},
      {"halves",
       {".XXXXXXXX.", ".X......X.", ".X.XXXX.X.", "........X.", "XXXXXXXXXX", "XXXXXXXXXX", ".X........", ".X.XXXX.X.",
        ".X......X.", ".XXXXXXXX."}},
      {"sorted",
       {"XXXXXXXX", "X......X", "X.XX...X", "X......X", "X.XXX..X", "X......X", "X.XXXX.X", "X......X", "XXXXXXXX",
        "........"}},
      {"arrowin", {"...XXXXXX", "X..X....X", "XX.X.XX.X", "XXXX....X", "XX.X.XX.X", "X..X....X", "...XXXXXX"}},
      {"arrowout",
       {"XXXXXX....", "X....X.X..", "X.XX.X.XX.", "X....X.XXX", "X.XX.X.XX.", "X....X.X..", "XXXXXX....",
        ".........."}},
      {"dotted",
       {"X.X.X.....", ".......X..", "X...X..XX.", ".......XXX", "X...X..XX.", ".......X..", "X.X.X.....",
        ".........."}},
  };
  return Glyphs;
}

const THemiGlyph* FindHemiGlyph(const std::string& Name) {
  for (const THemiGlyph& G : HemiGlyphs())
    if (G.Name == Name) return &G;
  return nullptr;
}

std::unique_ptr<TBitmap> MakeGlyphBitmap(const THemiGlyph& Glyph) {
  auto Bitmap = std::make_unique<TBitmap>(Glyph.Width(), Glyph.Height());
  // The width comes from the first row, so a shorter row further down would be read past its end.
  // Only a capital 'X' gives black.
  for (int Y = 0; Y < Glyph.Height(); ++Y)
    for (int X = 0; X < Glyph.Width(); ++X)
      Bitmap->ScanLine(Y)[X] =
          Glyph.Rows[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)] == 'X' ? clBlack : clWhite;
  return Bitmap;
}
