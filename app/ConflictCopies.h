// The conflict copies that synchronisation tools leave beside a clip file
// when two machines changed it at once:
//   <stem>.sync-conflict-<YYYYMMDD>-<HHMMSS>-<device><ext>
//   <stem> (<...>conflicted copy<...>)<ext>
//   <stem> (conflict<...>)<ext>
// where <stem> and <ext> are the clip file's name before and from its last
// dot ("Varnoth" and ".Man"), matched without regard to case as the clip
// file's own name is.
//
// A copy's lines that the list lacks are taken into the list; once they are
// in the saved clip file, the copy is moved into the state directory, so
// that the synchronised folder holds one clip file again. A copy is never
// removed before every one of its lines is in the saved clip file: the move
// reads both and checks that itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ConflictCopies {

// Whether FileName is the name of a conflict copy of the clip file named
// Name.
bool IsConflictCopyOf(std::string_view FileName, std::string_view Name);

// The conflict copies of the clip file named Name in Directory (with a
// trailing separator): regular files only, never a link, a directory or a
// temporary; full paths, in byte order of their names.
std::vector<std::string> Find(const std::string& Directory, const std::string& Name);

// The lines of the conflict copy at Path, read as the clip file is (a NUL
// byte ends the text), never through a symbolic link. Throws
// Exception("Cannot open file <Path>", and why on a second line).
std::vector<std::string> ReadLines(const std::string& Path);

// The lines of Copy that List lacks, in Copy's order, each text once.
std::vector<std::string> MissingLines(const std::vector<std::string>& List, const std::vector<std::string>& Copy);

struct TMoveOutcome {
  std::string MovedTo;  // the copy's new path in the state directory, when it was moved
  std::string Error;    // why it was not ("" when it was)
};

// Moves the conflict copy at CopyPath into StateDirectory (with a trailing
// separator) as "conflict-<date>-<time>.Man" (a free name, readable by this
// user only), only when every one of its lines is in the clip file at
// SavedClipFile as it is on the disk, and only the file that was read: a
// copy changed or replaced meanwhile stays where it is. Never follows a
// symbolic link.
TMoveOutcome MoveIntoState(const std::string& CopyPath, const std::string& StateDirectory,
                           const std::string& SavedClipFile);

}  // namespace ConflictCopies
