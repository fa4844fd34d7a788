// Saving the clips at the end of the program without ever losing any.
//
// The clip file is written through ClipFile::WriteAll. Before it replaces a
// file that was not read completely (unreadable, cut short by a NUL byte or
// by the list's capacity, out of memory), the old file is kept as a backup
// beside it; when no backup can be made the file is left alone. When the
// clip file cannot be written, the clips go to a recovery file in the state
// directory, named with the date and time; an empty list makes none. The
// message of a failure says why on its second line. Given the file as the
// caller last took it in, the save writes over nothing else: a file changed
// meanwhile, up to the moment the new one would take its place, is left as
// it is (Changed), for the caller to take in and save again.
#pragma once

#include <functional>
#include <string>

#include "app/ClipFile.h"
#include "app/ClipPaths.h"

struct TSaveOutcome {
  bool Saved = false;    // the clip file holds the clips
  std::string Error;     // why not ("Cannot create file <path>")
  std::string Backup;    // where the old clip file was kept, if it was
  std::string Recovery;  // where the clips went instead, if they did
  // The clips are in the clip file or a recovery file, or there were none
  // to keep: the session's file may go.
  bool Safe() const { return Saved || !Recovery.empty() || Empty; }
  bool Empty = false;    // the list was empty: nothing for a recovery file
  bool Changed = false;  // the file changed since Expected: nothing written
};

// Saves Contents as the clip file at Place. KeepOld: the existing clip file
// was not taken in completely and is kept as a backup first. Expected: the
// file as the caller last took it in (none: written whatever it holds).
TSaveOutcome SaveClipFile(const TClipPlace& Place, const std::string& Contents, bool KeepOld,
                          const TFileIdentity* Expected = nullptr,
                          ClipFile::TFileOps& Ops = ClipFile::TFileOps::System());

// The step of SaveClipFile that replaces the clip file, for a caller that
// reports failures itself (no recovery file; throws as ClipFile::WriteAll
// does). Contents is asked for the text only once the file was found to be
// Expected and its backup made (KeepOld), so a caller that joins the text
// itself joins nothing for a file that changed. Backup: where the old file
// was kept, if it was. False, with nothing written, when the file changed
// since Expected.
bool ReplaceClipFile(const TClipPlace& Place, const std::function<const std::string&()>& Contents, bool KeepOld,
                     const TFileIdentity* Expected, std::string& Backup,
                     ClipFile::TFileOps& Ops = ClipFile::TFileOps::System());

// Writes Contents to a new recovery file in Place's state directory
// ("recovered-<date>-<time>.Man", readable by this user only); returns its
// path, or empty when it could not be written.
std::string WriteRecoveryFile(const TClipPlace& Place, const std::string& Contents);
