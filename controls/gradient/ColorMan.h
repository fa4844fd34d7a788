// Colour arithmetic shared by the painted controls: splitting and making
// colours, the gray value, the light-or-dark test, brightening and darkening.
//
// Every rounding of a real to an integer here is to the nearest integer with
// ties to even (2.5 -> 2, 3.5 -> 4).
#pragma once

#include "vcl/graphics/Types.h"

// R, G and B := bits 0-7, 8-15 and 16-23 of Color. System colours are not
// resolved: the raw bytes are read.
void GetRGB(TColor Color, int& R, int& G, int& B);

// Value rounded half to even, then clamped to 0..255. NaN gives 0.
int ClampToByte(float Value);

// The colour whose components are ClampToByte of R, G and B.
TColor RGBFromReals(float R, float G, float B);

// The gray (L, L, L) with L = (20 R + 50 G + 30 B) / 100 rounded half to even,
// from the raw bytes of Color.
TColor GrayColor(TColor Color);

// True when the gray value of Color is 128 or more.
bool IsLightColor(TColor Color);

// ColorToRGB(Color) with Amount added to each component, clamped to 0..255.
TColor BrightenColor(TColor Color, int Amount);
// BrightenColor(Color, -Amount).
TColor DarkenColor(TColor Color, int Amount);
