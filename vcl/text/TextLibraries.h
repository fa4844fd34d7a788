// The text stack's libraries, HarfBuzz (shaping), FriBidi (the bidirectional
// algorithm) and ICU's common library (grapheme clusters), are not linked
// into the program: most text needs none of them, and loading them costs a
// start several milliseconds and more than a megabyte of memory. They are
// loaded with dlopen, by their sonames, when the first text that needs them
// is laid out, and called through the table of functions below. Their C
// interfaces are stable; ICU's functions carry its major version in their
// names, which its headers' renaming macros give here at compile time.
//
// When they cannot be loaded, TextLibraries() is null and says so once on
// the standard error stream; callers then draw text unshaped, in logical
// order, and take every character as a cluster of its own.
#pragma once

#include <fribidi.h>
#include <hb.h>
#include <unicode/ubrk.h>

namespace text {

#define PELLOX_HARFBUZZ_FUNCTIONS(F) \
  F(hb_blob_create_from_file)        \
  F(hb_blob_destroy)                 \
  F(hb_buffer_add_utf32)             \
  F(hb_buffer_clear_contents)        \
  F(hb_buffer_create)                \
  F(hb_buffer_destroy)               \
  F(hb_buffer_get_glyph_infos)       \
  F(hb_buffer_get_glyph_positions)   \
  F(hb_buffer_set_direction)         \
  F(hb_buffer_set_flags)             \
  F(hb_buffer_set_script)            \
  F(hb_face_create)                  \
  F(hb_face_destroy)                 \
  F(hb_font_create)                  \
  F(hb_font_destroy)                 \
  F(hb_font_get_glyph_h_advance)     \
  F(hb_font_get_nominal_glyph)       \
  F(hb_font_set_scale)               \
  F(hb_shape)                        \
  F(hb_unicode_funcs_get_default)    \
  F(hb_unicode_general_category)     \
  F(hb_unicode_script)

#define PELLOX_FRIBIDI_FUNCTIONS(F) \
  F(fribidi_get_bidi_type)          \
  F(fribidi_get_bidi_types)         \
  F(fribidi_get_bracket_types)      \
  F(fribidi_get_par_embedding_levels_ex)

#define PELLOX_ICU_FUNCTIONS(F) \
  F(ubrk_open)                  \
  F(ubrk_next)                  \
  F(ubrk_close)

// Every function of the three libraries that the text code calls, by the
// name it has in their headers (ICU's names expand to the versioned ones).
struct TTextLibraries {
#define PELLOX_TEXT_FUNCTION(Name) decltype(&::Name) Name = nullptr;
  PELLOX_HARFBUZZ_FUNCTIONS(PELLOX_TEXT_FUNCTION)
  PELLOX_FRIBIDI_FUNCTIONS(PELLOX_TEXT_FUNCTION)
  PELLOX_ICU_FUNCTIONS(PELLOX_TEXT_FUNCTION)
#undef PELLOX_TEXT_FUNCTION
};

// The libraries, loaded at the first call (from any thread); null when one
// of them, or one of its functions, is missing. They stay loaded.
const TTextLibraries* TextLibraries();

}  // namespace text
