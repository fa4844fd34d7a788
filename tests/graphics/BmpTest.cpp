/*
 * Checks how TBitmap reads and writes BMP data. Small helpers build images byte by byte, with or
 * without the file header, so the loader is tested against data that SaveToBytes did not produce.
 * The tests cover the saved layout, bare and palette images, input that must be refused without
 * changing the bitmap, and the two other ways in: the binary "Data" property of a layout and named
 * resources.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "vcl/core/Resources.h"

#include "vcl/graphics/Graphics.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Reads four bytes, lowest first; At + 3 must be inside the vector. The top byte is widened to
// unsigned before the shift, because a value of 128 or more shifted by 24 does not fit a signed
// int.
std::uint32_t Le32(const TBytes& B, std::size_t At) {
  return B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (static_cast<std::uint32_t>(B[At + 3]) << 24);
}
// Overwrites four bytes in place, lowest first. It does not grow the vector, so the bytes must
// exist already.
void Put32(TBytes& B, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(V >> (8 * I));
}

// A 40-byte header followed by a colour table (blue, green, red, 0) and rows.
TBytes Dib(int W, int H, int Bits, const std::vector<TColor>& Palette, const TBytes& Rows) {
  // Fields not set below stay 0, among them the compression at offset 30. Rows must come already
  // padded to multiples of 4 bytes, in stored order. A negative H keeps its two's complement bits
  // and marks a top-down image.
  TBytes B(40, 0);
  Put32(B, 0, 40);
  Put32(B, 4, static_cast<std::uint32_t>(W));
  Put32(B, 8, static_cast<std::uint32_t>(H));
  B[12] = 1;
  B[14] = static_cast<std::uint8_t>(Bits);
  Put32(B, 20, static_cast<std::uint32_t>(Rows.size()));
  // States the exact table length, so a table shorter than the bit depth allows can still be read,
  // and File can find where the pixels start.
  Put32(B, 32, static_cast<std::uint32_t>(Palette.size()));
  for (TColor C : Palette)
    B.insert(B.end(), {std::uint8_t(GetBValue(C)), std::uint8_t(GetGValue(C)), std::uint8_t(GetRValue(C)), 0});
  B.insert(B.end(), Rows.begin(), Rows.end());
  return B;
}

// The same with the 14-byte file header in front.
TBytes File(const TBytes& Dib) {
  TBytes B(14, 0);
  B[0] = 'B';
  B[1] = 'M';
  Put32(B, 2, static_cast<std::uint32_t>(14 + Dib.size()));
  // The pixel offset skips both headers and 4 bytes per table entry. The entry count is taken from
  // the header, so it must be the real one, not the 0 that stands for a full table.
  const std::uint32_t Colors = Le32(Dib, 32);
  Put32(B, 10, 14 + 40 + 4 * Colors);
  B.insert(B.end(), Dib.begin(), Dib.end());
  return B;
}

}  // namespace

// A row of 17 pixels takes 51 bytes and is padded to 52; 17 rows make 884 bytes, and 54 bytes of
// headers bring the total to 938.
TEST(Bmp, SeventeenBySeventeenRoundTrip) {
  TBitmap B(17, 17);
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) B.SetPixel(X, Y, RGB(X * 15, Y * 15, (X * Y) & 0xFF));
  const TBytes Data = B.SaveToBytes();
  ASSERT_EQ(Data.size(), 938u);
  // Offset 26 holds two 16-bit fields, planes and bits per pixel, which are checked as one 32-bit
  // value.
  const struct {
    std::size_t At;
    std::uint32_t Value;
  } Fields[] = {{2, 938}, {6, 0},    {10, 54}, {14, 40}, {18, 17}, {22, 17}, {26, 1 | (24 << 16)},
                {30, 0},  {34, 884}, {38, 0},  {42, 0},  {46, 0},  {50, 0}};
  EXPECT_EQ(Data[0], 'B');
  EXPECT_EQ(Data[1], 'M');
  for (const auto& F : Fields) EXPECT_EQ(Le32(Data, F.At), F.Value) << "offset " << F.At;
  // Bottom row first, blue green red, then one zero byte of padding.
  EXPECT_EQ(Data[54], GetBValue(B.GetPixel(0, 16)));
  EXPECT_EQ(Data[56], GetRValue(B.GetPixel(0, 16)));
  EXPECT_EQ(Data[54 + 51], 0);
  // The second stored row is Y = 15, and the added 2 picks the red byte of pixel 16, which is 16 *
  // 15 = 240.
  EXPECT_EQ(Data[54 + 52 + 3 * 16 + 2], GetRValue(B.GetPixel(16, 15)));

  TBitmap R;
  R.LoadFromStream(Data);
  ASSERT_EQ(R.Width(), 17);
  ASSERT_EQ(R.Height(), 17);
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) ASSERT_EQ(R.GetPixel(X, Y), B.GetPixel(X, Y)) << X << "," << Y;
  // Saving what was loaded must give identical bytes, so nothing is lost or reordered on the way.
  EXPECT_EQ(R.SaveToBytes(), Data);
}

TEST(Bmp, PatternResourceIsABareFourBitDib) {
  const std::vector<TColor> Standard = {clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clSilver,
                                        clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  TBytes Rows;
  for (int R = 0; R < 8; ++R) Rows.insert(Rows.end(), 4, R % 2 == 0 ? 0xF0 : 0x0F);
  // The size is 40 for the header, 16 * 4 for the table and 8 rows of 4 bytes, 136 in all. There
  // is no file header, so the loader has to recognise the bare form.
  TBytes Data = Dib(8, 8, 4, Standard, Rows);
  Put32(Data, 32, 0);  // colours used 0: the full table of 16
  ASSERT_EQ(Data.size(), 136u);
  TBitmap B;
  B.LoadFromStream(Data);
  ASSERT_EQ(B.Width(), 8);
  ASSERT_EQ(B.Height(), 8);
  // The high half of a byte is the left pixel. The first stored row, 0xF0, is Y = 7 and starts
  // with entry 15, white; the last one, 0x0F, is Y = 0 and starts with entry 0, black.
  const struct {
    int X, Y;
    TColor Expected;
  } Pixels[] = {{0, 7, clWhite}, {1, 7, clBlack}, {0, 6, clBlack}, {0, 0, clBlack}, {1, 0, clWhite}, {7, 7, clBlack}};
  for (const auto& P : Pixels) EXPECT_EQ(B.GetPixel(P.X, P.Y), P.Expected) << P.X << "," << P.Y;
}

TEST(Bmp, PaletteImages) {
  // 1 bit, 3 x 2: rows bottom first, each padded to 4 bytes.
  TBitmap Mono;
  // Bits run from the highest down: 0xA0 is 1, 0, 1 and gives white, black, white in the bottom
  // row, while 0x40 sets only the middle pixel of the top row.
  Mono.LoadFromStream(File(Dib(3, 2, 1, {clBlack, clWhite}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0})));
  EXPECT_TRUE(Mono.Monochrome());
  EXPECT_EQ(Mono.GetPixel(0, 1), clWhite);
  EXPECT_EQ(Mono.GetPixel(1, 1), clBlack);
  EXPECT_EQ(Mono.GetPixel(2, 1), clWhite);
  EXPECT_EQ(Mono.GetPixel(1, 0), clWhite);
  EXPECT_EQ(Mono.TransparentColor(), clWhite);

  // 8 bits, top-down (negative height), a 3-entry table.
  TBitmap Pal;
  // The negative height puts the first stored row at Y = 0. Each row is three indices and one
  // padding byte, so (2, 1) is entry 1, lime.
  Pal.LoadFromStream(File(Dib(3, -2, 8, {clRed, clLime, clBlue}, {0, 1, 2, 0, 2, 2, 1, 0})));
  EXPECT_FALSE(Pal.Monochrome());
  ASSERT_EQ(Pal.Height(), 2);
  EXPECT_EQ(Pal.GetPixel(0, 0), clRed);
  EXPECT_EQ(Pal.GetPixel(2, 0), clBlue);
  EXPECT_EQ(Pal.GetPixel(2, 1), clLime);

  // 32 bits with the length of the file in front, as some layouts store it.
  TBytes Data = File(Dib(1, 1, 32, {}, {0x10, 0x20, 0x30, 0}));
  TBytes Prefixed(4, 0);
  Put32(Prefixed, 0, static_cast<std::uint32_t>(Data.size()));
  Prefixed.insert(Prefixed.end(), Data.begin(), Data.end());
  TBitmap Deep;
  Deep.LoadFromStream(Prefixed);
  // The stored order is blue, green, red, so the first byte, 0x10, ends up as blue.
  EXPECT_EQ(Deep.GetPixel(0, 0), RGB(0x30, 0x20, 0x10));
}

TEST(Bmp, MalformedDataThrowsAndKeepsTheBitmap) {
  // A valid image of 54 + 3 * 16 = 102 bytes. Each Mutated call changes one field in a fresh copy,
  // so a case fails for that field alone.
  const TBytes Good = TBitmap(5, 3).SaveToBytes();
  auto Mutated = [&](std::size_t At, std::uint32_t V) {
    TBytes B = Good;
    Put32(B, At, V);
    return B;
  };
  // 0x80000000 is the lowest 32-bit height, whose positive counterpart does not fit the type. A
  // table of 300 entries is more than an 8-bit index can address.
  const struct {
    const char* What;
    TBytes Data;
  } Cases[] = {
      {"empty", {}},
      {"signature only", {'B', 'M'}},
      {"truncated header", TBytes(Good.begin(), Good.begin() + 30)},
      {"truncated pixels", TBytes(Good.begin(), Good.end() - 1)},
      {"negative width", Mutated(18, static_cast<std::uint32_t>(-5))},
      {"huge size", Mutated(18, 0x7FFFFFFF)},
      {"lowest height", Mutated(22, 0x80000000u)},
      {"tall", Mutated(22, 1u << 30)},
      {"offset past end", Mutated(10, 5000)},
      {"header size", Mutated(14, 0x7FFFFFF0)},
      {"16 bits", Mutated(28, 16)},
      {"compressed", Mutated(30, 1)},
      {"colour table too large", File(Dib(1, 1, 8, std::vector<TColor>(300, clRed), {0, 0, 0, 0}))},
      // No pixels to read, yet 2^31 - 1 rows to walk.
      {"zero width, huge height", Dib(0, 0x7FFFFFFF, 24, {}, {})},
      {"zero width", Mutated(18, 0)},
      {"zero height", Mutated(22, 0)},
  };
  // One bitmap goes through all cases, so a load that changed it before throwing would show up in
  // its size or its red pixel.
  TBitmap B(2, 2);
  B.SetPixel(0, 0, clRed);
  for (const auto& C : Cases) {
    EXPECT_THROW(B.LoadFromStream(C.Data), EInvalidGraphic) << C.What;
    EXPECT_EQ(B.Width(), 2) << C.What;
    EXPECT_EQ(B.GetPixel(0, 0), clRed) << C.What;
  }
}

// Zero by zero is a valid image made of headers alone, unlike the zero width or zero height
// refused above, where the other side is not zero.
TEST(Bmp, EmptyBitmapRoundTrips) {
  const TBytes Data = TBitmap().SaveToBytes();
  EXPECT_EQ(Data.size(), 54u);
  TBitmap B(3, 3);
  B.LoadFromStream(Data);
  EXPECT_TRUE(B.Empty());
}

namespace {
// Records the binary values a persistent object defines.
struct TRecordingFiler : TFiler {
  struct TEntry {
    std::function<void(const TBytes&)> Read;
    std::function<void(TBytes&)> Write;
    bool HasData;
  };
  std::map<std::string, TEntry> Binary;
  // Properties that are not binary are dropped, since the tests look only at the binary ones.
  void DefineProperty(const std::string&, const std::function<void(TReader&)>&, const std::function<void(TWriter&)>&,
                      bool) override {}
  void DefineBinaryProperty(const std::string& Name, const std::function<void(const TBytes&)>& Read,
                            const std::function<void(TBytes&)>& Write, bool HasData) override {
    Binary[Name] = {Read, Write, HasData};
  }
};
}  // namespace

TEST(Bmp, StoredAsTheDataValueOfALayout) {
  TBitmap Empty;
  TRecordingFiler F0;
  Empty.DefineProperties(F0);
  ASSERT_EQ(F0.Binary.count("Data"), 1u);
  // An empty bitmap still defines the property but marks it as having nothing to write.
  EXPECT_FALSE(F0.Binary["Data"].HasData);

  TBitmap B(3, 2);
  B.SetPixel(2, 1, clNavy);
  TRecordingFiler F;
  B.DefineProperties(F);
  ASSERT_TRUE(F.Binary["Data"].HasData);
  TBytes Stored;
  F.Binary["Data"].Write(Stored);
  EXPECT_EQ(Stored, B.SaveToBytes());

  // The bitmap is empty when it defines the property, and the read callback then has to fill it
  // from the stored bytes.
  TBitmap R;
  TRecordingFiler G;
  R.DefineProperties(G);
  G.Binary["Data"].Read(Stored);
  EXPECT_EQ(R.Width(), 3);
  EXPECT_EQ(R.GetPixel(2, 1), clNavy);
}

TEST(Bmp, LoadsNamedResources) {
  const TBytes Data = TBitmap(4, 4).SaveToBytes();
  // Registered in capitals and loaded in small letters below, so the lookup must ignore case.
  RegisterResource("GRAPHICSTESTIMAGE", Data);
  TBitmap B;
  B.LoadFromResourceName("graphicstestimage");
  EXPECT_EQ(B.Width(), 4);
  EXPECT_THROW(B.LoadFromResourceName("NO SUCH IMAGE"), Exception);
}

TEST(Bmp, EightBitPlasmaSizedImage) {
  // 150 x 150 pixels, 8 bits, rows padded to 152 bytes, bottom row first, a
  // full table of 256 entries (entry k grey k).
  std::vector<TColor> Palette;
  for (int K = 0; K < 256; ++K) Palette.push_back(RGB(K, K, K));
  // Stored row R is Y = 149 - R. A loader that took the width of 150 as the row length would drift
  // by 2 bytes per row.
  TBytes Rows(152 * 150, 0);
  for (int R = 0; R < 150; ++R)
    for (int X = 0; X < 150; ++X)
      Rows[static_cast<std::size_t>(R * 152 + X)] = static_cast<std::uint8_t>((R + X) % 237);
  TBitmap B;
  B.LoadFromStream(Dib(150, 150, 8, Palette, Rows));
  ASSERT_EQ(B.Width(), 150);
  ASSERT_EQ(B.Height(), 150);
  // Pixel (149, 0) comes from stored row 149, so its grey is 298 % 237 = 61; (10, 100) comes from
  // row 49 and gives 59.
  const struct {
    int X, Y, Grey;
  } Pixels[] = {{0, 149, 0}, {149, 149, 149}, {0, 0, 149}, {149, 0, (149 + 149) % 237}, {10, 100, (49 + 10) % 237}};
  for (const auto& P : Pixels) EXPECT_EQ(B.GetPixel(P.X, P.Y), RGB(P.Grey, P.Grey, P.Grey)) << P.X << "," << P.Y;
}
