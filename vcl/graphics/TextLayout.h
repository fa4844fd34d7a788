// A line of text as it is drawn in a font, for the caret of an edit field:
// where the caret stands at each character position, which position lies
// nearest a point, and where a selection shows. Positions are byte offsets
// into the text; the caret stops at grapheme cluster boundaries
// (vcl/text/Clusters.h). In text of mixed directions the caret at a
// position stands at the trailing edge of the character before it (where
// the next character typed in the same direction goes), at the start of the
// line at the leading edge of the first one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/graphics/Graphics.h"

class TTextLine {
public:
  // Text laid out as TCanvas::TextRect draws it in Font (one line).
  TTextLine(const TFont& Font, std::string_view Text);

  int Width() const { return FWidth; }
  // Whether every character is drawn by its own glyph from left to right,
  // as parts of the text drawn alone would draw.
  bool Plain() const { return FPlain; }
  // The caret's x (from the line's left end) at byte position Pos.
  int CaretX(std::size_t Pos) const;
  // The cluster boundary that a click at X means: before or after the
  // cluster under X by the half of it that X is in.
  std::size_t PosAt(int X) const;
  // Where the bytes Start..End show: left and right ends (the right one
  // excluded) of each piece, from left to right.
  std::vector<std::pair<int, int>> Spans(std::size_t Start, std::size_t End) const;
  const std::vector<std::size_t>& Boundaries() const { return FBoundaries; }

private:
  // The character that starts at or covers byte Pos.
  std::size_t CharAt(std::size_t Pos) const;

  std::string FText;
  std::vector<std::size_t> FStarts;  // byte start of each character, and the end
  std::vector<int> FLeft, FRight;    // each character's extent
  std::vector<bool> FRightToLeft;
  std::vector<std::size_t> FBoundaries;
  int FWidth = 0;
  bool FPlain = true;
  bool FParagraphRightToLeft = false;
};
