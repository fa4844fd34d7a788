/*
 * Loads a WAV whole, converts it to the format the device was opened with and queues the result,
 * which SDL then plays in the background. The audio subsystem and the device start with the first
 * sound that loads and stay open until the object ends. A new sound and a stop both cut off the
 * old one by emptying the queue.
 */
#include "vcl/backend/Sound.h"

#include <SDL.h>

#include <vector>

TSound::TSound() = default;

TSound::~TSound() {
  if (FDevice) SDL_CloseAudioDevice(FDevice);
  if (FAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool TSound::OpenDevice() {
  if (FDevice) return true;
  if (FFailed) return false;
  if (!FAudioInit) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      FFailed = true;
      return false;
    }
    FAudioInit = true;
  }
  SDL_AudioSpec Want{};
  Want.freq = 44100;
  Want.format = AUDIO_S16SYS;
  Want.channels = 2;
  Want.samples = 2048;
  SDL_AudioSpec Have{};
  // SDL may open the device with another rate, format or channel count than asked for, so Play
  // converts to the values kept from Have.
  FDevice = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (!FDevice) {
    FFailed = true;
    return false;
  }
  FFreq = Have.freq;
  FFormat = Have.format;
  FChannels = Have.channels;
  // A device opens paused; from here on it keeps running, silent while its queue is empty.
  SDL_PauseAudioDevice(FDevice, 0);
  return true;
}

bool TSound::Play(void* Ops) {
  auto* RW = static_cast<SDL_RWops*>(Ops);
  if (!RW) return false;
  SDL_AudioSpec Spec{};
  Uint8* Buffer = nullptr;
  Uint32 Length = 0;
  // Reading the file does not need the device; a bad file fails here.
  if (!SDL_LoadWAV_RW(RW, 1, &Spec, &Buffer, &Length)) return false;
  std::vector<Uint8> Samples(Buffer, Buffer + Length);
  SDL_FreeWAV(Buffer);
  if (!OpenDevice()) return false;
  SDL_AudioCVT Cvt;
  const int Need = SDL_BuildAudioCVT(&Cvt, Spec.format, Spec.channels, Spec.freq, FFormat, FChannels, FFreq);
  if (Need < 0) return false;
  if (Need > 0) {
    Cvt.len = static_cast<int>(Samples.size());
    // The conversion works in place and needs room to grow: 1000 bytes with a len_mult of 4 get
    // 4000, cut to len_cvt afterwards.
    Samples.resize(Samples.size() * static_cast<std::size_t>(Cvt.len_mult));
    Cvt.buf = Samples.data();
    if (SDL_ConvertAudio(&Cvt) != 0) return false;
    Samples.resize(static_cast<std::size_t>(Cvt.len_cvt));
  }
  SDL_ClearQueuedAudio(FDevice);
  return SDL_QueueAudio(FDevice, Samples.data(), static_cast<Uint32>(Samples.size())) == 0;
}

bool TSound::PlayFile(const std::string& FileName) {
  if (FileName.empty()) return false;
  return Play(SDL_RWFromFile(FileName.c_str(), "rb"));
}

bool TSound::PlayData(std::span<const std::uint8_t> Wav) {
  if (Wav.empty()) return false;
  return Play(SDL_RWFromConstMem(Wav.data(), static_cast<int>(Wav.size())));
}

void TSound::Stop() {
  if (FDevice) SDL_ClearQueuedAudio(FDevice);
}
