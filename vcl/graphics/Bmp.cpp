// The BMP codec of TBitmap: a 24-bit writer, and a reader of 1-, 4-, 8-, 24-
// and 32-bit images, given as a whole file or as a bare device-independent
// bitmap (the 40-byte header first), as resources store them.
#include <cstring>

#include "vcl/core/Resources.h"
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

namespace {

// Decode checks a whole image against the size of its data before it allocates pixels, then turns
// each stored row into TColor values, top row first. LoadFromStream moves that result into the
// bitmap and calls Changed last, so input that Decode rejects by throwing leaves the old picture
// in place. SaveToStream goes the other way, appending two headers and padded 24-bit rows to the
// caller's buffer. Resource loading and the Data property both end in these two methods, so what
// is saved through them can be read back.
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
// 2^28 pixels, for example 16384 by 16384. The cap also keeps the later size and stride products
// far from overflow.
constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

// The Put and Get helpers work byte by byte in little-endian order, so the host's byte order and
// alignment do not matter. They check no bounds: the caller must know that all the bytes exist.
void Put16(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t V) {
  Out[At] = static_cast<std::uint8_t>(V);
  Out[At + 1] = static_cast<std::uint8_t>(V >> 8);
}
void Put32(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) Out[At + static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(V >> (8 * I));
}
std::uint32_t Get16(std::span<const std::uint8_t> D, std::size_t At) {
  return static_cast<std::uint32_t>(D[At]) | (static_cast<std::uint32_t>(D[At + 1]) << 8);
}
std::uint32_t Get32(std::span<const std::uint8_t> D, std::size_t At) { return Get16(D, At) | (Get16(D, At + 2) << 16); }

// Throws and never returns, so the code after a failed check may rely on what was checked.
[[noreturn]] void Invalid(const std::string& Why) { throw EInvalidGraphic("Invalid bitmap image: " + Why); }

// A decoded image, top row first.
struct TDecoded {
  int Width = 0;
  int Height = 0;
  // Holds Width * Height entries without row padding; row Y starts at Y * Width.
  std::vector<TColor> Pixels;
  bool Monochrome = false;
};

// Fields are read only after the checks that prove they lie inside Data, so the order of the
// checks matters.
TDecoded Decode(std::span<const std::uint8_t> Data) {
  // Layouts written by other tools put the length of the file before it.
  if (Data.size() >= 6 && Data[4] == 'B' && Data[5] == 'M' && Get32(Data, 0) == Data.size() - 4) Data = Data.subspan(4);

  std::size_t HeaderAt = 0;
  std::size_t PixelOffset = 0;  // 0: right after the colour table
  if (Data.size() >= 2 && Data[0] == 'B' && Data[1] == 'M') {
    // A file needs 14 + 40 = 54 bytes before its fixed fields can be read.
    if (Data.size() < FileHeaderSize + InfoHeaderSize) Invalid("truncated header");
    HeaderAt = FileHeaderSize;
    PixelOffset = Get32(Data, 10);
    if (PixelOffset > Data.size()) Invalid("pixel offset past the end");
  } else if (Data.size() < InfoHeaderSize) {
    Invalid("truncated header");
  }

  const std::uint32_t HeaderSize = Get32(Data, HeaderAt);
  // Larger headers are accepted, but only their first 40 bytes are interpreted. The subtraction
  // cannot wrap, since the size checks above guarantee more bytes than HeaderAt.
  if (HeaderSize < InfoHeaderSize || HeaderSize > Data.size() - HeaderAt) Invalid("unsupported header");
  const auto Width = static_cast<std::int32_t>(Get32(Data, HeaderAt + 4));
  const auto RawHeight = static_cast<std::int32_t>(Get32(Data, HeaderAt + 8));
  const std::uint32_t Planes = Get16(Data, HeaderAt + 12);
  const std::uint32_t Bits = Get16(Data, HeaderAt + 14);
  const std::uint32_t Compression = Get32(Data, HeaderAt + 16);
  const std::uint32_t ColorsUsed = Get32(Data, HeaderAt + 32);

  if (Planes != 1) Invalid("planes");
  if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) Invalid("unsupported bit depth");
  // FIXME: run-length and bit-field compression are not read.
  if (Compression != 0) Invalid("unsupported compression");
  // A negative height marks rows stored top first; a positive one means the bottom row comes
  // first.
  const bool TopDown = RawHeight < 0;
  // Widened before negation, because the most negative 32-bit value has no positive 32-bit
  // counterpart. It becomes 2147483648 here and is refused by the next check.
  const std::int64_t Height = TopDown ? -static_cast<std::int64_t>(RawHeight) : RawHeight;
  if (Width < 0 || Height > INT32_MAX) Invalid("negative size");
  if (static_cast<std::int64_t>(Width) * Height > MaxPixels) Invalid("size too large");
  // A zero side leaves no pixels, and nothing in the data bounds the other
  // side: only 0 x 0 stands for an empty image.
  if ((Width == 0) != (Height == 0)) Invalid("a side of zero length");

