// Sounds of the colour buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Plays the sound Name asynchronously: a WAV file of that name (relative
// names against the current directory), else an embedded resource of that
// name. A sound started later cuts off one still playing. Returns true when
// something plays; an empty name, or one that is neither a file nor a
// resource, plays nothing.
bool PlaySoundByName(const std::string& Name);

// What PlaySoundByName hands to the sound output: a file name, or the bytes
// of an embedded WAV (FileName then empty).
struct TSoundRequest {
  std::string FileName;
  std::span<const std::uint8_t> Data;
};
using TSoundOutput = std::function<void(const TSoundRequest&)>;

// Replaces the sound output (the backend's player by default; an empty
// function restores it) and returns the previous one. Tests record sounds here.
TSoundOutput SetSoundOutput(TSoundOutput Output);
