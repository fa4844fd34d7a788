#include "app/ClipSave.h"

#include <sys/stat.h>

#include <ctime>
#include <optional>

#include "app/ClipFile.h"
#include "vcl/core/Classes.h"

namespace {

// The clip file at Path as it is once its backup was made (the backup's
// second name changes the file's status time and nothing else), when it is
// still the file Expected; nothing when it changed otherwise.
std::optional<TFileIdentity> IdentityAfterBackup(const std::string& Path, const TFileIdentity& Expected) {
  TFileIdentity Now = IdentifyFile(Path);
  TFileIdentity Compared = Now;
  Compared.Changed = Expected.Changed;
  if (!(Compared == Expected)) return std::nullopt;
  return Now;
}

}  // namespace

bool ReplaceClipFile(const TClipPlace& Place, const std::function<const std::string&()>& Contents, bool KeepOld,
                     const TFileIdentity* Expected, std::string& Backup, ClipFile::TFileOps& Ops) {
  if (Place.MakeDirectory) MakeDirectories(Place.Directory);
  const std::string Path = Place.Path();
  std::optional<TFileIdentity> Before;
  if (Expected) Before = *Expected;
  if (Before && !(IdentifyFile(Path) == *Before)) return false;
  struct stat Old {};
  if (KeepOld && stat(Path.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) {
    Backup = ClipFile::KeepBackup(Path, Ops);
    if (Before && !(Before = IdentityAfterBackup(Path, *Before))) return false;
  }
  if (!Before) {
    ClipFile::WriteAll(Path, Contents(), Ops);
    return true;
  }
  const auto Unchanged = [&Path, &Before] { return IdentifyFile(Path) == *Before; };
  return ClipFile::WriteAllIfUnchanged(Path, Contents(), Unchanged, Ops);
}

TSaveOutcome SaveClipFile(const TClipPlace& Place, const std::string& Contents, bool KeepOld,
                          const TFileIdentity* Expected, ClipFile::TFileOps& Ops) {
  TSaveOutcome Outcome;
  try {
    const auto Text = [&Contents]() -> const std::string& { return Contents; };
    Outcome.Saved = ReplaceClipFile(Place, Text, KeepOld, Expected, Outcome.Backup, Ops);
    Outcome.Changed = !Outcome.Saved;
  } catch (const std::exception& E) {
    Outcome.Error = E.what();
    // No clips, nothing to recover (a pipe named as the clip file would
    // otherwise leave an empty recovery file at every end).
    Outcome.Empty = Contents.empty();
    if (!Outcome.Empty) Outcome.Recovery = WriteRecoveryFile(Place, Contents);
  }
  return Outcome;
}

std::string WriteRecoveryFile(const TClipPlace& Place, const std::string& Contents) {
  if (Place.StateDirectory.empty() || !MakeDirectories(Place.StateDirectory)) return {};
  const std::string Path =
      Place.StateDirectory + FreeName(Place.StateDirectory, "recovered-" + FileTimeStamp(std::time(nullptr)), ".Man");
  try {
    ClipFile::WritePrivate(Path, Contents);
    return Path;
  } catch (const std::exception&) {
    return {};
  }
}
