// WAV playback through SDL's audio device: one sound at a time, queued on the
// device; a new sound clears the queue, cutting off the one playing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class TSound {
public:
  TSound();
  ~TSound();
  TSound(const TSound&) = delete;
  TSound& operator=(const TSound&) = delete;

  // False when the data is not a WAV SDL can read or no device can be opened.
  bool PlayFile(const std::string& FileName);
  bool PlayData(std::span<const std::uint8_t> Wav);
  void Stop();

private:
  bool Play(void* RWops);  // an SDL_RWops, closed here
  bool OpenDevice();
  std::uint32_t FDevice = 0;
  bool FAudioInit = false;
  bool FFailed = false;  // no device: do not try again for every sound
  // The device format.
  int FFreq = 0;
  std::uint16_t FFormat = 0;
  std::uint8_t FChannels = 0;
};
