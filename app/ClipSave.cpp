#include "app/ClipSave.h"

#include <sys/stat.h>

#include <ctime>

#include "app/ClipFile.h"
#include "vcl/core/Classes.h"

TSaveOutcome SaveClipFile(const TClipPlace& Place, const std::string& Contents, bool KeepOld) {
  TSaveOutcome Outcome;
  if (Place.MakeDirectory) MakeDirectories(Place.Directory);
  const std::string Path = Place.Path();
  try {
    struct stat Old {};
    if (KeepOld && stat(Path.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) Outcome.Backup = ClipFile::KeepBackup(Path);
    ClipFile::WriteAll(Path, Contents);
    Outcome.Saved = true;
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
