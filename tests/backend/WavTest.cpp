// The WAV reader: the formats it takes and how it hands their frames on, the
// formats it refuses, and every cut of a valid file's header refused or read
// within its bytes (the reader meets files of anybody's making).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vcl/backend/Wav.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Builds WAV files in memory and checks what ParseWav makes of them. FmtBody turns a TFormat into
// the body of a format chunk, Riff wraps chunks into a container, and Wav joins the two for the
// usual file of one format and one data chunk. DataOffset finds the sample bytes again by its own
// walk over the chunks, so the tests can compare the parser's answer with a position it did not
// supply. Damaged files are made by changing, cutting or reordering the parts of valid ones.
void PutId(TBytes& W, const char* Id) { W.insert(W.end(), Id, Id + 4); }
// Low byte first, as RIFF stores its numbers; Put32 keeps that order by writing the low half
// first, so 0x12345678 becomes 78 56 34 12.
void Put16(TBytes& W, std::uint32_t V) {
  W.push_back(static_cast<std::uint8_t>(V));
  W.push_back(static_cast<std::uint8_t>(V >> 8));
}
void Put32(TBytes& W, std::uint32_t V) {
  Put16(W, V & 0xFFFF);
  Put16(W, V >> 16);
}

// The defaults are a playable format, 8-bit mono PCM at 8000 Hz, so a test names only the fields
// in which its case differs. Designated initializers must keep the order of the fields here.
struct TFormat {
  std::uint16_t Tag = 1;
  std::uint16_t Channels = 1;
  std::uint32_t Rate = 8000;
  std::uint16_t Bits = 8;
  int BlockAlign = -1;          // -1: channels x bytes of a sample
  std::uint16_t SubTag = 1;     // the extensible form's sub-format
  std::uint16_t ValidBits = 0;  // the extensible form's; 0: Bits
};

TBytes FmtBody(const TFormat& F) {
  TBytes B;
  Put16(B, F.Tag);
  Put16(B, F.Channels);
  Put32(B, F.Rate);
  // Bits / 8u rounds down: 16-bit stereo gives 2 x 2 = 4, while 12 bits give 1 and 4 bits give 0.
  const std::uint32_t Align = F.BlockAlign >= 0 ? static_cast<std::uint32_t>(F.BlockAlign) : F.Channels * (F.Bits / 8u);
  Put32(B, F.Rate * Align);
  Put16(B, Align);
  Put16(B, F.Bits);
  if (F.Tag == 0xFFFE) {
    // The number of bytes that follow in the extension: 2 for the valid bits, 4 for the mask, 2
    // for the sub-format and 14 for the suffix. The whole body is then 40 bytes instead of 16.
    Put16(B, 22);
    Put16(B, F.ValidBits ? F.ValidBits : F.Bits);
    Put32(B, 0);  // channel mask
    Put16(B, F.SubTag);
    const std::uint8_t Suffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    B.insert(B.end(), Suffix, Suffix + 14);
  }
  return B;
}

// A WAV of Chunks (id and body), the RIFF size right unless RiffSize is given.
TBytes Riff(const std::vector<std::pair<std::string, TBytes>>& Chunks, long RiffSize = -1) {
  TBytes W;
  PutId(W, "RIFF");
  // Holds the place of the RIFF size, which is known only after the chunks are written.
  Put32(W, 0);
  PutId(W, "WAVE");
  for (const auto& [Id, Body] : Chunks) {
    PutId(W, Id.c_str());
    Put32(W, static_cast<std::uint32_t>(Body.size()));
    W.insert(W.end(), Body.begin(), Body.end());
    // Chunks start at even offsets. The pad byte is left out of the chunk's own size but counts in
    // the RIFF size: a body of 5 says 5 and takes up 6.
    if (Body.size() % 2) W.push_back(0);
  }
  // The RIFF size leaves out the 8 bytes of the id and of the size field itself.
  const std::uint32_t Size =
      RiffSize >= 0 ? static_cast<std::uint32_t>(RiffSize) : static_cast<std::uint32_t>(W.size() - 8);
  std::memcpy(W.data() + 4, &Size, 4);
  return W;
}

TBytes Frames(std::size_t N) {
  TBytes B(N);
  for (std::size_t I = 0; I < N; ++I) B[I] = static_cast<std::uint8_t>(I * 7 + 1);
  return B;
}

TBytes Wav(const TFormat& F, std::size_t DataBytes) {
  return Riff({{"fmt ", FmtBody(F)}, {"data", Frames(DataBytes)}});
}

// The offset of the data chunk's bytes in W.
std::size_t DataOffset(const TBytes& W) {
  // Chunks begin after the 12 bytes of RIFF, size and WAVE; the condition makes sure a whole chunk
  // header is there before it is read.
  for (std::size_t P = 12; P + 8 <= W.size();) {
    std::uint32_t Size;
    std::memcpy(&Size, W.data() + P + 4, 4);
    if (std::memcmp(W.data() + P, "data", 4) == 0) return P + 8;
    P += 8 + Size + (Size & 1);
  }
  // No data chunk can start at 0, so 0 stands for none found.
  return 0;
}

