// The stored values of the program's hemisphere buttons, computed by our own
// rendering and written as layout text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/hemibtn/Hemibtn.h"

// Gives Button the look that all of the program's buttons share (17 x 17,
// orange face, one lowered inner bevel of width 1, no caption) and Glyph.
void ApplyProgramLook(THemisphereButton& Button, const TBitmap& Glyph);

// Bytes as upper-case hex in braces, 32 bytes a line, as a layout text stores
// a binary value: "{", then each line on its own after Indent, the closing
// brace right after the last byte.
std::string HexBlock(const std::vector<std::uint8_t>& Bytes, const std::string& Indent);

// The button's five extra stored values as layout text lines, in their stored
// order: "GlyphValid = True", "ImageOut = {...}", "ImageIn", "ImageMask" and,
// while the glyph is valid, "ImageGlyph". Each line starts with Indent.
std::string StoredValuesText(const THemisphereButton& Button, const std::string& Indent);
