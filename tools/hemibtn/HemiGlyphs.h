// The glyphs of the program's hemisphere buttons: black ink on white, the
// white of the bottom-left pixel being the transparent key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/graphics/Graphics.h"

struct THemiGlyph {
  std::string Name;
  // Rows from the top: 'X' is black, '.' is white.
  std::vector<std::string> Rows;

  int Width() const { return Rows.empty() ? 0 : static_cast<int>(Rows.front().size()); }
  int Height() const { return static_cast<int>(Rows.size()); }
};

// All glyphs, in the order of the buttons' legend table.
const std::vector<THemiGlyph>& HemiGlyphs();
// The glyph of that name (case-sensitive), or nullptr.
const THemiGlyph* FindHemiGlyph(const std::string& Name);
// The glyph as a 24-bit bitmap.
std::unique_ptr<TBitmap> MakeGlyphBitmap(const THemiGlyph& Glyph);
