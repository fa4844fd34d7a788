// What the sound tests share: PCM WAV files made in memory, and whether the
// sound service's client library has been loaded into this process.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// A PCM WAV file of Samples (already in the file's byte order, whole frames)
// at Rate frames a second, Channels channels of Bits bits each.
inline std::vector<std::uint8_t> PcmWav(std::uint16_t Channels, std::uint32_t Rate, std::uint16_t Bits,
                                        const std::vector<std::uint8_t>& Samples) {
  std::vector<std::uint8_t> W;
  auto Id = [&W](const char* Text) { W.insert(W.end(), Text, Text + 4); };
  auto Put = [&W](std::uint32_t V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) W.push_back(static_cast<std::uint8_t>(V >> (8 * I)));
  };
  const std::uint32_t Size = static_cast<std::uint32_t>(Samples.size());
  const std::uint16_t Block = static_cast<std::uint16_t>(Channels * Bits / 8);
  Id("RIFF");
  Put(36 + Size, 4);
  Id("WAVE");
  Id("fmt ");
  Put(16, 4);
  Put(1, 2);  // PCM
  Put(Channels, 2);
  Put(Rate, 4);
  Put(Rate * Block, 4);
  Put(Block, 2);
  Put(Bits, 2);
  Id("data");
  Put(Size, 4);
  W.insert(W.end(), Samples.begin(), Samples.end());
  return W;
}

// Whether the sound service's client library is mapped into this process.
inline bool SoundClientLoaded() {
  std::ifstream Maps("/proc/self/maps");
  std::stringstream Text;
  Text << Maps.rdbuf();
  return Text.str().find("libpulse-simple") != std::string::npos;
}

}  // namespace testsupport
