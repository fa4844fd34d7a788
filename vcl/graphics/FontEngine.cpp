// The font engine: fontconfig finds a face for a family and style, FreeType
// renders its glyphs as anti-aliased coverage, and every face keeps the
// glyphs it has rendered.
#include "vcl/graphics/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>

#include "vcl/core/Classes.h"
#include "vcl/text/TextLibraries.h"

namespace {

// Classic UI font names that no Linux system has, with the face that comes
// closest to them at dialog sizes; fontconfig knows the metric-compatible
// replacements of the common office fonts ("Arial") by itself.
const std::pair<const char*, const char*> FamilyAliases[] = {
    {"MS Sans Serif", "Liberation Sans"}, {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},  {"MS Shell Dlg 2", "Liberation Sans"},
    {"System", "Liberation Sans"},
};

// The largest character height rendered, in pixels; larger requests are
// drawn at this size.
constexpr int MaxPixelSize = 1000;
// The character height of a font with Height 0.
constexpr int DefaultPixelSize = 12;

// The outcome of a font search. An empty File means nothing was found; the two flags ask for a
// style to be imitated because the face found lacks it.
struct TMatch {
  std::string File;
  int Index = 0;
  bool Embolden = false;
  bool Oblique = false;
};

// Lookup has two stages: a font description leads to a file through fontconfig, and the file with
// its size and imitated style leads to one shared TFontFace. Each stage has its own cache, so
// fonts with different names can end at the same face. The caches take no lock, so they must not
// be used from two threads at once.
class TFontEngine {
public:
  static TFontEngine& Instance() {
    static TFontEngine Engine;
    return Engine;
  }

  FT_Library Library() const { return FLibrary; }

