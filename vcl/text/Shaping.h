// Laying out a line of text in every script: the Unicode bidirectional
// algorithm (FriBidi) orders it, it is split into runs of one direction,
// script and font, and HarfBuzz shapes each run with its font. The fonts
// themselves (which face draws which character, its glyphs) belong to the
// caller, through TFaceSource.
//
// Text that needs none of this (TextNeedsShaping is false: Latin, Greek,
// Cyrillic, CJK and the like, left to right, without combining marks) is
// drawn one character after the other by its nominal glyphs, as the classic
// platform draws it; callers lay it out themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct hb_font_t;

namespace text {

// Whether a character, or a text, needs the full layout: a right-to-left or
// shaped script, a combining mark, a bidi control or another character that
// is not drawn (default-ignorable).
bool NeedsShaping(char32_t C);
bool TextNeedsShaping(std::u32string_view Text);

// Characters that are never drawn (Unicode's default-ignorable code points:
// bidi controls, joiners, variation selectors, soft hyphen and so on).
bool IsDefaultIgnorable(char32_t C);

// One shaped glyph, in visual order from left to right. Advance and offsets
// are in 1/64 pixel; Nominal is the glyph's own advance, so that Advance !=
// Nominal tells that shaping moved the next glyph. Char is the index of the
// first character of the glyph's cluster (the characters that make it).
struct TShapedGlyph {
  int Face = 0;
  std::uint32_t Id = 0;
  std::size_t Char = 0;
  std::int32_t Advance = 0;
  std::int32_t Nominal = 0;
  std::int32_t XOffset = 0;
  std::int32_t YOffset = 0;  // upward
  bool RightToLeft = false;
};

// Words already shaped in one font, so that text seen again (rows of a
// list, a repaint) is not shaped again: a word shapes the same wherever it
// stands, since nothing joins across a space. Forgets all when it holds too
// many.
class TWordCache {
public:
  struct TKey {
    hb_font_t* Font;
    int Script;
    bool RightToLeft;
    std::u32string_view Word;
  };
  const std::vector<TShapedGlyph>* Find(const TKey& Key) const;
  void Keep(const TKey& Key, std::vector<TShapedGlyph> Glyphs);

private:
  struct TStored {
    hb_font_t* Font;
    int Script;
    bool RightToLeft;
    std::u32string Word;
  };
  struct THash {
    using is_transparent = void;
    std::size_t operator()(const TKey& K) const;
    std::size_t operator()(const TStored& K) const { return (*this)(TKey{K.Font, K.Script, K.RightToLeft, K.Word}); }
  };
  struct TEqual {
    using is_transparent = void;
    static TKey View(const TKey& K) { return K; }
    static TKey View(const TStored& K) { return {K.Font, K.Script, K.RightToLeft, K.Word}; }
    template <class A, class B>
    bool operator()(const A& X, const B& Y) const {
      const TKey L = View(X), R = View(Y);
      return L.Font == R.Font && L.Script == R.Script && L.RightToLeft == R.RightToLeft && L.Word == R.Word;
    }
  };
  std::unordered_map<TStored, std::vector<TShapedGlyph>, THash, TEqual> FWords;
};

// The faces a text is drawn with, numbered by the caller.
class TFaceSource {
public:
  virtual ~TFaceSource() = default;
  // The face that draws C (one that has it, when any face has it).
  virtual int FaceFor(char32_t C) = 0;
  // The HarfBuzz font of a face, sized as the text is drawn.
  virtual hb_font_t* Font(int Face) = 0;
  // Where shaped words are kept, if anywhere.
  virtual TWordCache* Words() { return nullptr; }
};

// The paragraph's direction from its first strong character (left to right
// without one), each character's embedding level and the shaped glyphs.
struct TShapedLine {
  bool RightToLeft = false;
  std::vector<std::uint8_t> Levels;
  std::vector<TShapedGlyph> Glyphs;
};

// Whether the shaping libraries can be loaded (TextLibraries.h): the first
// call loads them. Without them text is drawn as text that needs no shaping.
bool CanShape();

// Whether the paragraph's first strong character is right-to-left.
bool RightToLeftParagraph(std::u32string_view Text);

// Shapes one line (no line breaks in it) as one paragraph. Control
// characters below U+0020 and default-ignorable characters make no glyph.
// Without the shaping libraries (CanShape), no glyph at all.
TShapedLine ShapeLine(std::u32string_view Text, TFaceSource& Faces);

}  // namespace text
