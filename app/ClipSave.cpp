#include "app/ClipSave.h"

#include <sys/stat.h>

#include <ctime>

#include "app/ClipFile.h"
#include "vcl/core/Classes.h"

TSaveOutcome SaveClipFile(const TClipPlace& Place, const std::string& Contents, bool KeepOld,
                          const TFileIdentity* Expected, ClipFile::TFileOps& Ops) {
  TSaveOutcome Outcome;
  if (Place.MakeDirectory) MakeDirectories(Place.Directory);
  const std::string Path = Place.Path();
  try {
    std::optional<TFileIdentity> Before;
    if (Expected) Before = *Expected;
    if (Before && !(IdentifyFile(Path) == *Before)) {
      Outcome.Changed = true;
      return Outcome;
    }
    struct stat Old {};
    if (KeepOld && stat(Path.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) {
      Outcome.Backup = ClipFile::KeepBackup(Path, Ops);
      if (Before && !(Before = IdentityAfterBackup(Path, *Before))) {
        Outcome.Changed = true;
        return Outcome;
      }
    }
    if (Before) {
      const auto Unchanged = [&Path, &Before] { return IdentifyFile(Path) == *Before; };
      Outcome.Changed = !ClipFile::WriteAllIfUnchanged(Path, Contents, Unchanged, Ops);
    } else {
      ClipFile::WriteAll(Path, Contents, Ops);
    }
    Outcome.Saved = !Outcome.Changed;
  } catch (const std::exception& E) {
    Outcome.Error = E.what();
    // No clips, nothing to recover (a pipe named as the clip file would
    // otherwise leave an empty recovery file at every end).
    Outcome.Empty = Contents.empty();
    if (!Outcome.Empty) Outcome.Recovery = WriteRecoveryFile(Place, Contents);
  }
  return Outcome;
}

std::optional<TFileIdentity> IdentityAfterBackup(const std::string& Path, const TFileIdentity& Expected) {
  TFileIdentity Now = IdentifyFile(Path);
  TFileIdentity Compared = Now;
  Compared.Changed = Expected.Changed;
  if (!(Compared == Expected)) return std::nullopt;
  return Now;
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
