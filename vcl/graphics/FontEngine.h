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
#include "vcl/text/Shaping.h"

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

// A glyph of a shaped line, placed from the line's start: the pen advances
// by Pen before it and by Advance after it is drawn at (Pen + X, Y) from the
// baseline (Y down). Char is the first character of its cluster.
struct TShapedGlyphImage {
  const TGlyphImage* Glyph = nullptr;
  int X = 0;
  int Y = 0;
  int Advance = 0;
  std::size_t Char = 0;
  bool RightToLeft = false;
};
using TShapedGlyphs = std::vector<TShapedGlyphImage>;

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
  // The face's HarfBuzz font, at the face's size (null when the shaping
  // libraries cannot be loaded).
  hb_font_t* ShapingFont();
  // Lines of text already shaped in this face (their glyphs may come from
  // fallback faces), so that painting the same text again does not shape
  // it again. Find returns null for a line not kept; Keep keeps one of at
  // most MaxShapedLength characters, forgetting all kept lines when there
  // are too many.
  static constexpr std::size_t MaxShapedLength = 1024;
  const TShapedGlyphs* FindShaped(const std::u32string& Text) const;
  const TShapedGlyphs& KeepShaped(std::u32string Text, TShapedGlyphs Glyphs);
  // Words shaped for lines in this face.
  text::TWordCache& Words() { return FWords; }

private:
  bool Render(TFontFaceData& Face, char32_t C, TGlyphImage& Out) const;
  bool RenderIndex(TFontFaceData& Face, std::uint32_t Index, TGlyphImage& Out) const;

  std::string FFile;
  int FIndex;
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
  std::unordered_map<std::u32string, TShapedGlyphs> FShaped;
  std::unordered_map<char32_t, TFontFace*> FFaceWith;
  text::TWordCache FWords;
};

// The face that renders a font description (family, height, bold, italic).
TFontFace& FontFace(const TFont& Font);

// The font file that fontconfig (with our aliases for the classic UI font
// names) picks for a family and style.
std::string MatchFontFile(const std::string& Family, bool Bold, bool Italic);