  // Finds the face for a family and style; with a character, one that has it.
  TMatch Match(const std::string& Family, bool Bold, bool Italic, char32_t Needs = 0) {
    // A name without an alias goes to fontconfig unchanged.
    std::string Name = Family;
    for (const auto& [From, To] : FamilyAliases)
      if (SameText(Family, From)) Name = To;
    FcPattern* P = FcPatternCreate();
    FcPatternAddString(P, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
    FcPatternAddInteger(P, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(P, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(P, FC_SCALABLE, FcTrue);
    FcCharSet* Chars = nullptr;
    // The character is a preference, not a guarantee: fontconfig may still return a face without
    // it, so callers check the result.
    if (Needs != 0) {
      Chars = FcCharSetCreate();
      FcCharSetAddChar(Chars, Needs);
      FcPatternAddCharSet(P, FC_CHARSET, Chars);
    }
    // Applies the configured substitutions and then the defaults for unset properties; FcFontMatch
    // expects both to have been done.
    FcConfigSubstitute(FConfig, P, FcMatchPattern);
    FcDefaultSubstitute(P);
    FcResult Result = FcResultNoMatch;
    FcPattern* Found = FcFontMatch(FConfig, P, &Result);
    TMatch M;
    if (Found != nullptr) {
      FcChar8* File = nullptr;
      // The string belongs to Found, so it is copied into M before Found is destroyed.
      if (FcPatternGetString(Found, FC_FILE, 0, &File) == FcResultMatch) M.File = reinterpret_cast<char*>(File);
      int Index = 0;
      if (FcPatternGetInteger(Found, FC_INDEX, 0, &Index) == FcResultMatch) M.Index = Index;
      FcBool Embolden = FcFalse;
      if (FcPatternGetBool(Found, FC_EMBOLDEN, 0, &Embolden) == FcResultMatch) M.Embolden = Embolden != FcFalse;
      int Weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(Found, FC_WEIGHT, 0, &Weight);
      // The match may be lighter than asked for; anything below demi-bold is thickened
      // artificially.
      if (Bold && Weight < FC_WEIGHT_DEMIBOLD) M.Embolden = true;
      int Slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(Found, FC_SLANT, 0, &Slant);
      // Only an upright face is slanted. One that is already italic or oblique is used as it is.
      M.Oblique = Italic && Slant == FC_SLANT_ROMAN;
      FcPatternDestroy(Found);
    }
    if (Chars != nullptr) FcCharSetDestroy(Chars);
    FcPatternDestroy(P);
    return M;
  }

  // One face per file, index, size and synthetic style, shared by all fonts.
  TFontFace* Face(const TMatch& M, int PixelSize) {
    if (M.File.empty()) return nullptr;
    auto Key = std::make_tuple(M.File, M.Index, PixelSize, M.Embolden, M.Oblique);
    auto It = FFaces.find(Key);
    if (It == FFaces.end())
      It = FFaces.emplace(Key, std::make_unique<TFontFace>(M.File, M.Index, PixelSize, M.Embolden, M.Oblique)).first;
    // A face that failed to open stays in the map, so the file is not tried again at each request.
    return It->second->Valid() ? It->second.get() : nullptr;
  }

  TFontFace& FaceFor(const TFont& Font) {
    const bool Bold = Font.Style().Contains(fsBold);
    const bool Italic = Font.Style().Contains(fsItalic);
    // Colour, underline and strike-out are left out of the key because they do not affect which
    // face is chosen.
    auto Key = std::make_tuple(Font.Name(), Font.Height(), Bold, Italic);
    auto It = FFontFaces.find(Key);
    if (It != FFontFaces.end()) return *It->second;

    TMatch M = Match(Font.Name(), Bold, Italic);
    TFontFace* F = nullptr;
    // The size depends on the match, since a positive Height is converted with that face's own
    // metrics. It is therefore worked out again for the sans-serif substitute below.
    if (!M.File.empty()) F = Face(M, PixelSizeFor(M, Font.Height()));
    if (F == nullptr) {
      M = Match("sans-serif", Bold, Italic);
      F = Face(M, PixelSizeFor(M, Font.Height()));
    }
    // Nothing is cached before the throw, so a later call searches again.
    if (F == nullptr) throw EInvalidGraphic("No font face found for " + Font.Name());
    FFontFaces.emplace(Key, F);
    return *F;
  }

  // A face that has character C, for the faces that lack it.
  TFontFace* FallbackFace(char32_t C, int PixelSize) {
    auto Key = std::make_pair(C, PixelSize);
    auto It = FFallbacks.find(Key);
    if (It != FFallbacks.end()) return It->second;
    // The search asks for a regular upright face. A null result is cached too, so a character no
    // face can supply is searched for once per size.
    TFontFace* F = Face(Match("sans-serif", false, false, C), PixelSize);
    FFallbacks.emplace(Key, F);
    return F;
  }

  ~TFontEngine() {
    // Faces must go before the library: FT_Done_FreeType frees the faces still open, and the
    // FT_Done_Face in TFontFaceData would then touch freed memory. Left to the members' own
    // destruction, that would happen after this body.
    FFontFaces.clear();
    FFallbacks.clear();
    FFaces.clear();
    if (FLibrary != nullptr) FT_Done_FreeType(FLibrary);
    if (FConfig != nullptr) FcConfigDestroy(FConfig);
  }

private:
  TFontEngine() {
    if (FT_Init_FreeType(&FLibrary) != 0) throw EInvalidGraphic("The font renderer cannot start");
    // If this returns null, the later fontconfig calls receive null, which stands for the current
    // configuration.
    FConfig = FcInitLoadConfigAndFonts();
  }

  // Height < 0 is the character (em) height; Height > 0 the cell height,
  // which the face's ascent and descent share.
  int PixelSizeFor(const TMatch& M, int Height) {
    int Size = DefaultPixelSize;
    if (Height < 0) {
      // The limit is tested before negating, so even the most negative int is handled without
      // overflow.
      Size = Height < -MaxPixelSize ? MaxPixelSize : -Height;
    } else if (Height > 0) {
      FT_Face Face = nullptr;
      // This value stands if the file cannot be opened or reports no usable cell.
      Size = std::min(Height, MaxPixelSize);
      // Opens the face briefly just to read its metrics in font units; it is closed again below.
      if (FT_New_Face(FLibrary, M.File.c_str(), M.Index, &Face) == 0) {
        long Cell = Face->ascender - Face->descender;
        if (const auto* Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2)))
          if (Os2->usWinAscent + Os2->usWinDescent > 0) Cell = Os2->usWinAscent + Os2->usWinDescent;
        // Scales the cell height back to the em height, rounded. With 1000 units per em and a cell
        // of 1250, Height 20 gives (20000 + 625) / 1250 = 16.
        if (Cell > 0) Size = static_cast<int>((static_cast<long long>(Height) * Face->units_per_EM + Cell / 2) / Cell);
        FT_Done_Face(Face);
      }
    }
    return std::clamp(Size, 1, MaxPixelSize);
  }

  FT_Library FLibrary = nullptr;
  FcConfig* FConfig = nullptr;
  // The only owner of faces; the two maps below hold borrowed pointers into it. Entries stay until
  // the engine is destroyed, so those pointers and the references handed out remain valid until
  // then.
  std::map<std::tuple<std::string, int, int, bool, bool>, std::unique_ptr<TFontFace>> FFaces;
  std::map<std::tuple<std::string, int, bool, bool>, TFontFace*> FFontFaces;
  std::map<std::pair<char32_t, int>, TFontFace*> FFallbacks;
};

// Font units to pixels, rounded up.
int CeilScale(long Units, int PixelSize, int UnitsPerEm) {
  const long long V = static_cast<long long>(Units) * PixelSize;
  // 1854 units at 12 pixels and 2048 per em are 10.86, giving 11. For negative values plain
  // truncation towards zero already rounds up.
  return static_cast<int>(V >= 0 ? (V + UnitsPerEm - 1) / UnitsPerEm : -((-V) / UnitsPerEm));
}
// Rounds to nearest, halves away from zero, by treating negative values as mirrored positives:
// 1000 units at 12 pixels and 2048 per em are 5.86, giving 6.
int RoundScale(long Units, int PixelSize, int UnitsPerEm) {
  const long long V = static_cast<long long>(Units) * PixelSize;
  return static_cast<int>(V >= 0 ? (V + UnitsPerEm / 2) / UnitsPerEm : -((-V + UnitsPerEm / 2) / UnitsPerEm));
}

}  // namespace

struct TFontFaceData {
  // Null marks a face that could not be opened or sized, which is what Valid tests.
  FT_Face Face = nullptr;
  hb_font_t* Shaping = nullptr;  // made when first shaped with
  ~TFontFaceData() {
    if (Shaping != nullptr) text::TextLibraries()->hb_font_destroy(Shaping);
    if (Face != nullptr) FT_Done_Face(Face);
  }
};

TFontFace::TFontFace(const std::string& File, int Index, int PixelSize, bool Embolden, bool Oblique)
    : FFile(File), FIndex(Index), FPixelSize(PixelSize), FEmbolden(Embolden), FOblique(Oblique),
      FData(std::make_unique<TFontFaceData>()) {
  // Needs a finished engine, so faces must not be made inside the engine's constructor.
  FT_Library Lib = TFontEngine::Instance().Library();
  if (FT_New_Face(Lib, File.c_str(), Index, &FData->Face) != 0) {
    FData->Face = nullptr;
    return;
  }
  FT_Face F = FData->Face;
  // Width 0 means the same as the height. A face without an em size is rejected because every
  // scaling below divides by it.
  if (FT_Set_Pixel_Sizes(F, 0, static_cast<FT_UInt>(PixelSize)) != 0 || F->units_per_EM == 0) {
    FT_Done_Face(F);
    FData->Face = nullptr;
    return;
  }
  const int Em = F->units_per_EM;
  long Ascender = F->ascender;
  // FreeType counts the descender as negative below the baseline, while the Windows descent is
  // positive; negating makes both alike.
  long Descender = -F->descender;
  int StrikeOut = 0;
  const auto* Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(F, FT_SFNT_OS2));
  if (Os2 != nullptr && Os2->usWinAscent + Os2->usWinDescent > 0) {
    // The cell of the classic platform: the face's Windows ascent and descent.
    Ascender = Os2->usWinAscent;
    Descender = Os2->usWinDescent;
    StrikeOut = RoundScale(Os2->yStrikeoutPosition, PixelSize, Em);
    FAverageCharWidth = RoundScale(Os2->xAvgCharWidth, PixelSize, Em);
  }
  FAscent = CeilScale(Ascender, PixelSize, Em);
  FDescent = CeilScale(Descender, PixelSize, Em);
  // The font's position is negative below the baseline, so it is negated into a distance
  // downwards. Very small sizes would round to 0, hence the minimum of 1 here and for the
  // thickness.
  FUnderlinePosition = std::max(1, RoundScale(-F->underline_position, PixelSize, Em));
  FLineThickness = std::max(1, RoundScale(F->underline_thickness, PixelSize, Em));
  // Without a usable position in the font, the line goes a third of the ascent above the baseline.
  FStrikeOutPosition = StrikeOut > 0 ? StrikeOut : std::max(1, FAscent / 3);
  // Rendering needs the pixel size set above, so this comes last. The advance of an x stands in
  // when the font gives no average width.
  if (FAverageCharWidth <= 0) FAverageCharWidth = std::max(1, Glyph(U'x').Advance);
}

