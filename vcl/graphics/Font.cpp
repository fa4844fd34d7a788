// TFont: the font description and its published properties. The rendering
// engine is in FontEngine.cpp.
#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

namespace {

// A font is five plain values whose setters ignore an unchanged value and otherwise store it and
// report through Changed to OnChange. Height is the stored measure, in pixels; Size is only a view
// of it in points, converted at 96 pixels and 72 points to the inch. StaticClassInfo exposes the
// stored values as named properties, using the identifier tables here and the registered colour
// names.
constexpr int PixelsPerInch = 96;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int A, int B, int C) {
  // The product is widened so that it cannot overflow an int. C must be positive for the rounding
  // to work.
  const long long P = static_cast<long long>(A) * B;
  const long long Half = C / 2;
  return static_cast<int>(P >= 0 ? (P + Half) / C : (P - Half) / C);
}

}  // namespace

const TIdentMap& CharsetIdents() {
  static const TIdentMap Map = {
      {ANSI_CHARSET, "ANSI_CHARSET"},
      {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
      {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
      {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
      {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
      {GB2312_CHARSET, "GB2312_CHARSET"},
      {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
      {OEM_CHARSET, "OEM_CHARSET"},
      {JOHAB_CHARSET, "JOHAB_CHARSET"},
      {HEBREW_CHARSET, "HEBREW_CHARSET"},
      {ARABIC_CHARSET, "ARABIC_CHARSET"},
      {GREEK_CHARSET, "GREEK_CHARSET"},
      {TURKISH_CHARSET, "TURKISH_CHARSET"},
      {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
      {THAI_CHARSET, "THAI_CHARSET"},
      {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
      {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
      {BALTIC_CHARSET, "BALTIC_CHARSET"},
  };
  return Map;
}

const TIdentMap& FontStyleIdents() {
  static const TIdentMap Map = {
      {fsBold, "fsBold"},
      {fsItalic, "fsItalic"},
      {fsUnderline, "fsUnderline"},
      {fsStrikeOut, "fsStrikeOut"},
  };
  return Map;
}

TFont::TFont() = default;

const TClassInfo& TFont::StaticClassInfo() {
  // Fills the colour names before the class description is first built; later calls find them
  // present and return at once.
  RegisterColorIdents();
  static const TClassInfo Info =
      TClassInfoBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
          .Integer("Charset", &TFont::Charset, &TFont::SetCharset, std::nullopt, &CharsetIdents())
          .Color("Color", &TFont::Color, &TFont::SetColor)
          .Integer("Height", &TFont::Height, &TFont::SetHeight)
          .String("Name", &TFont::Name, &TFont::SetName)
          .Set("Style", &TFont::Style, &TFont::SetStyle, FontStyleIdents())
          .Build();
  return Info;
}

void TFont::Assign(const TPersistent* Source) {
  if (const auto* F = dynamic_cast<const TFont*>(Source)) {
    if (F == this) return;
    // The fields are copied directly, not through the setters, so listeners get one notification
    // after all five are in place.
    FName = F->FName;
    FHeight = F->FHeight;
    FStyle = F->FStyle;
    FColor = F->FColor;
    FCharset = F->FCharset;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TFont::SetName(const std::string& Value) {
  // An empty name is ignored and the current one stays.
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

// The sign flips because a negative Height is a character height: -13 gives (-936 - 48) / 96 =
// -10, so Size 10. A positive Height yields a negative Size.
int TFont::Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }

// Size 10 becomes (960 + 36) / 72 = 13, stored as Height -13, which Size reads back as 10.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

bool TFont::operator==(const TFont& O) const {
  // Listeners play no part in the comparison.
  return FName == O.FName && FHeight == O.FHeight && FStyle == O.FStyle && FColor == O.FColor && FCharset == O.FCharset;
}

void TFont::Changed() { OnChange(this); }
