#include "vcl/backend/SoundPlayer.h"

#include <dlfcn.h>
#include <errno.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "vcl/backend/Wav.h"

namespace {

using TBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The functions of the client library's simple API, found at run time.
class TPulseSimple {
public:
  ~TPulseSimple() {
    if (FHandle) dlclose(FHandle);
  }
  // Loads the library, once; false when it is not installed.
  bool Load() {
    if (FHandle) return true;
    if (FFailed) return false;
    FHandle = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (FHandle && Find(New, "pa_simple_new") && Find(Free, "pa_simple_free") && Find(Write, "pa_simple_write") &&
        Find(Drain, "pa_simple_drain") && Find(Flush, "pa_simple_flush") && Find(Latency, "pa_simple_get_latency"))
      return true;
    if (FHandle) dlclose(FHandle);
    FHandle = nullptr;
    FFailed = true;
    return false;
  }

  decltype(&pa_simple_new) New = nullptr;
  decltype(&pa_simple_free) Free = nullptr;
  decltype(&pa_simple_write) Write = nullptr;
  decltype(&pa_simple_drain) Drain = nullptr;
  decltype(&pa_simple_flush) Flush = nullptr;
  decltype(&pa_simple_get_latency) Latency = nullptr;

private:
  template <class TFn>
  bool Find(TFn& Fn, const char* Name) {
    Fn = reinterpret_cast<TFn>(dlsym(FHandle, Name));
    return Fn != nullptr;
  }
  void* FHandle = nullptr;
  bool FFailed = false;
};

pa_sample_format_t SampleFormat(TWavEncoding E) {
  switch (E) {
    case TWavEncoding::U8:
      return PA_SAMPLE_U8;
    case TWavEncoding::S16:
      return PA_SAMPLE_S16LE;
    case TWavEncoding::S24:
      return PA_SAMPLE_S24LE;
    case TWavEncoding::S32:
      return PA_SAMPLE_S32LE;
    case TWavEncoding::Float32:
      return PA_SAMPLE_FLOAT32LE;
    case TWavEncoding::ALaw:
      return PA_SAMPLE_ALAW;
    case TWavEncoding::MuLaw:
      return PA_SAMPLE_ULAW;
  }
  return PA_SAMPLE_INVALID;
}

}  // namespace

struct TSoundPlayer::TImpl {
  // A sound to play: the WAV bytes, kept alive while it plays, and where its
  // frames lie in them.
  struct TRequest {
    TBytes Bytes;
    TWavSound Sound;
  };

  std::mutex Lock;
  std::condition_variable Changed;
  // Guarded by Lock.
  std::optional<TRequest> Pending;
  std::uint64_t Generation = 0;  // counts the sounds and stops asked for
  bool Playing = false;
  bool Quit = false;
  std::thread Thread;
  std::atomic<bool> Reached{true};

  // The thread's own.
  TPulseSimple Pulse;

  ~TImpl() {
    {
      std::lock_guard<std::mutex> Guard(Lock);
      Quit = true;
      ++Generation;
    }
    Changed.notify_all();
    if (Thread.joinable()) Thread.join();
  }

  bool Hand(TBytes Bytes) {
    const std::optional<TWavSound> Sound = ParseWav(*Bytes);
    if (!Sound) return false;
    {
      std::lock_guard<std::mutex> Guard(Lock);
      Pending = TRequest{std::move(Bytes), *Sound};
      ++Generation;
      if (!Thread.joinable()) Thread = std::thread([this] { Run(); });
    }
    Changed.notify_all();
    return Reached.load();
  }

  void Run() {
    std::unique_lock<std::mutex> Guard(Lock);
    for (;;) {
      Changed.wait(Guard, [this] { return Quit || Pending; });
      if (Quit) return;
      TRequest Request = std::move(*Pending);
      Pending.reset();
      const std::uint64_t Mine = Generation;
      Playing = true;
      Guard.unlock();
      Play(Request.Sound, Mine);
      Request = {};
      Guard.lock();
      Playing = false;
      Changed.notify_all();
    }
  }

  // Whether a newer sound, a stop or the end came since sound Mine began.
  bool CutOff(std::uint64_t Mine) {
    std::lock_guard<std::mutex> Guard(Lock);
    return Generation != Mine;
  }

