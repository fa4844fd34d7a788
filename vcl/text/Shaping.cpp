#include "vcl/text/Shaping.h"

#include <algorithm>
#include <memory>

#include "vcl/text/TextLibraries.h"

namespace text {

namespace {

struct TRange {
  char32_t First, Last;
};

bool InRanges(char32_t C, const TRange* Begin, const TRange* End) {
  const TRange* It = std::upper_bound(Begin, End, C, [](char32_t V, const TRange& R) { return V < R.First; });
  return It != Begin && C <= (It - 1)->Last;
}

// Unicode's Default_Ignorable_Code_Point.
constexpr TRange Ignorable[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Characters drawn one by one by their nominal glyphs, left to right: Latin,
// Greek and Cyrillic without their combining marks, punctuation, symbols,
// CJK ideographs, kana and Hangul syllables.
constexpr TRange Plain[] = {
    {0x0000, 0x00AC}, {0x00AE, 0x02FF}, {0x0370, 0x0482},   {0x048A, 0x052F}, {0x1E00, 0x1FFF}, {0x2000, 0x200A},
    {0x2010, 0x2027}, {0x202F, 0x205F}, {0x2070, 0x20CF},   {0x2100, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3029},
    {0x3030, 0x3098}, {0x309B, 0x31FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFF00, 0xFF9F}, {0xFFA1, 0xFFEF}, {0x20000, 0x3FFFF},
};

// Scripts whose text the classic platform draws unshaped: their optional
// features (kerning, ligatures, contextual alternates) stay off, so that a
// Latin word beside an Arabic one looks as it does alone.
bool PlainScript(hb_script_t S) {
  switch (S) {
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN:
    case HB_SCRIPT_GEORGIAN:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO:
    case HB_SCRIPT_HANGUL:
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_INHERITED:
    case HB_SCRIPT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

const hb_feature_t PlainFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

bool IsMark(const TTextLibraries& L, hb_unicode_funcs_t* U, char32_t C) {
  switch (L.hb_unicode_general_category(U, C)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// Right-to-left scripts (and their digits), their presentation forms and
// the bidi controls: text without any of them is all left to right.
constexpr TRange RightToLeftish[] = {
    {0x0590, 0x08FF}, {0x200F, 0x200F}, {0x202A, 0x202E},   {0x2066, 0x2069},
    {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF},
};

bool MayTurnRightToLeft(char32_t C) {
  return C >= 0x0590 && InRanges(C, std::begin(RightToLeftish), std::end(RightToLeftish));
}

struct TRun {
  std::size_t Start = 0, End = 0;
  std::uint8_t Level = 0;
  hb_script_t Script = HB_SCRIPT_COMMON;
  int Face = 0;
  std::vector<TShapedGlyph> Glyphs;
};

struct TDestroyBuffer {
  const TTextLibraries* L;
  void operator()(hb_buffer_t* B) const { L->hb_buffer_destroy(B); }
};

// The largest text FriBidi is given; what lies beyond is drawn at the
// paragraph's level (no line that long is ever seen whole).
constexpr std::size_t MaxBidi = std::size_t{1} << 30;

}  // namespace

const std::vector<TShapedGlyph>* TWordCache::Find(const TKey& Key) const {
  const auto It = FWords.find(Key);
  return It == FWords.end() ? nullptr : &It->second;
}

void TWordCache::Keep(const TKey& Key, std::vector<TShapedGlyph> Glyphs) {
  constexpr std::size_t MaxWords = 8192;
  if (FWords.size() >= MaxWords) FWords.clear();
  FWords.emplace(TStored{Key.Font, Key.Script, Key.RightToLeft, std::u32string(Key.Word)}, std::move(Glyphs));
}

std::size_t TWordCache::THash::operator()(const TKey& K) const {
  return std::hash<std::u32string_view>()(K.Word) ^ (std::hash<const void*>()(K.Font) * 31) ^
         (static_cast<std::size_t>(K.Script) * 131) ^ (K.RightToLeft ? 0x9E3779B9u : 0u);
}

bool IsDefaultIgnorable(char32_t C) { return InRanges(C, std::begin(Ignorable), std::end(Ignorable)); }

bool NeedsShaping(char32_t C) { return !InRanges(C, std::begin(Plain), std::end(Plain)); }

bool TextNeedsShaping(std::u32string_view Text) {
  return std::any_of(Text.begin(), Text.end(), [](char32_t C) { return C >= 0xAD && NeedsShaping(C); });
}

bool CanShape() { return TextLibraries() != nullptr; }

bool RightToLeftParagraph(std::u32string_view Text) {
  // Text of left-to-right scripts alone needs no library to tell.
  if (std::none_of(Text.begin(), Text.end(), MayTurnRightToLeft)) return false;
  const TTextLibraries* L = TextLibraries();
  if (L == nullptr) return false;
  for (const char32_t C : Text) {
    const FriBidiCharType T = L->fribidi_get_bidi_type(C);
    if (FRIBIDI_IS_LETTER(T)) return FRIBIDI_IS_RTL(T);
  }
  return false;
}

TShapedLine ShapeLine(std::u32string_view Text, TFaceSource& Faces) {
  TShapedLine Out;
  const std::size_t N = Text.size();
  const TTextLibraries* L = TextLibraries();
  if (N == 0 || L == nullptr) return Out;
  hb_unicode_funcs_t* Unicode = L->hb_unicode_funcs_get_default();

  std::vector<FriBidiChar> Chars(Text.begin(), Text.end());
  // Levels by the bidirectional algorithm, the paragraph's direction from
  // its first strong character.
  Out.Levels.assign(N, 0);
  if (std::any_of(Text.begin(), Text.end(), MayTurnRightToLeft)) {
    const auto Count = static_cast<FriBidiStrIndex>(std::min(N, MaxBidi));
    std::vector<FriBidiCharType> Types(static_cast<std::size_t>(Count));
    std::vector<FriBidiBracketType> Brackets(static_cast<std::size_t>(Count));
    std::vector<FriBidiLevel> Levels(static_cast<std::size_t>(Count));
    L->fribidi_get_bidi_types(Chars.data(), Count, Types.data());
    L->fribidi_get_bracket_types(Chars.data(), Count, Types.data(), Brackets.data());
    static_assert(sizeof(FriBidiChar) == sizeof(std::uint32_t));
    FriBidiParType Direction = FRIBIDI_PAR_ON;
    if (L->fribidi_get_par_embedding_levels_ex(Types.data(), Brackets.data(), Count, &Direction, Levels.data()) != 0) {
      Out.RightToLeft = FRIBIDI_IS_RTL(Direction);
      const std::uint8_t Base = Out.RightToLeft ? 1 : 0;
      for (std::size_t I = 0; I < N; ++I)
        Out.Levels[I] = I < Levels.size() ? static_cast<std::uint8_t>(Levels[I]) : Base;
      // Spaces at the end of the line go back to the paragraph's level.
      for (std::size_t I = Levels.size(); I-- > 0;) {
        const FriBidiCharType T = Types[I];
        if (T != FRIBIDI_TYPE_WS && T != FRIBIDI_TYPE_SS && !FRIBIDI_IS_EXPLICIT_OR_BN(T) && !FRIBIDI_IS_ISOLATE(T))
          break;
        Out.Levels[I] = Base;
      }
    }
  }

  // The characters as HarfBuzz gets them: control characters make no glyph.
  for (std::uint32_t& C : Chars)
    if (C < 0x20 || C == 0x7F) C = 0x200B;

  // Each character's script (common ones, digits and punctuation, take the
  // script around them) and face (marks, spaces and punctuation stay in the
  // face of what precedes them where it has them, so that a sentence in a
  // fallback face is one run; characters that are not drawn stay with what
  // precedes them).
  std::vector<hb_script_t> Scripts(N, HB_SCRIPT_INVALID);
  std::vector<int> FaceOf(N, 0);
  hb_script_t Last = HB_SCRIPT_INVALID;
  int PrevFace = -1;
  for (std::size_t I = 0; I < N; ++I) {
    const char32_t C = Chars[I];
    hb_script_t S = L->hb_unicode_script(Unicode, C);
    const bool Shared = S == HB_SCRIPT_COMMON || S == HB_SCRIPT_INHERITED || S == HB_SCRIPT_UNKNOWN;
    if (Shared)
      S = Last;
    else
      Last = S;
    Scripts[I] = S;
    int Face = -1;
    if (PrevFace >= 0 && IsDefaultIgnorable(C)) {
      Face = PrevFace;
    } else if (PrevFace >= 0 && (Shared || IsMark(*L, Unicode, C))) {
      hb_codepoint_t Glyph = 0;
      if (L->hb_font_get_nominal_glyph(Faces.Font(PrevFace), C, &Glyph)) Face = PrevFace;
    }
    FaceOf[I] = PrevFace = Face >= 0 ? Face : Faces.FaceFor(C);
  }
  const auto Known = std::find_if(Scripts.begin(), Scripts.end(), [](hb_script_t S) { return S != HB_SCRIPT_INVALID; });
  const hb_script_t First = Known == Scripts.end() ? HB_SCRIPT_COMMON : *Known;
  std::replace(Scripts.begin(), Known, HB_SCRIPT_INVALID, First);

  // Runs of one level, script and face, in logical order.
  std::vector<TRun> Runs;
  for (std::size_t I = 0; I < N; ++I) {
    if (Runs.empty() || Runs.back().Level != Out.Levels[I] || Runs.back().Script != Scripts[I] ||
        Runs.back().Face != FaceOf[I]) {
      if (!Runs.empty()) Runs.back().End = I;
      TRun R;
      R.Start = I;
      R.Level = Out.Levels[I];
      R.Script = Scripts[I];
      R.Face = FaceOf[I];
      Runs.push_back(std::move(R));
    }
  }
  Runs.back().End = N;

  const std::unique_ptr<hb_buffer_t, TDestroyBuffer> Buffer(L->hb_buffer_create(), TDestroyBuffer{L});
  TWordCache* Cache = Faces.Words();
  // Shapes Chars[From, To) of run R into Glyphs (in visual order).
  auto Shape = [&](const TRun& R, std::size_t From, std::size_t To, std::vector<TShapedGlyph>& Glyphs) {
    hb_buffer_t* B = Buffer.get();
    L->hb_buffer_clear_contents(B);
    L->hb_buffer_add_utf32(B, Chars.data(), static_cast<int>(std::min<std::size_t>(N, INT32_MAX)),
                           static_cast<unsigned>(From), static_cast<int>(To - From));
    const bool Rtl = (R.Level & 1) != 0;
    L->hb_buffer_set_direction(B, Rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    L->hb_buffer_set_script(B, R.Script);
    unsigned Flags = HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES;
    if (From == 0) Flags |= HB_BUFFER_FLAG_BOT;
    if (To == N) Flags |= HB_BUFFER_FLAG_EOT;
    L->hb_buffer_set_flags(B, static_cast<hb_buffer_flags_t>(Flags));
    hb_font_t* Font = Faces.Font(R.Face);
    const bool Plain = PlainScript(R.Script);
    L->hb_shape(Font, B, Plain ? PlainFeatures : nullptr, Plain ? std::size(PlainFeatures) : 0);
    unsigned Count = 0;
    const hb_glyph_info_t* Info = L->hb_buffer_get_glyph_infos(B, &Count);
    const hb_glyph_position_t* Pos = L->hb_buffer_get_glyph_positions(B, &Count);
    for (unsigned I = 0; I < Count; ++I) {
      TShapedGlyph G;
      G.Face = R.Face;
      G.Id = Info[I].codepoint;
      G.Char = Info[I].cluster;
      G.Advance = Pos[I].x_advance;
      G.Nominal = L->hb_font_get_glyph_h_advance(Font, Info[I].codepoint);
      G.XOffset = Pos[I].x_offset;
      G.YOffset = Pos[I].y_offset;
      G.RightToLeft = Rtl;
      Glyphs.push_back(G);
    }
  };
  // Words of at most this many characters are kept shaped.
  constexpr std::size_t WordLength = 48;
  for (TRun& R : Runs) {
    if (Cache == nullptr) {
      Shape(R, R.Start, R.End, R.Glyphs);
      continue;
    }
    // Word by word (a word with the spaces after it), each from the cache
    // where it was shaped before; right to left, the later words come first.
    const bool Rtl = (R.Level & 1) != 0;
    for (std::size_t From = R.Start; From < R.End;) {
      std::size_t To = From;
      while (To < R.End && Chars[To] != U' ') ++To;
      while (To < R.End && Chars[To] == U' ') ++To;
      const TWordCache::TKey Key{Faces.Font(R.Face), static_cast<int>(R.Script), Rtl, Text.substr(From, To - From)};
      const bool Keep = To - From <= WordLength;
      const std::size_t Mark = R.Glyphs.size();
      if (const std::vector<TShapedGlyph>* Found = Keep ? Cache->Find(Key) : nullptr) {
        for (TShapedGlyph G : *Found) {
          G.Face = R.Face;
          G.Char += From;
          R.Glyphs.push_back(G);
        }
      } else {
        Shape(R, From, To, R.Glyphs);
        if (Keep) {
          std::vector<TShapedGlyph> Kept(R.Glyphs.begin() + static_cast<std::ptrdiff_t>(Mark), R.Glyphs.end());
          for (TShapedGlyph& G : Kept) G.Char -= From;
          Cache->Keep(Key, std::move(Kept));
        }
      }
      if (Rtl) std::rotate(R.Glyphs.begin(), R.Glyphs.begin() + static_cast<std::ptrdiff_t>(Mark), R.Glyphs.end());
      From = To;
    }
  }

  // The runs in visual order: from the highest level down to the lowest
  // odd one, every stretch of runs at that level or above is reversed.
  std::uint8_t Highest = 0, LowestOdd = UINT8_MAX;
  for (const TRun& R : Runs) {
    Highest = std::max(Highest, R.Level);
    if (R.Level & 1) LowestOdd = std::min(LowestOdd, R.Level);
  }
  for (int Level = Highest; Level >= LowestOdd && Level > 0; --Level) {
    for (auto It = Runs.begin(); It != Runs.end();) {
      if (It->Level < Level) {
        ++It;
        continue;
      }
      auto End = std::find_if(It, Runs.end(), [&](const TRun& R) { return R.Level < Level; });
      std::reverse(It, End);
      It = End;
    }
  }
  std::size_t Total = 0;
  for (const TRun& R : Runs) Total += R.Glyphs.size();
  Out.Glyphs.reserve(Total);
  for (const TRun& R : Runs) Out.Glyphs.insert(Out.Glyphs.end(), R.Glyphs.begin(), R.Glyphs.end());
  return Out;
}

}  // namespace text
