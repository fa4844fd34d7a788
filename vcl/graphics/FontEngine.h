// Internal to the graphics layer: the font engine behind TFont (FreeType for
// glyphs, fontconfig for finding faces, a HarfBuzz font of each face for
// shaping).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/graphics/Graphics.h"

// One rendered glyph: 8-bit coverage, placed relative to the pen position on
// the baseline (Left to the right, Top upward to the first row).
struct TGlyphImage {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Rows = 0;
  int Advance = 0;
  std::vector<std::uint8_t> Coverage;
};

struct TFontFaceData;
struct hb_font_t;

// A face at one pixel size, with its rendered glyphs cached.
class TFontFace {
public:
  TFontFace(const std::string& File, int Index, int PixelSize, bool Embolden, bool Oblique);
  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  bool Valid() const;
  const std::string& File() const { return FFile; }
  // Cell metrics in pixels: the cell is Ascent + Descent high, the baseline
  // Ascent below its top.
  int Ascent() const { return FAscent; }
  int Descent() const { return FDescent; }
  int Height() const { return FAscent + FDescent; }
  // Underline: rows below the baseline to its first row, and its thickness.
  int UnderlinePosition() const { return FUnderlinePosition; }
  int LineThickness() const { return FLineThickness; }
  // Strike-out: rows above the baseline to its first row.
  int StrikeOutPosition() const { return FStrikeOutPosition; }
  int AverageCharWidth() const { return FAverageCharWidth; }

  // The glyph of a character; characters the face lacks come from a fallback
  // face when one has them. Control characters are empty and take no room.
  const TGlyphImage& Glyph(char32_t C);

  // Whether the face itself has a glyph for C.
  bool Has(char32_t C) const;
  // The face that draws C: this one when it has it, else a fallback face
  // that has it, else this one (with its missing-glyph box).
  TFontFace& FaceWith(char32_t C);
  // A glyph by its index in this face (as shaping picks it).
  const TGlyphImage& GlyphById(std::uint32_t Id);
  // The face's HarfBuzz font, at the face's size.
  hb_font_t* ShapingFont();

private:
  bool Render(TFontFaceData& Face, char32_t C, TGlyphImage& Out) const;
  bool RenderIndex(TFontFaceData& Face, std::uint32_t Index, TGlyphImage& Out) const;

  std::string FFile;
  int FPixelSize;
  bool FEmbolden;
  bool FOblique;
  std::unique_ptr<TFontFaceData> FData;
  int FAscent = 0;
  int FDescent = 0;
  int FUnderlinePosition = 1;
  int FLineThickness = 1;
  int FStrikeOutPosition = 0;
  int FAverageCharWidth = 0;
  std::unordered_map<char32_t, TGlyphImage> FGlyphs;
  std::unordered_map<std::uint32_t, TGlyphImage> FGlyphsById;
};

// The face that renders a font description (family, height, bold, italic).
TFontFace& FontFace(const TFont& Font);

// The font file that fontconfig (with our aliases for the classic UI font
// names) picks for a family and style.
std::string MatchFontFile(const std::string& Family, bool Bold, bool Italic);
