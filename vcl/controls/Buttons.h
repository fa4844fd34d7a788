// Types shared by the push buttons of the controls layer.
#pragma once

#include "vcl/core/TypInfo.h"

// Where a button's glyph stands beside its caption.
enum TButtonLayout : unsigned char { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The names under which layouts store a TButtonLayout.
inline const TIdentMap& ButtonLayoutIdents() {
  static const TIdentMap Map{{blGlyphLeft, "blGlyphLeft"},
                             {blGlyphRight, "blGlyphRight"},
                             {blGlyphTop, "blGlyphTop"},
                             {blGlyphBottom, "blGlyphBottom"}};
  return Map;
}