  // Sleeps for up to Span, or until the sound is cut off; true when it was.
  bool Sleep(std::uint64_t Mine, std::chrono::microseconds Span) {
    std::unique_lock<std::mutex> Guard(Lock);
    return Changed.wait_for(Guard, Span, [&] { return Generation != Mine; });
  }

  void Play(const TWavSound& Sound, std::uint64_t Mine) {
    if (!Pulse.Load()) {
      Reached = false;
      return;
    }
    const pa_sample_spec Spec{SampleFormat(Sound.Encoding), Sound.Rate, static_cast<std::uint8_t>(Sound.Channels)};
    const std::size_t FrameBytes = Sound.FrameBytes();
    // Writes of about 20 ms, and a server buffer of about 100 ms: a sound
    // that is cut off stops within that.
    const std::size_t Step = std::max<std::size_t>(1, Sound.Rate / 50) * FrameBytes;
    pa_buffer_attr Buffer;
    Buffer.maxlength = static_cast<std::uint32_t>(-1);
    Buffer.tlength = static_cast<std::uint32_t>(std::max<std::size_t>(1, Sound.Rate / 10) * FrameBytes);
    Buffer.prebuf = static_cast<std::uint32_t>(-1);
    Buffer.minreq = static_cast<std::uint32_t>(-1);
    Buffer.fragsize = static_cast<std::uint32_t>(-1);
    int Error = 0;
    pa_simple* S = Pulse.New(nullptr, program_invocation_short_name, PA_STREAM_PLAYBACK, nullptr, "sound", &Spec,
                             nullptr, &Buffer, &Error);
    Reached = S != nullptr;
    if (!S) return;
    bool Cut = false;
    bool Failed = false;
    for (std::size_t Pos = 0; Pos < Sound.Frames.size() && !Failed; Pos += Step) {
      if ((Cut = CutOff(Mine))) break;
      const std::size_t Size = std::min(Step, Sound.Frames.size() - Pos);
      Failed = Pulse.Write(S, Sound.Frames.data() + Pos, Size, &Error) < 0;
    }
    // What is still in the server's buffer plays out, unless a newer sound
    // or a stop comes first; a server whose clock stands still is given up
    // after a while.
    const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Cut && !Failed && std::chrono::steady_clock::now() < GiveUp) {
      const pa_usec_t Left = Pulse.Latency(S, &Error);
      if (Left == static_cast<pa_usec_t>(-1) || Left == 0) break;
      Cut = Sleep(Mine, std::chrono::microseconds(std::min<pa_usec_t>(Left, 20000)));
    }
    if (Cut || Failed)
      Pulse.Flush(S, &Error);
    else
      Pulse.Drain(S, &Error);
    Pulse.Free(S);
  }
};

TSoundPlayer::TSoundPlayer() : FImpl(std::make_unique<TImpl>()) {}

TSoundPlayer::~TSoundPlayer() = default;

bool TSoundPlayer::PlayFile(const std::string& FileName) {
  if (FileName.empty()) return false;
  std::ifstream In(FileName, std::ios::binary | std::ios::ate);
  if (!In) return false;
  const std::streamoff Size = In.tellg();
  if (Size <= 0 || static_cast<std::uint64_t>(Size) > MaxFileBytes) return false;
  auto Bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(Size));
  In.seekg(0);
  if (!In.read(reinterpret_cast<char*>(Bytes->data()), Size)) return false;
  return FImpl->Hand(std::move(Bytes));
}

bool TSoundPlayer::PlayData(std::span<const std::uint8_t> Wav) {
  if (Wav.empty()) return false;
  return FImpl->Hand(std::make_shared<const std::vector<std::uint8_t>>(Wav.begin(), Wav.end()));
}

void TSoundPlayer::Stop() {
  {
    std::lock_guard<std::mutex> Guard(FImpl->Lock);
    FImpl->Pending.reset();
    ++FImpl->Generation;
  }
  FImpl->Changed.notify_all();
}

void TSoundPlayer::Wait() {
  std::unique_lock<std::mutex> Guard(FImpl->Lock);
  FImpl->Changed.wait(Guard, [this] { return !FImpl->Pending && !FImpl->Playing; });
}

bool TSoundPlayer::Reachable() const { return FImpl->Reached.load(); }
