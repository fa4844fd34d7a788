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

#include "tests/support/SoundData.h"
#include "vcl/backend/SoundPlayer.h"

namespace {

// A mono 8-bit WAV of N samples at 8000 Hz.
std::vector<std::uint8_t> MakeWav(std::uint32_t N) {
  std::vector<std::uint8_t> Samples;
  for (std::uint32_t I = 0; I < N; ++I) Samples.push_back(static_cast<std::uint8_t>(128 + (I % 16) * 4));
  return testsupport::PcmWav(1, 8000, 8, Samples);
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
  EXPECT_FALSE(testsupport::SoundClientLoaded());
}

TEST(SoundPlayer, LoadsTheClientAtTheFirstSoundAndTellsWhenNoServiceAnswers) {
  NoSoundService();
  const std::vector<std::uint8_t> Wav = MakeWav(800);
  const std::string Path = testing::TempDir() + "pellox_sound_test.wav";
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Wav.data()), static_cast<std::streamsize>(Wav.size()));
  TSoundPlayer Player;
  EXPECT_TRUE(Player.Reachable());
  EXPECT_FALSE(testsupport::SoundClientLoaded());
  // The first sound cannot know yet; the thread finds no service.
  EXPECT_TRUE(Player.PlayFile(Path));
  Player.Wait();
  EXPECT_TRUE(testsupport::SoundClientLoaded());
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
