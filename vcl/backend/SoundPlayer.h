// WAV playback through the desktop's sound service, for any backend.
//
// The service is reached with the PulseAudio client library's simple API,
// which PulseAudio itself and PipeWire's PulseAudio server both speak. The
// library is loaded (dlopen) by the player's own thread when the first sound
// plays: a program that never plays a sound never loads it, and no start
// pays for it. The thread connects, plays one sound at a time in short
// writes and sleeps without a timeout while nothing plays; the caller never
// waits for the service.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TSoundPlayer {
public:
  TSoundPlayer();
  // Cuts off the sound playing and ends the thread.
  ~TSoundPlayer();
  TSoundPlayer(const TSoundPlayer&) = delete;
  TSoundPlayer& operator=(const TSoundPlayer&) = delete;

  // Plays a WAV file or WAV data (see Wav.h for the formats) on the thread;
  // a new sound cuts off the one playing. False when the bytes are no WAV
  // that can be played, or when the sound service could not be reached the
  // last time a sound was to play (the service is tried again for each).
  // The first sound cannot know yet: the thread connects.
  bool PlayFile(const std::string& FileName);
  bool PlayData(std::span<const std::uint8_t> Wav);
  // Cuts off the sound playing, if any.
  void Stop();
  // Waits until every sound handed over so far has ended or was cut off,
  // and the thread is idle (tests, and a program that plays a sound as it
  // ends).
  void Wait();
  // Whether the last attempt to reach the sound service succeeded (true
  // before the first).
  bool Reachable() const;

  // The largest WAV file read: a sound of the user interface is short, and a
  // larger file is not read whole into memory.
  static constexpr std::size_t MaxFileBytes = 64u << 20;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
