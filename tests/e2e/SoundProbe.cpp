// The sound player against a real sound service (sound_e2e.sh):
//   sound_probe play   plays half a second of a loud square wave and waits
//                      for its end; status 3 when no service was reached
//   sound_probe hold   starts a sound of half a minute, writes "playing", waits
//                      for a line on its input, then cuts the sound off with
//                      a short one and that with a stop, and waits
// Either makes sure first that the client library is not loaded before the
// first sound.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SoundData.h"
#include "vcl/backend/SoundPlayer.h"

namespace {

// A 16-bit stereo square wave of 441 Hz at 44100 frames a second: one
// period of 100 frames, repeated.
std::vector<std::uint8_t> SquareWave(std::uint32_t Frames) {
  std::vector<std::uint8_t> Samples(static_cast<std::size_t>(Frames) * 4);
  for (std::size_t Frame = 0; Frame < Frames; ++Frame) {
    const std::int16_t Level = Frame % 100 < 50 ? -20000 : 20000;
    for (std::size_t Channel = 0; Channel < 2; ++Channel)
      std::memcpy(Samples.data() + Frame * 4 + Channel * 2, &Level, 2);
  }
  return testsupport::PcmWav(2, 44100, 16, Samples);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc == 2 ? argv[1] : "";
  if (Mode != "play" && Mode != "hold") {
    std::fprintf(stderr, "usage: sound_probe play|hold\n");
    return 2;
  }
  TSoundPlayer Player;
  if (testsupport::SoundClientLoaded()) {
    std::fprintf(stderr, "sound_probe: the sound client was loaded before the first sound\n");
    return 1;
  }
  if (Mode == "play") {
    if (!Player.PlayData(SquareWave(22050))) return 1;
    Player.Wait();
    return Player.Reachable() ? 0 : 3;
  }
  if (!Player.PlayData(SquareWave(44100 * 30))) return 1;
  std::printf("playing\n");
  std::fflush(stdout);
  std::string Line;
  std::getline(std::cin, Line);
  Player.PlayData(SquareWave(441));
  Player.Stop();
  Player.Wait();
  return Player.Reachable() ? 0 : 3;
}
