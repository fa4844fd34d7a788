// Grapheme clusters: what a reader takes as one character (a letter with
// its accents, a syllable of Hangul jamo, an emoji sequence, CR LF), found
// by ICU's rules of Unicode text segmentation. The caret of an edit field
// moves by them and deletion removes them whole. Positions are byte offsets
// into text read as Utf8Text.h reads it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace text {

// Every cluster boundary of the text in order, 0 and the text's size included.
std::vector<std::size_t> ClusterBoundaries(std::string_view Text);

// The boundary after / before Pos (Pos itself at the ends of the text). Only
// the text near Pos is read, so the cost does not grow with the text.
std::size_t NextCluster(std::string_view Text, std::size_t Pos);
std::size_t PrevCluster(std::string_view Text, std::size_t Pos);

}  // namespace text
