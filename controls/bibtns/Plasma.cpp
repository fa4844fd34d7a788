#include "controls/bibtns/Plasma.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

std::uint32_t TPlasmaRandom::Random(std::uint32_t N) {
  Advance();
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(FState) * N) >> 32);
}

long double TPlasmaRandom::RandomReal() {
  Advance();
  return static_cast<long double>(FState) / 4294967296.0L;
}

std::uint32_t TimeOfDayMs() {
  using namespace std::chrono;
  const auto Ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // The system clock counts UTC days of exactly 86400 s.
  return static_cast<std::uint32_t>(Ms % 86400000);
}

namespace {

// Component I of the palette: I / 236 of the way from L towards S, the step
// rounded to the nearest integer (ties to even).
int PaletteComponent(int L, int S, int I) {
  const long double K = 1.0L / 236.0L;
  if (S > L) return L + static_cast<int>(std::nearbyint(static_cast<long double>(S - L) * K * I));
  return L - static_cast<int>(std::nearbyint(static_cast<long double>(L - S) * K * I));
}

class TMapBuilder {
public:
  TMapBuilder(TPlasmaHeightMap& Map, TPlasmaRandom& Random) : FMap(Map), FRandom(Random) {}

  void Subdivide(int R1, int C1, int R2, int C2) {
    if (R2 - R1 < 2 && C2 - C1 < 2) return;
    const int RM = (R1 + R2) / 2;
    const int CM = (C1 + C2) / 2;
    SetMidpoint(RM, C1, R1, C1, R2, C1);
    SetMidpoint(R2, CM, R2, C1, R2, C2);
    SetMidpoint(RM, C2, R1, C2, R2, C2);
    SetMidpoint(R1, CM, R1, C1, R1, C2);
    if (FMap[RM][CM] == 0) {
      const int Sum = FMap[R1][C1] + FMap[R2][C1] + FMap[R2][C2] + FMap[R1][C2];
      FMap[RM][CM] = static_cast<std::uint8_t>(Sum / 4);
    }
    Subdivide(R1, C1, RM, CM);
    Subdivide(RM, C1, R2, CM);
    Subdivide(RM, CM, R2, C2);
    Subdivide(R1, CM, RM, C2);
  }

private:
  // Sets M between A and B to their average displaced by a random amount of
  // up to 4 x the edge's length, unless M is set already.
  void SetMidpoint(int MR, int MC, int AR, int AC, int BR, int BC) {
    if (FMap[MR][MC] != 0) return;
    const int D = std::abs(AR - BR) + std::abs(AC - BC);
    const long double Displaced =
        (FRandom.RandomReal() - 0.5L) * D * 8 + static_cast<long double>(FMap[AR][AC] + FMap[BR][BC]) * 0.5L;
    double V = static_cast<double>(Displaced);
    if (V < 1) V = 1;
    if (V >= 236) V = 236;
    FMap[MR][MC] = static_cast<std::uint8_t>(std::trunc(V));
  }

  TPlasmaHeightMap& FMap;
  TPlasmaRandom& FRandom;
};

void PutU16(std::vector<std::uint8_t>& Out, std::size_t At, std::uint16_t V) {
  Out[At] = static_cast<std::uint8_t>(V & 0xFF);
  Out[At + 1] = static_cast<std::uint8_t>(V >> 8);
}

void PutU32(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) Out[At + I] = static_cast<std::uint8_t>((V >> (8 * I)) & 0xFF);
}

}  // namespace

TPlasmaPalette BuildPlasmaPalette(TColor LightColor, TColor ShadowColor) {
  const TColor L = ColorToRGB(LightColor);
  const TColor S = ColorToRGB(ShadowColor);
  TPlasmaPalette P{};
  for (int I = 0; I < PlasmaColors; ++I) {
    P[I] = RGB(PaletteComponent(GetRValue(L), GetRValue(S), I), PaletteComponent(GetGValue(L), GetGValue(S), I),
               PaletteComponent(GetBValue(L), GetBValue(S), I));
  }
  return P;
}

void GeneratePlasmaMap(TPlasmaHeightMap& Map, TPlasmaRandom& Random) {
  for (auto& Row : Map) Row.fill(0);
  const int E = PlasmaSize;
  Map[0][E] = static_cast<std::uint8_t>(Random.Random(236));
  Map[E][E] = static_cast<std::uint8_t>(Random.Random(236));
  Map[E][0] = static_cast<std::uint8_t>(Random.Random(236));
  Map[0][0] = static_cast<std::uint8_t>(Random.Random(236));
  TMapBuilder(Map, Random).Subdivide(0, 0, E, E);
}

std::vector<std::uint8_t> PlasmaBitmapFile(const TPlasmaHeightMap& Map, const TPlasmaPalette& Palette) {
  constexpr std::size_t FileHeader = 14;
  constexpr std::size_t InfoHeader = 40;
  constexpr std::size_t ColorTable = 256 * 4;
  constexpr std::size_t Stride = (PlasmaSize + 3) / 4 * 4;  // 152: rows padded to 4 bytes
  constexpr std::size_t Offset = FileHeader + InfoHeader + ColorTable;
  std::vector<std::uint8_t> Out(Offset + Stride * PlasmaSize, 0);

  Out[0] = 'B';
  Out[1] = 'M';
  PutU32(Out, 2, static_cast<std::uint32_t>(Out.size()));
  PutU32(Out, 10, static_cast<std::uint32_t>(Offset));

  // Header: width 150, height 150 (positive: bottom-up), 1 plane, 8 bits per
  // pixel, no compression; image size, resolutions and colour counts 0.
  PutU32(Out, 14, InfoHeader);
  PutU32(Out, 18, PlasmaSize);
  PutU32(Out, 22, PlasmaSize);
  PutU16(Out, 26, 1);
  PutU16(Out, 28, 8);

  // Colour table: blue, green, red, 0; entries past the palette stay black.
  for (int K = 0; K < PlasmaColors; ++K) {
    const std::size_t At = FileHeader + InfoHeader + static_cast<std::size_t>(K) * 4;
    Out[At] = static_cast<std::uint8_t>(GetBValue(Palette[K]));
    Out[At + 1] = static_cast<std::uint8_t>(GetGValue(Palette[K]));
    Out[At + 2] = static_cast<std::uint8_t>(GetRValue(Palette[K]));
  }

  // The first row in the file is the bottom row of the image: height-map row 0.
  for (int R = 0; R < PlasmaSize; ++R)
    for (int C = 0; C < PlasmaSize; ++C) Out[Offset + static_cast<std::size_t>(R) * Stride + C] = Map[R][C];
  return Out;
}

void CreatePlasmaBitmap(TBitmap* Bitmap, const TPlasmaHeightMap& Map, const TPlasmaPalette& Palette) {
  Bitmap->LoadFromStream(PlasmaBitmapFile(Map, Palette));
  Bitmap->Dormant();
}

void GeneratePlasma(TBitmap* Bitmap, TColor LightColor, TColor ShadowColor, TPlasmaRandom& Random,
                    TPlasmaHeightMap& Map) {
  const TPlasmaPalette Palette = BuildPlasmaPalette(LightColor, ShadowColor);
  GeneratePlasmaMap(Map, Random);
  CreatePlasmaBitmap(Bitmap, Map, Palette);
}