  // Colour table of palette images.
  std::vector<TColor> Palette;
  std::size_t TableAt = HeaderAt + HeaderSize;
  if (Bits <= 8) {
    const std::uint32_t MaxColors = 1u << Bits;
    // Zero colours used means a full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
    const std::uint32_t Count = ColorsUsed == 0 ? MaxColors : ColorsUsed;
    if (Count > MaxColors) Invalid("colour table too large");
    if (Data.size() - TableAt < static_cast<std::size_t>(Count) * 4) Invalid("truncated colour table");
    for (std::uint32_t I = 0; I < Count; ++I) {
      const std::size_t At = TableAt + static_cast<std::size_t>(I) * 4;
      // Table entries are four bytes in the order blue, green, red and one ignored byte.
      Palette.push_back(RGB(Data[At + 2], Data[At + 1], Data[At]));
    }
    // Indices past a short table read black.
    Palette.resize(MaxColors, clBlack);
    TableAt += static_cast<std::size_t>(Count) * 4;
  } else if (ColorsUsed != 0) {
    // An optional table of display colours; the pixels follow it.
    if ((Data.size() - TableAt) / 4 < ColorsUsed) Invalid("truncated colour table");
    TableAt += static_cast<std::size_t>(ColorsUsed) * 4;
  }
  // An explicit offset from the file header wins over the computed end of the table.
  const std::size_t PixelsAt = PixelOffset != 0 ? PixelOffset : TableAt;

  // Rows are padded to whole 32-bit words. At 24 bits a width of 5 gives (120 + 31) / 32 = 4
  // words, so 16 bytes for 15 bytes of colour.
  const std::size_t Stride = ((static_cast<std::size_t>(Width) * Bits + 31) / 32) * 4;
  const auto Rows = static_cast<std::size_t>(Height);
  // Dividing the remaining bytes by the stride, instead of multiplying stride by rows, cannot
  // overflow. The Stride test avoids a division by zero for an empty image.
  if (PixelsAt > Data.size() || (Rows > 0 && Stride > 0 && (Data.size() - PixelsAt) / Stride < Rows))
    Invalid("truncated pixel data");

  TDecoded Out;
  Out.Width = Width;
  Out.Height = static_cast<int>(Height);
  Out.Pixels.resize(static_cast<std::size_t>(Width) * Rows);
  for (std::size_t R = 0; R < Rows; ++R) {
    const std::uint8_t* Row = Data.data() + PixelsAt + R * Stride;
    // In a bottom-up image of 3 rows, stored row 0 goes to Y = 2 and stored row 2 to Y = 0.
    const std::size_t Y = TopDown ? R : Rows - 1 - R;
    TColor* Dest = Out.Pixels.data() + Y * static_cast<std::size_t>(Width);
    for (std::size_t X = 0; X < static_cast<std::size_t>(Width); ++X) {
      switch (Bits) {
        case 1:
          // The leftmost pixel is the highest bit: X = 10 reads byte 1 shifted right by 5.
          Dest[X] = Palette[(Row[X / 8] >> (7 - X % 8)) & 1];
          break;
        case 4:
          // Even pixels take the high half of the byte and odd ones the low half, so X = 3 is the
          // low half of byte 1.
          Dest[X] = Palette[(Row[X / 2] >> (X % 2 == 0 ? 4 : 0)) & 0xF];
          break;
        case 8:
          Dest[X] = Palette[Row[X]];
          break;
        case 24:
          Dest[X] = RGB(Row[3 * X + 2], Row[3 * X + 1], Row[3 * X]);
          break;
        default:
          // The fourth byte of a 32-bit pixel is ignored.
          Dest[X] = RGB(Row[4 * X + 2], Row[4 * X + 1], Row[4 * X]);
          break;
      }
    }
  }
  if (Bits == 1) {
    auto BlackOrWhite = [](TColor C) { return C == clBlack || C == clWhite; };
    // One bit per pixel is not enough: a two-colour image with, say, a red entry is not
    // monochrome.
    Out.Monochrome = BlackOrWhite(Palette[0]) && BlackOrWhite(Palette[1]);
  }
  return Out;
}

}  // namespace

