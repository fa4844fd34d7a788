/*
 * Finds the sound inside the bytes of a WAV file without copying it: the frames handed back are a
 * view into the caller's bytes, which must outlive them. ParseWav walks the chunks, has
 * ParseFormat turn the format chunk into encoding, channels and rate, and cuts the data chunk to
 * whole frames. An unsupported format, or data without one whole frame, gives nullopt.
 */
#include "vcl/backend/Wav.h"

#include <algorithm>
#include <cstring>

namespace {

// With at most 4 bytes a sample, this limit keeps a frame within 32 bytes.
constexpr unsigned MaxChannels = 8;
constexpr std::uint32_t MaxRate = 384000;

enum : std::uint16_t { FormatPcm = 1, FormatFloat = 3, FormatALaw = 6, FormatMuLaw = 7, FormatExtensible = 0xFFFE };

// Put together low byte first, so neither alignment nor the machine's byte order matters: 0x44
// 0xAC gives 0xAC44, which is 44100.
std::uint16_t U16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
std::uint32_t U32(const std::uint8_t* P) {
  // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a signed
  // int.
  return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
         static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}
bool Is(const std::uint8_t* P, const char* Id) { return std::memcmp(P, Id, 4) == 0; }

// The encoding that a format chunk's tag and sample width name.
std::optional<TWavEncoding> EncodingOf(std::uint16_t Tag, unsigned Bits) {
  switch (Tag) {
    case FormatPcm:
      switch (Bits) {
        case 8:
          return TWavEncoding::U8;
        case 16:
          return TWavEncoding::S16;
        case 24:
          return TWavEncoding::S24;
        case 32:
          return TWavEncoding::S32;
        default:
          return std::nullopt;
      }
    case FormatFloat:
      if (Bits == 32) return TWavEncoding::Float32;
      return std::nullopt;
    case FormatALaw:
      if (Bits == 8) return TWavEncoding::ALaw;
      return std::nullopt;
    case FormatMuLaw:
      if (Bits == 8) return TWavEncoding::MuLaw;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The format chunk's body: the sound's format with no frames yet.
std::optional<TWavSound> ParseFormat(std::span<const std::uint8_t> Fmt) {
  // The fields read below end with the sample width at offset 14, so 16 bytes are the least that
  // will do.
  if (Fmt.size() < 16) return std::nullopt;
  const std::uint8_t* P = Fmt.data();
  std::uint16_t Tag = U16(P);
  const unsigned Channels = U16(P + 2);
  const std::uint32_t Rate = U32(P + 4);
  const unsigned BlockAlign = U16(P + 12);
  const unsigned Bits = U16(P + 14);
  if (Tag == FormatExtensible) {
    // cbSize (22), valid bits, channel mask, then the sub-format's GUID,
    // whose first two bytes are the plain tag and whose rest is fixed.
    static const std::uint8_t Suffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The GUID fills bytes 24 to 39, so the length is tested before anything in it is read.
    if (Fmt.size() < 40 || U16(P + 16) < 22 || std::memcmp(P + 26, Suffix, sizeof Suffix) != 0) return std::nullopt;
    Tag = U16(P + 24);
    const unsigned ValidBits = U16(P + 18);
    if (ValidBits != 0 && ValidBits != Bits) return std::nullopt;  // samples padded in wider containers
  }
  const std::optional<TWavEncoding> Encoding = EncodingOf(Tag, Bits);
  if (!Encoding || Channels == 0 || Channels > MaxChannels || Rate == 0 || Rate > MaxRate) return std::nullopt;
  // Samples must be packed: 16-bit stereo needs a block of 2 * 2 = 4 bytes. This keeps FrameBytes,
  // which goes by encoding and channels alone, in step with the file.
  if (BlockAlign != Channels * (Bits / 8)) return std::nullopt;
  TWavSound Sound;
  Sound.Encoding = *Encoding;
  Sound.Channels = Channels;
  Sound.Rate = Rate;
  return Sound;
}

}  // namespace

unsigned TWavSound::FrameBytes() const {
  switch (Encoding) {
    case TWavEncoding::S16:
      return Channels * 2;
    case TWavEncoding::S24:
      return Channels * 3;
    case TWavEncoding::S32:
    case TWavEncoding::Float32:
      return Channels * 4;
    default:
      // U8, ALaw and MuLaw take one byte a sample.
      return Channels;
  }
}

std::optional<TWavSound> ParseWav(std::span<const std::uint8_t> Bytes) {
  if (Bytes.size() < 12 || !Is(Bytes.data(), "RIFF") || !Is(Bytes.data() + 8, "WAVE")) return std::nullopt;
  // The chunks end where the RIFF chunk says, or where the bytes do.
  const std::size_t End = std::min<std::size_t>(Bytes.size(), std::size_t{8} + U32(Bytes.data() + 4));
  std::optional<TWavSound> Format;
  std::span<const std::uint8_t> Data;
  bool HaveData = false;
  for (std::size_t Pos = 12; End - Pos >= 8;) {
    const std::uint8_t* Header = Bytes.data() + Pos;
    const std::size_t Size = U32(Header + 4);
    const std::size_t Body = Pos + 8;
    const std::size_t Left = End - Body;
    if (Is(Header, "fmt ")) {
      // Unlike the data chunk, a format chunk that is cut short is refused, and so is a second
      // one.
      if (Size > Left || Format) return std::nullopt;
      Format = ParseFormat(Bytes.subspan(Body, Size));
      if (!Format) return std::nullopt;
    } else if (Is(Header, "data") && !HaveData) {
      // Data cut short still plays: a stated size of 1000 with 600 bytes left gives 600. Later
      // data chunks are passed over.
      Data = Bytes.subspan(Body, std::min(Size, Left));
      HaveData = true;
    }
    if (Size >= Left) break;
    Pos = Body + Size + (Size & 1);  // chunks are padded to an even size
    if (Pos > End) break;
  }
  // Checked only after the walk, because the format chunk may come after the data, and the frame
  // size is needed for the cut below.
  if (!Format || !HaveData) return std::nullopt;
  const std::size_t Frame = Format->FrameBytes();
  // A broken last frame is dropped: 10 bytes of 4-byte frames keep 8.
  const std::size_t Whole = Data.size() - Data.size() % Frame;
  if (Whole == 0) return std::nullopt;
  Format->Frames = Data.first(Whole);
  return Format;
}
