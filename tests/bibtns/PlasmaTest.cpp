// The plasma generator: random numbers, palette, height map and image.
#include <gtest/gtest.h>

#include <time.h>

#include <ctime>
#include <functional>
#include <memory>

#include "controls/bibtns/Plasma.h"

namespace {

TEST(Plasma, GeneratorAdvancesThenDraws) {
  // Seeds chosen so that the first draw leaves the state at a known value.
  struct TCase {
    std::uint32_t Seed;
    std::uint32_t N;
    std::uint32_t Expected;
    long double Real;
  };
  const TCase Cases[] = {
      {2796574515u, 100, 50, 0.5L},                            // state 2^31
      {1722832691u, 236, 59, 0.25L},                           // state 2^30
      {3870316339u, 236, 177, 0.75L},                          // state 3 x 2^30
      {1298181734u, 236, 235, 4294967295.0L / 4294967296.0L},  // state 2^32 - 1
  };
  for (const TCase& C : Cases) {
    TPlasmaRandom R(C.Seed);
    EXPECT_EQ(R.Random(C.N), C.Expected) << C.Seed;
    R.Reseed(C.Seed);
    EXPECT_EQ(R.RandomReal(), C.Real) << C.Seed;
  }
  TPlasmaRandom R(0);
  for (std::uint32_t State : {1u, 134775814u, 3698175007u}) {
    R.Random(1);
    EXPECT_EQ(R.State(), State);
  }
}

TEST(Plasma, TimeOfDayIsTheClocksTimeOfDayInUtc) {
  // The clock's own reading of hours, minutes, seconds and milliseconds in
  // UTC, taken just before and just after.
  const auto Clock = [] {
    timespec T{};
    clock_gettime(CLOCK_REALTIME, &T);
    std::tm Utc{};
    gmtime_r(&T.tv_sec, &Utc);
    return static_cast<std::uint32_t>(((Utc.tm_hour * 60 + Utc.tm_min) * 60 + Utc.tm_sec) * 1000 + T.tv_nsec / 1000000);
  };
  for (int Try = 0; Try < 3; ++Try) {
    const std::uint32_t Before = Clock();
    const std::uint32_t Now = TimeOfDayMs();
    const std::uint32_t After = Clock();
    if (After < Before) continue;  // midnight came in between: again
    EXPECT_GE(Now, Before);
    EXPECT_LE(Now, After);
    return;
  }
  ADD_FAILURE() << "the clock went back three times";
}

TEST(Plasma, PaletteRunsFromLightToShadow) {
  struct TCase {
    TColor Light, Shadow;
    int Index;
    TColor Expected;
  };
  const TCase Cases[] = {
      {16512, 33023, 0, RGB(128, 64, 0)},
      {16512, 33023, 118, RGB(192, 96, 0)},
      {16512, 33023, 236, RGB(255, 128, 0)},
      {clWhite, clBlack, 236, clBlack},             // falling components
      {clWhite, clBlack, 118, RGB(127, 127, 127)},  // 127.5 and a little: rounds up
      {clBtnHighlight, clBtnShadow, 0, ColorToRGB(clBtnHighlight)},
      {clBtnHighlight, clBtnShadow, 236, ColorToRGB(clBtnShadow)},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(BuildPlasmaPalette(C.Light, C.Shadow)[C.Index], C.Expected) << "P(" << C.Index << ")";
}

// The first four draws of a seed: the corners, in the order they are set.
std::array<std::uint32_t, 4> CornerDraws(std::uint32_t Seed) {
  TPlasmaRandom R(Seed);
  std::array<std::uint32_t, 4> Out{};
  for (auto& V : Out) V = R.Random(236);
  return Out;
}

TEST(Plasma, HeightMapInvariants) {
  for (std::uint32_t Seed : {12345u, 86399999u, 4242u}) {
    auto Map = std::make_unique<TPlasmaHeightMap>();
    TPlasmaRandom R(Seed);
    GeneratePlasmaMap(*Map, R);
    const auto& H = *Map;
    const auto Corners = CornerDraws(Seed);
    ASSERT_TRUE(Corners[0] && Corners[1] && Corners[2] && Corners[3]) << "pick a seed without a zero corner";
    EXPECT_EQ(H[0][150], Corners[0]);
    EXPECT_EQ(H[150][150], Corners[1]);
    EXPECT_EQ(H[150][0], Corners[2]);
    EXPECT_EQ(H[0][0], Corners[3]);

    // Every cell has been given a value.
    for (int Row = 0; Row < PlasmaMapSize; ++Row)
      for (int Col = 0; Col < PlasmaMapSize; ++Col) ASSERT_NE(H[Row][Col], 0) << Row << ", " << Col;

    // Edge midpoints lie in 1 .. 236; the centre of every square with room for
    // one is the truncated average of its corners.
    std::function<void(int, int, int, int)> Walk = [&](int R1, int C1, int R2, int C2) {
      if (R2 - R1 < 2 && C2 - C1 < 2) return;
      const int RM = (R1 + R2) / 2, CM = (C1 + C2) / 2;
      for (auto [MR, MC] : {std::pair{RM, C1}, {R2, CM}, {RM, C2}, {R1, CM}}) {
        EXPECT_GE(H[MR][MC], 1);
        EXPECT_LE(H[MR][MC], 236);
      }
      if (R2 - R1 >= 2 && C2 - C1 >= 2) {
        EXPECT_EQ(H[RM][CM], (H[R1][C1] + H[R2][C1] + H[R2][C2] + H[R1][C2]) / 4) << RM << ", " << CM;
      }
      Walk(R1, C1, RM, CM);
      Walk(RM, C1, R2, CM);
      Walk(RM, CM, R2, C2);
      Walk(R1, CM, RM, C2);
    };
    Walk(0, 0, 150, 150);
  }
}

TEST(Plasma, SameSeedGivesSameMap) {
  auto A = std::make_unique<TPlasmaHeightMap>();
  auto B = std::make_unique<TPlasmaHeightMap>();
  TPlasmaRandom RA(777), RB(777), RC(778);
  GeneratePlasmaMap(*A, RA);
  GeneratePlasmaMap(*B, RB);
  EXPECT_EQ(*A, *B);
  GeneratePlasmaMap(*B, RC);
  EXPECT_NE(*A, *B);
}

TEST(Plasma, ImageIsAnEightBitBottomUpBitmapWithTheHeightMap) {
  auto Map = std::make_unique<TPlasmaHeightMap>();
  TPlasmaRandom R(99);
  GeneratePlasmaMap(*Map, R);
  const TPlasmaPalette Palette = BuildPlasmaPalette(16512, 33023);
  const std::vector<std::uint8_t> File = PlasmaBitmapFile(*Map, Palette);

  auto U32 = [&](std::size_t At) {
    return File[At] | File[At + 1] << 8 | File[At + 2] << 16 | static_cast<std::uint32_t>(File[At + 3]) << 24;
  };
  auto U16 = [&](std::size_t At) { return File[At] | File[At + 1] << 8; };
  EXPECT_EQ(File[0], 'B');
  EXPECT_EQ(File[1], 'M');
  EXPECT_EQ(File.size(), 14u + 40u + 1024u + 152u * 150u);
  EXPECT_EQ(U32(10), 1078u);
  EXPECT_EQ(U32(14), 40u);
  EXPECT_EQ(U32(18), 150u);
  EXPECT_EQ(U32(22), 150u);  // positive: bottom-up
  EXPECT_EQ(U16(26), 1);
  EXPECT_EQ(U16(28), 8);
  for (std::size_t At : {30u, 34u, 38u, 42u, 46u, 50u}) EXPECT_EQ(U32(At), 0u) << At;
  // Colour table: blue, green, red, 0; unused entries black.
  EXPECT_EQ(U32(54 + 118 * 4), 0x00C06000u);
  EXPECT_EQ(U32(54 + 237 * 4), 0u);
  EXPECT_EQ(U32(54 + 255 * 4), 0u);

  TBitmap Image;
  CreatePlasmaBitmap(&Image, *Map, Palette);
  ASSERT_EQ(Image.Width(), 150);
  ASSERT_EQ(Image.Height(), 150);
  // Height-map row r is image row 149 - r from the top.
  struct TCell {
    int Row, Col;
  };
  for (TCell C : {TCell{0, 0}, TCell{0, 149}, TCell{149, 0}, TCell{149, 149}, TCell{75, 37}})
    EXPECT_EQ(Image.GetPixel(C.Col, 149 - C.Row), Palette[(*Map)[C.Row][C.Col]]) << C.Row << ", " << C.Col;
}

}  // namespace
