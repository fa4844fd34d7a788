// The sound player without a sound service: WAV data is checked before it is
// handed over, the client library is loaded only by the first sound, and a
// service that cannot be reached makes the next sound say so. (The sound
// reaching a real service is checked end to end, tests/e2e/sound_e2e.sh.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vcl/backend/SoundPlayer.h"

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

bool ClientLibraryLoaded() {
  std::ifstream Maps("/proc/self/maps");
  std::stringstream Text;
  Text << Maps.rdbuf();
  return Text.str().find("libpulse-simple") != std::string::npos;
}

// No service where the client looks, and no service started for it.
void NoSoundService() {
  const std::string Config = testing::TempDir() + "pellox_sound_client.conf";
  std::ofstream(Config) << "autospawn = no\n";
  setenv("PULSE_CLIENTCONFIG", Config.c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + testing::TempDir() + "no-such-sound-service").c_str(), 1);
}

TEST(SoundPlayer, RefusesWhatIsNoWavWithoutLoadingAnything) {
  TSoundPlayer Player;
  const std::vector<std::uint8_t> Garbage(64, 0x55);
  EXPECT_FALSE(Player.PlayData(Garbage));
  EXPECT_FALSE(Player.PlayData({}));
  EXPECT_FALSE(Player.PlayFile(""));
  EXPECT_FALSE(Player.PlayFile(testing::TempDir() + "pellox-no-such-sound.wav"));
  EXPECT_FALSE(Player.PlayFile(testing::TempDir()));  // a directory
  std::vector<std::uint8_t> Cut = MakeWav(100);
  Cut.resize(40);  // the header without its data
  EXPECT_FALSE(Player.PlayData(Cut));
  Player.Wait();
  EXPECT_FALSE(ClientLibraryLoaded());
}

TEST(SoundPlayer, LoadsTheClientAtTheFirstSoundAndTellsWhenNoServiceAnswers) {
  NoSoundService();
  const std::vector<std::uint8_t> Wav = MakeWav(800);
  const std::string Path = testing::TempDir() + "pellox_sound_test.wav";
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Wav.data()), static_cast<std::streamsize>(Wav.size()));
  TSoundPlayer Player;
  EXPECT_TRUE(Player.Reachable());
  EXPECT_FALSE(ClientLibraryLoaded());
  // The first sound cannot know yet; the thread finds no service.
  EXPECT_TRUE(Player.PlayFile(Path));
  Player.Wait();
  EXPECT_TRUE(ClientLibraryLoaded());
  EXPECT_FALSE(Player.Reachable());
  EXPECT_FALSE(Player.PlayData(Wav));
  EXPECT_FALSE(Player.PlayFile(Path));
  Player.Stop();
  Player.Wait();
  std::remove(Path.c_str());
}

// Sounds given faster than they play: each cuts off the last, and the player
// ends, with a sound pending, without waiting for them.
TEST(SoundPlayer, ManySoundsAndTheEndWhilePending) {
  NoSoundService();
  const std::vector<std::uint8_t> Wav = MakeWav(80000);
  TSoundPlayer Player;
  for (int I = 0; I < 50; ++I) {
    Player.PlayData(Wav);
    if (I % 7 == 0) Player.Stop();
  }
}

}  // namespace
