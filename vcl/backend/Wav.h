// Reading WAV data (RIFF "WAVE"): the sample format of its "fmt " chunk and
// the frames of its "data" chunk, for the sound player. Outside bytes: every
// size is checked against what is there; what cannot be played is refused.
//
// Accepted: PCM of 8 (unsigned), 16, 24 or 32 bits, IEEE float of 32 bits,
// A-law and mu-law of 8 bits, also in the extensible form of the format
// chunk; 1 to 8 channels; 1 to 384000 frames a second. The frames are handed
// on as the file has them (little-endian). A "data" chunk shorter than it
// says (a file cut off) gives the whole frames that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

enum class TWavEncoding { U8, S16, S24, S32, Float32, ALaw, MuLaw };

struct TWavSound {
  TWavEncoding Encoding = TWavEncoding::U8;
  unsigned Channels = 0;
  std::uint32_t Rate = 0;                // frames a second
  std::span<const std::uint8_t> Frames;  // whole frames, never empty
  unsigned FrameBytes() const;
};

// The sound in Bytes, or nothing when they are no WAV of the formats above
// or hold no frame.
std::optional<TWavSound> ParseWav(std::span<const std::uint8_t> Bytes);