TEST(Wav, AcceptsThePlayableFormatsAndHandsOnTheirFrames) {
  struct TCase {
    const char* Name;
    TFormat Format;
    TWavEncoding Encoding;
    unsigned FrameBytes;
  };
  const TCase Cases[] = {
      {"8-bit mono", {}, TWavEncoding::U8, 1},
      {"16-bit stereo", {.Channels = 2, .Rate = 44100, .Bits = 16}, TWavEncoding::S16, 4},
      {"24-bit", {.Rate = 48000, .Bits = 24}, TWavEncoding::S24, 3},
      {"32-bit", {.Channels = 2, .Bits = 32}, TWavEncoding::S32, 8},
      {"float", {.Tag = 3, .Bits = 32}, TWavEncoding::Float32, 4},
      {"A-law", {.Tag = 6}, TWavEncoding::ALaw, 1},
      {"mu-law", {.Tag = 7, .Channels = 2}, TWavEncoding::MuLaw, 2},
      {"extensible PCM", {.Tag = 0xFFFE, .Channels = 6, .Bits = 16}, TWavEncoding::S16, 12},
      {"extensible float", {.Tag = 0xFFFE, .Bits = 32, .SubTag = 3}, TWavEncoding::Float32, 4},
      {"8 channels, 384000 a second", {.Channels = 8, .Rate = 384000}, TWavEncoding::U8, 8},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A 4-byte frame gets 42 bytes, of which 40 must come back; with 1-byte frames the half rounds
    // to 0 and nothing is left over.
    const TBytes W = Wav(C.Format, C.FrameBytes * 10 + C.FrameBytes / 2);  // and part of a frame
    const std::optional<TWavSound> S = ParseWav(W);
    ASSERT_TRUE(S);
    EXPECT_EQ(S->Encoding, C.Encoding);
    EXPECT_EQ(S->Channels, C.Format.Channels);
    EXPECT_EQ(S->Rate, C.Format.Rate);
    EXPECT_EQ(S->FrameBytes(), C.FrameBytes);
    // The whole frames, where the file has them.
    EXPECT_EQ(S->Frames.data(), W.data() + DataOffset(W));
    EXPECT_EQ(S->Frames.size(), C.FrameBytes * 10);
  }
}

