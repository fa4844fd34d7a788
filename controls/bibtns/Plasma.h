// The plasma texture of the plasma button: its random numbers, its palette
// from one colour to another, the fractal height map and the 8-bit image made
// from them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

// The random numbers of the plasma: a linear congruential generator on a
// 32-bit state. Each draw first advances the state.
class TPlasmaRandom {
public:
  explicit TPlasmaRandom(std::uint32_t Seed = 0) : FState(Seed) {}
  void Reseed(std::uint32_t Seed) { FState = Seed; }
  std::uint32_t State() const { return FState; }

  // 0 .. N - 1: the high 32 bits of state x N.
  std::uint32_t Random(std::uint32_t N);
  // 0 <= value < 1: state / 2^32.
  long double RandomReal();

private:
  void Advance() { FState = FState * 134775813u + 1u; }
  std::uint32_t FState;
};

// ((hour x 60 + minute) x 60 + second) x 1000 + millisecond, in UTC.
std::uint32_t TimeOfDayMs();

// The side of the plasma image, and of the height map less one.
constexpr int PlasmaSize = 150;
constexpr int PlasmaMapSize = PlasmaSize + 1;
// The number of palette entries: indices 0 .. 236.
constexpr int PlasmaColors = 237;

// Palette indices by row (counted from the bottom of the image) and column.
// 0 also means "not set yet".
using TPlasmaHeightMap = std::array<std::array<std::uint8_t, PlasmaMapSize>, PlasmaMapSize>;
using TPlasmaPalette = std::array<TColor, PlasmaColors>;

// P(0) = LightColor, P(236) = ShadowColor, the steps between rounded per
// component.
TPlasmaPalette BuildPlasmaPalette(TColor LightColor, TColor ShadowColor);

// Fills Map with a new fractal height map drawn from Random.
void GeneratePlasmaMap(TPlasmaHeightMap& Map, TPlasmaRandom& Random);

// The 8-bit bottom-up BMP file of the image: rows 0 .. 149 and columns
// 0 .. 149 of Map, with the palette as its colour table.
std::vector<std::uint8_t> PlasmaBitmapFile(const TPlasmaHeightMap& Map, const TPlasmaPalette& Palette);
// Loads that image into Bitmap.
void CreatePlasmaBitmap(TBitmap* Bitmap, const TPlasmaHeightMap& Map, const TPlasmaPalette& Palette);

// A whole generation: palette, height map (kept in Map) and image.
void GeneratePlasma(TBitmap* Bitmap, TColor LightColor, TColor ShadowColor, TPlasmaRandom& Random,
                    TPlasmaHeightMap& Map);
