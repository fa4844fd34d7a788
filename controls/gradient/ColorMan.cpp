#include "controls/gradient/ColorMan.h"

#include <cmath>
#include <cstdint>
#include <limits>

void GetRGB(TColor Color, int& R, int& G, int& B) {
  R = GetRValue(Color);
  G = GetGValue(Color);
  B = GetBValue(Color);
}

int ClampToByte(float Value) {
  // Compare as a real before converting, so that huge values never overflow
  // the integer conversion.
  const float Rounded = std::nearbyint(Value);
  if (std::isnan(Rounded)) return 0;
  if (Rounded > 255.0f) return 255;
  if (Rounded < 0.0f) return 0;
  return static_cast<int>(Rounded);
}

TColor RGBFromReals(float R, float G, float B) { return RGB(ClampToByte(R), ClampToByte(G), ClampToByte(B)); }

TColor GrayColor(TColor Color) {
  int R, G, B;
  GetRGB(Color, R, G, B);
  // S / 100 rounded half to even, in exact integer arithmetic.
  const int S = 20 * R + 50 * G + 30 * B;
  int L = S / 100;
  const int Rest = S % 100;
  if (Rest > 50 || (Rest == 50 && (L & 1) != 0)) ++L;
  return RGB(L, L, L);
}

bool IsLightColor(TColor Color) {
  int L, Unused1, Unused2;
  GetRGB(GrayColor(Color), L, Unused1, Unused2);
  return L >= 128;
}

TColor BrightenColor(TColor Color, int Amount) {
  int R, G, B;
  GetRGB(ColorToRGB(Color), R, G, B);
  // Sum in 64 bits so that an extreme Amount clamps instead of overflowing.
  const auto Add = [Amount](int C) { return static_cast<float>(static_cast<std::int64_t>(C) + Amount); };
  return RGBFromReals(Add(R), Add(G), Add(B));
}

TColor DarkenColor(TColor Color, int Amount) {
  // -INT_MIN does not exist; darkening by it is the same as by INT_MAX here.
  return BrightenColor(Color, Amount == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -Amount);
}
