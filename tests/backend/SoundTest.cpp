// WAV playback on SDL's dummy audio driver (no sound card needed): a readable
// WAV plays from a file and from memory, anything else is refused quietly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "vcl/backend/Sound.h"

namespace {

// A mono 8-bit WAV of N samples at 8000 Hz.
std::vector<std::uint8_t> MakeWav(std::uint32_t N) {
  std::vector<std::uint8_t> W;
  auto Put = [&W](const void* P, std::size_t Size) {
    W.insert(W.end(), static_cast<const std::uint8_t*>(P), static_cast<const std::uint8_t*>(P) + Size);
  };
  auto U32 = [&](std::uint32_t V) { Put(&V, 4); };
  auto U16 = [&](std::uint16_t V) { Put(&V, 2); };
  Put("RIFF", 4);
  U32(36 + N);
  Put("WAVEfmt ", 8);
  U32(16);
  U16(1);     // PCM
  U16(1);     // mono
  U32(8000);  // samples per second
  U32(8000);  // bytes per second
  U16(1);     // block align
  U16(8);     // bits per sample
  Put("data", 4);
  U32(N);
  for (std::uint32_t I = 0; I < N; ++I) W.push_back(static_cast<std::uint8_t>(128 + (I % 16) * 4));
  return W;
}

TEST(Sound, PlaysWavFilesAndDataAndRefusesTheRest) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<std::uint8_t> Wav = MakeWav(800);
  const std::string Path = testing::TempDir() + "pellox_sound_test.wav";
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Wav.data()), static_cast<std::streamsize>(Wav.size()));
  const std::vector<std::uint8_t> Garbage(64, 0x55);
  TSound Sound;
  EXPECT_TRUE(Sound.PlayFile(Path));
  EXPECT_TRUE(Sound.PlayData(Wav));  // cuts off the first
  EXPECT_FALSE(Sound.PlayData(Garbage));
  EXPECT_FALSE(Sound.PlayFile(Path + ".missing"));
  EXPECT_FALSE(Sound.PlayFile(""));
  Sound.Stop();
  std::remove(Path.c_str());
}

}  // namespace
