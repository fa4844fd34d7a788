/*
 * Resolves a sound name to a file or an embedded resource and passes the request to one
 * replaceable output function.
 */
#include "controls/colorbtns/APIMan.h"

#include <filesystem>
#include <system_error>

#include "vcl/backend/Backend.h"
#include "vcl/core/Resources.h"

namespace {

void PlayOnBackend(const TSoundRequest& Request) {
  TBackend* Player = Backend();
  if (!Player) return;
  if (!Request.FileName.empty())
    Player->PlaySoundFile(Request.FileName);
  else
    Player->PlaySoundData(Request.Data);
}

TSoundOutput& SoundOutput() {
  // Function-local, so the output is ready even for a call made during static initialisation.
  static TSoundOutput Output = PlayOnBackend;
  return Output;
}

}  // namespace

TSoundOutput SetSoundOutput(TSoundOutput Output) {
  TSoundOutput Previous = std::move(SoundOutput());
  SoundOutput() = Output ? std::move(Output) : TSoundOutput(PlayOnBackend);
  return Previous;
}

bool PlaySoundByName(const std::string& Name) {
  if (Name.empty()) return false;
  std::error_code Error;
  // The error_code overload returns false on a bad path instead of throwing, so the resource
  // lookup still follows.
  if (std::filesystem::is_regular_file(Name, Error)) {
    SoundOutput()(TSoundRequest{Name, {}});
    return true;
  }
  if (auto Data = FindResource(Name)) {
    SoundOutput()(TSoundRequest{{}, *Data});
    return true;
  }
  return false;
}
