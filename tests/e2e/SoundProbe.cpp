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

#include "vcl/backend/SoundPlayer.h"

namespace {

// A 16-bit stereo square wave of 441 Hz at 44100 frames a second.
std::vector<std::uint8_t> SquareWave(std::uint32_t Frames) {
  std::vector<std::uint8_t> W;
  auto Put = [&W](const void* P, std::size_t Size) {
    W.insert(W.end(), static_cast<const std::uint8_t*>(P), static_cast<const std::uint8_t*>(P) + Size);
  };
  auto U32 = [&](std::uint32_t V) { Put(&V, 4); };
  auto U16 = [&](std::uint16_t V) { Put(&V, 2); };
  const std::uint32_t Bytes = Frames * 4;
  Put("RIFF", 4);
  U32(36 + Bytes);
  Put("WAVEfmt ", 8);
  U32(16);
  U16(1);
  U16(2);
  U32(44100);
  U32(44100 * 4);
  U16(4);
  U16(16);
  Put("data", 4);
  U32(Bytes);
  // One period of 100 frames, repeated.
  std::int16_t Period[200];
  for (int I = 0; I < 200; ++I) Period[I] = I < 100 ? -20000 : 20000;
  const std::size_t Header = W.size();
  W.resize(Header + Bytes);
  for (std::size_t Pos = 0; Pos < Bytes; Pos += sizeof Period)
    std::memcpy(W.data() + Header + Pos, Period, std::min<std::size_t>(sizeof Period, Bytes - Pos));
  return W;
}

bool ClientLibraryLoaded() {
  std::ifstream Maps("/proc/self/maps");
  std::stringstream Text;
  Text << Maps.rdbuf();
  return Text.str().find("libpulse-simple") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc == 2 ? argv[1] : "";
  if (Mode != "play" && Mode != "hold") {
    std::fprintf(stderr, "usage: sound_probe play|hold\n");
    return 2;
  }
  TSoundPlayer Player;
  if (ClientLibraryLoaded()) {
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