void TBitmap::SaveToStream(std::vector<std::uint8_t>& Out) const {
  // Rounds the row up to a multiple of 4 bytes, as Decode expects: width 5 gives 18 / 4 * 4 = 16.
  const std::size_t Stride = (static_cast<std::size_t>(FWidth) * 3 + 3) / 4 * 4;
  const std::size_t PixelBytes = Stride * static_cast<std::size_t>(FHeight);
  const std::size_t Start = Out.size();
  const std::size_t HeadersSize = FileHeaderSize + InfoHeaderSize;
  // Earlier contents of Out are kept and the image is appended. The zero fill also supplies the
  // padding bytes at the row ends.
  Out.resize(Start + HeadersSize + PixelBytes, 0);

  std::vector<std::uint8_t> Head(HeadersSize, 0);
  Head[0] = 'B';
  Head[1] = 'M';
  Put32(Head, 2, static_cast<std::uint32_t>(HeadersSize + PixelBytes));
  Put32(Head, 10, static_cast<std::uint32_t>(HeadersSize));
  Put32(Head, 14, static_cast<std::uint32_t>(InfoHeaderSize));
  Put32(Head, 18, static_cast<std::uint32_t>(FWidth));
  // A positive height announces bottom-up rows, which the loop below must match.
  Put32(Head, 22, static_cast<std::uint32_t>(FHeight));
  Put16(Head, 26, 1);
  Put16(Head, 28, 24);
  Put32(Head, 34, static_cast<std::uint32_t>(PixelBytes));
  std::memcpy(Out.data() + Start, Head.data(), HeadersSize);

  for (int Y = 0; Y < FHeight; ++Y) {
    // Y counts from the top, so the first scan line is written to the last row of the file.
    std::uint8_t* Row = Out.data() + Start + HeadersSize + static_cast<std::size_t>(FHeight - 1 - Y) * Stride;
    const TColor* Src = ScanLine(Y);
    for (int X = 0; X < FWidth; ++X) {
      Row[3 * X] = static_cast<std::uint8_t>(GetBValue(Src[X]));
      Row[3 * X + 1] = static_cast<std::uint8_t>(GetGValue(Src[X]));
      Row[3 * X + 2] = static_cast<std::uint8_t>(GetRValue(Src[X]));
    }
  }
}

std::vector<std::uint8_t> TBitmap::SaveToBytes() const {
  std::vector<std::uint8_t> Out;
  SaveToStream(Out);
  return Out;
}

void TBitmap::LoadFromStream(std::span<const std::uint8_t> Data) {
  TDecoded Image = Decode(Data);
  FPixels = std::move(Image.Pixels);
  FWidth = Image.Width;
  FHeight = Image.Height;
  FMonochrome = Image.Monochrome;
  Changed();
}

void TBitmap::LoadFromResourceName(const std::string& Name) {
  const auto Data = FindResource(Name);
  // Thrown before anything is loaded, so the bitmap keeps its picture.
  if (!Data) throw EInvalidGraphic("Resource " + Name + " not found");
  LoadFromStream(*Data);
}

void TBitmap::DefineProperties(TFiler& Filer) {
  Filer.DefineBinaryProperty(
      "Data", [this](const std::vector<std::uint8_t>& Bytes) { LoadFromStream(Bytes); },
      [this](std::vector<std::uint8_t>& Bytes) { SaveToStream(Bytes); }, !Empty());
}