TEST(Wav, RefusesWhatCannotBePlayed) {
  struct TCase {
    const char* Name;
    TFormat Format;
  };
  // The limits are tested from both sides: 8 channels and 384000 a second are accepted in the test
  // above, one more of either is refused here.
  const TCase Cases[] = {
      {"12-bit PCM", {.Bits = 12}},
      {"64-bit float", {.Tag = 3, .Bits = 64}},
      {"16-bit A-law", {.Tag = 6, .Bits = 16}},
      {"ADPCM", {.Tag = 2, .Bits = 4}},
      {"MPEG", {.Tag = 0x55, .Bits = 16}},
      {"no channel", {.Channels = 0}},
      {"9 channels", {.Channels = 9}},
      {"no frame a second", {.Rate = 0}},
      {"384001 a second", {.Rate = 384001}},
      {"block align not the frame", {.Channels = 2, .Bits = 16, .BlockAlign = 3}},
      {"block align 0", {.BlockAlign = 0}},
      {"extensible ADPCM", {.Tag = 0xFFFE, .Bits = 16, .SubTag = 2}},
      {"24 bits in 32", {.Tag = 0xFFFE, .Bits = 32, .ValidBits = 24}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_FALSE(ParseWav(Wav(C.Format, 64)));
  }
}

TEST(Wav, RefusesBrokenContainers) {
  const TBytes Fmt = FmtBody({});
  TBytes ShortFmt = Fmt;
  // Cuts off the last field, the bits of a sample, which sits at bytes 14 and 15.
  ShortFmt.resize(14);
  TBytes Extensible = FmtBody({.Tag = 0xFFFE, .Bits = 16});
  // Byte 26 is the first of the suffix: 16 bytes of plain format, then 2, 2, 4 and 2 come before
  // it.
  Extensible[26] ^= 1;  // not the fixed GUID
  TBytes NotRiff = Wav({}, 16);
  NotRiff[0] = 'X';
  TBytes NotWave = Wav({}, 16);
  NotWave[8] = 'X';
  // The RIFF size of 4 + 8 + 10 covers WAVE, the chunk header and 10 of the 16 format bytes,
  // though the rest is present in the buffer. Half a frame is 1 byte of data where a 16-bit mono
  // frame needs 2.
  const struct {
    const char* Name;
    TBytes Bytes;
  } Cases[] = {
      {"empty", {}},
      {"not RIFF", NotRiff},
      {"not WAVE", NotWave},
      {"no format", Riff({{"data", Frames(16)}})},
      {"no data", Riff({{"fmt ", Fmt}})},
      {"empty data", Riff({{"fmt ", Fmt}, {"data", {}}})},
      {"format too short", Riff({{"fmt ", ShortFmt}, {"data", Frames(16)}})},
      {"two formats", Riff({{"fmt ", Fmt}, {"fmt ", Fmt}, {"data", Frames(16)}})},
      {"extensible of another GUID", Riff({{"fmt ", Extensible}, {"data", Frames(16)}})},
      {"the format beyond the RIFF size", Riff({{"fmt ", Fmt}, {"data", Frames(16)}}, 4 + 8 + 10)},
      {"half a frame", Riff({{"fmt ", FmtBody({.Bits = 16})}, {"data", Frames(1)}})},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_FALSE(ParseWav(C.Bytes));
  }
}

TEST(Wav, ReadsChunksInAnyOrderAndSkipsOthersByTheirPaddedSize) {
  // The data comes before its format, and the odd sizes 5 and 9 each bring a pad byte. A reader
  // that forgot the first pad would look for the data chunk at 25 instead of 26.
  const TBytes W = Riff({{"LIST", Frames(5)}, {"data", Frames(9)}, {"fact", Frames(4)}, {"fmt ", FmtBody({})}});
  const std::optional<TWavSound> S = ParseWav(W);
  ASSERT_TRUE(S);
  // Frames points into W instead of holding a copy, so W has to outlive S.
  EXPECT_EQ(S->Frames.data(), W.data() + DataOffset(W));
  EXPECT_EQ(S->Frames.size(), 9u);
}

TEST(Wav, ACutOffFileGivesTheWholeFramesThatAreThere) {
  TBytes W = Wav({.Bits = 16}, 400);
  // The chunk still claims 400 bytes; of the 101 left, 100 make whole 2-byte frames.
  W.resize(DataOffset(W) + 101);
  const std::optional<TWavSound> S = ParseWav(W);
  ASSERT_TRUE(S);
  EXPECT_EQ(S->Frames.size(), 100u);
  // The same when the data chunk and the RIFF chunk say more than there is.
  TBytes Big = W;
  // Near the top of 32 bits on purpose: added to the data offset 44 in 32-bit arithmetic it would
  // wrap round to 28 and seem to fit.
  const std::uint32_t Huge = 0xFFFFFFF0u;
  std::memcpy(Big.data() + 4, &Huge, 4);
  // The size field is the 4 bytes just before the chunk's data.
  std::memcpy(Big.data() + DataOffset(Big) - 4, &Huge, 4);
  ASSERT_TRUE(ParseWav(Big));
  EXPECT_EQ(ParseWav(Big)->Frames.size(), 100u);
}

// Every prefix of valid files, and each of their header bytes changed to
// every value, is either refused or read within the bytes given (the
// sanitizers watch the reads).
TEST(Wav, EveryCutAndEveryChangedHeaderByteStaysWithinTheBytes) {
  // A plain header, an extensible one and one with an odd-sized chunk in front, so cuts and
  // changes also hit the extension and a pad byte.
  for (const TBytes& Whole : {Wav({.Channels = 2, .Bits = 16}, 40), Wav({.Tag = 0xFFFE, .Bits = 24}, 30),
                              Riff({{"LIST", Frames(3)}, {"fmt ", FmtBody({})}, {"data", Frames(7)}})}) {
    for (std::size_t N = 0; N <= Whole.size(); ++N) {
      // A copy of exactly N bytes, so that a read past them is caught.
      const TBytes Cut(Whole.begin(), Whole.begin() + static_cast<std::ptrdiff_t>(N));
      if (const std::optional<TWavSound> S = ParseWav(Cut)) {
        EXPECT_GE(S->Frames.data(), Cut.data());
        // Equality is allowed because frames may reach right up to the end of the bytes.
        EXPECT_LE(S->Frames.data() + S->Frames.size(), Cut.data() + Cut.size());
        EXPECT_EQ(S->Frames.size() % S->FrameBytes(), 0u);
      }
    }
    // Only the bytes before the samples are changed: 44, 68 and 56 of them in the three files.
    const std::size_t Header = DataOffset(Whole);
    for (std::size_t I = 0; I < Header; ++I)
      for (int V = 0; V < 256; ++V) {
        TBytes Changed = Whole;
        Changed[I] = static_cast<std::uint8_t>(V);
        if (const std::optional<TWavSound> S = ParseWav(Changed)) {
          EXPECT_GE(S->Frames.data(), Changed.data());
          EXPECT_LE(S->Frames.data() + S->Frames.size(), Changed.data() + Changed.size());
          // A changed size may shorten the sound, but a file left without a whole frame must be
          // refused, not accepted as empty.
          EXPECT_GT(S->Frames.size(), 0u);
        }
      }
  }
}

}  // namespace