TFontFace::~TFontFace() = default;

bool TFontFace::Valid() const { return FData && FData->Face != nullptr; }

// Data may belong to another face: Glyph passes a fallback's data, and the glyph then gets the
// imitated style of this face. Index 0 is the missing-glyph box, so it counts as failure and lets
// the caller look elsewhere.
bool TFontFace::Render(TFontFaceData& Data, char32_t C, TGlyphImage& Out) const {
  const FT_UInt Index = FT_Get_Char_Index(Data.Face, C);
  return Index != 0 && RenderIndex(Data, Index, Out);
}

bool TFontFace::RenderIndex(TFontFaceData& Data, std::uint32_t Index, TGlyphImage& Out) const {
  FT_Face F = Data.Face;
  // The glyph slot is reused by the next load, so everything needed is copied to Out below. Out is
  // untouched when a step fails.
  if (FT_Load_Glyph(F, Index, FT_LOAD_DEFAULT) != 0) return false;
  FT_GlyphSlot Slot = F->glyph;
  // Both effects alter the loaded outline, so they must come before rendering.
  if (FEmbolden) FT_GlyphSlot_Embolden(Slot);
  if (FOblique) FT_GlyphSlot_Oblique(Slot);
  if (FT_Render_Glyph(Slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& B = Slot->bitmap;
  Out.Left = Slot->bitmap_left;
  Out.Top = Slot->bitmap_top;
  Out.Width = static_cast<int>(B.width);
  Out.Rows = static_cast<int>(B.rows);
  // Advances are in 1/64 pixel; adding 32 rounds to nearest, so 480 (7.5 pixels) becomes 8.
  Out.Advance = static_cast<int>((Slot->advance.x + 32) >> 6);
  Out.Coverage.assign(static_cast<std::size_t>(Out.Width) * static_cast<std::size_t>(Out.Rows), 0);
  for (int Y = 0; Y < Out.Rows; ++Y) {
    // Pitch is the distance between rows in bytes and can differ from the width, whereas Coverage
    // is packed without gaps.
    const unsigned char* Row = B.buffer + static_cast<std::ptrdiff_t>(Y) * B.pitch;
    for (int X = 0; X < Out.Width; ++X) {
      // Pixel formats other than the two handled here yield no coverage.
      std::uint8_t A = 0;
      if (B.pixel_mode == FT_PIXEL_MODE_MONO)
        A = (Row[X / 8] >> (7 - X % 8)) & 1 ? 255 : 0;
      else if (B.pixel_mode == FT_PIXEL_MODE_GRAY)
        A = static_cast<std::uint8_t>(B.num_grays == 256 ? Row[X] : Row[X] * 255 / std::max(1, B.num_grays - 1));
      Out.Coverage[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Out.Width) + static_cast<std::size_t>(X)] = A;
    }
  }
  return true;
}

// Tries this face, then a fallback, then the missing-glyph box, and caches the outcome whatever it
// is, so the search runs once per character.
const TGlyphImage& TFontFace::Glyph(char32_t C) {
  auto It = FGlyphs.find(C);
  if (It != FGlyphs.end()) return It->second;
  TGlyphImage G;
  // Control characters below the space skip all of this and get an image with its default values.
  if (C >= 0x20 && Valid() && !Render(*FData, C, G)) {
    TFontFace* Fallback = TFontEngine::Instance().FallbackFace(C, FPixelSize);
    const bool Done = Fallback != nullptr && Fallback != this && Render(*Fallback->FData, C, G);
    // Without any face for it, the face's own missing-glyph box stands in.
    if (!Done && FT_Load_Glyph(FData->Face, 0, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(FData->Face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      FT_GlyphSlot Slot = FData->Face->glyph;
      G.Left = Slot->bitmap_left;
      G.Top = Slot->bitmap_top;
      G.Width = static_cast<int>(Slot->bitmap.width);
      G.Rows = static_cast<int>(Slot->bitmap.rows);
      G.Advance = static_cast<int>((Slot->advance.x + 32) >> 6);
      G.Coverage.resize(static_cast<std::size_t>(G.Width) * static_cast<std::size_t>(G.Rows));
      for (int Y = 0; Y < G.Rows; ++Y)
        std::memcpy(G.Coverage.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(G.Width),
                    Slot->bitmap.buffer + static_cast<std::ptrdiff_t>(Y) * Slot->bitmap.pitch,
                    static_cast<std::size_t>(G.Width));
    }
  }
  return FGlyphs.emplace(C, std::move(G)).first->second;
}

bool TFontFace::Has(char32_t C) const { return Valid() && FT_Get_Char_Index(FData->Face, C) != 0; }

// Picks the face to use for C, where Glyph picks an image. If the fallback lacks C as well, this
// face is returned.
TFontFace& TFontFace::FaceWith(char32_t C) {
  if (C < 0x20) return *this;
  const auto It = FFaceWith.find(C);
  if (It != FFaceWith.end()) return *It->second;
  TFontFace* Face = this;
  if (!Has(C)) {
    TFontFace* Fallback = TFontEngine::Instance().FallbackFace(C, FPixelSize);
    if (Fallback != nullptr && Fallback->Has(C)) Face = Fallback;
  }
  FFaceWith.emplace(C, Face);
  return *Face;
}

// Id is a glyph index of this particular face, so there is no fallback: the same number means
// another glyph elsewhere.
const TGlyphImage& TFontFace::GlyphById(std::uint32_t Id) {
  auto It = FGlyphsById.find(Id);
  if (It != FGlyphsById.end()) return It->second;
  TGlyphImage G;
  if (Valid() && !RenderIndex(*FData, Id, G)) G = TGlyphImage{};
  return FGlyphsById.emplace(Id, std::move(G)).first->second;
}

// Returns null as long as the text libraries are unavailable; the check is repeated on each call
// until a font has been made.
hb_font_t* TFontFace::ShapingFont() {
  const text::TTextLibraries* L = text::TextLibraries();
  if (FData->Shaping == nullptr && L != nullptr) {
    // HarfBuzz reads the face's own tables (its cmap, advances and layout
    // tables) at the face's size in 1/64 pixel; the glyphs it picks are
    // drawn by FreeType, hinted, as all others are.
    hb_blob_t* Blob = L->hb_blob_create_from_file(FFile.c_str());
    hb_face_t* Face = L->hb_face_create(Blob, static_cast<unsigned>(FIndex));
    // The HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the
    // face. Dropping the local references leaves the font as sole holder, so destroying it frees
    // all three.
    L->hb_blob_destroy(Blob);
    FData->Shaping = L->hb_font_create(Face);
    L->hb_face_destroy(Face);
    // At 12 pixels the scale is 768, so HarfBuzz results divide by 64 to give pixels.
    L->hb_font_set_scale(FData->Shaping, FPixelSize * 64, FPixelSize * 64);
  }
  return FData->Shaping;
}

// Returns null for a line not shaped yet; the caller then shapes it and hands the result to
// KeepShaped.
const TShapedGlyphs* TFontFace::FindShaped(const std::u32string& Text) const {
  const auto It = FShaped.find(Text);
  return It == FShaped.end() ? nullptr : &It->second;
}

const TShapedGlyphs& TFontFace::KeepShaped(std::u32string Text, TShapedGlyphs Glyphs) {
  // Enough for a few screens of rows.
  constexpr std::size_t MaxLines = 1024;
  // The whole cache is dropped at once, so results obtained earlier from either method must not be
  // held across this call.
  if (FShaped.size() >= MaxLines) FShaped.clear();
  return FShaped.insert_or_assign(std::move(Text), std::move(Glyphs)).first->second;
}

// The face belongs to the engine and must not be deleted. Throws EInvalidGraphic when not even the
// sans-serif substitute can be opened.
TFontFace& FontFace(const TFont& Font) { return TFontEngine::Instance().FaceFor(Font); }

struct TFontEngineStart::TImpl {
  std::thread Thread;
};

// Starts building the engine on a second thread, so that loading the font configuration need not
// hold up the caller.
TFontEngineStart::TFontEngineStart()
    : FImpl(std::make_unique<TImpl>(TImpl{std::thread([] {
        // The engine is a function-local static: a use of a font on another
        // thread meanwhile waits for its construction to end. A failure here
        // leaves it unmade, and that first use tries again and reports it.
        try {
          // An exception leaving the thread's function would terminate the program, so it must be
          // caught inside.
          TFontEngine::Instance();
        } catch (const std::exception&) {
        }
      })})) {}

// Destroying a thread that is still joinable terminates the program, so this waits for the
// construction to finish.
TFontEngineStart::~TFontEngineStart() { FImpl->Thread.join(); }

// Only searches, without opening the file; the result is empty when nothing matches.
std::string MatchFontFile(const std::string& Family, bool Bold, bool Italic) {
  return TFontEngine::Instance().Match(Family, Bold, Italic).File;
}
