/*
 * Tells conflict copies by their names, gathers the lines they add, and puts a copy away once
 * nothing in it would be lost. Find passes a directory's entries through IsConflictCopyOf; a
 * caller then merges what ReadLines and MissingLines yield, saves the clip file, and calls
 * MoveIntoState last. Called before that save, MoveIntoState refuses with an error while a line is
 * still missing. No state is kept between calls, so each works from the file system as it finds
 * it.
 */
#include "app/ConflictCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <memory>
#include <unordered_set>

#include "app/ClipFile.h"
#include "app/ClipPaths.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Guards.h"

namespace ConflictCopies {

namespace {

// The sizes are compared first because std::equal reads as many characters of B as A has. The
// casts matter for bytes above 127, since tolower is undefined for negative values other than EOF.
bool SameLetters(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

bool Digits(std::string_view S, std::size_t Count) {
  return S.size() == Count && std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// Syncthing's marker between stem and extension: ".sync-conflict-" then
// the date, the time and the first seven characters of the device's ID.
bool IsSyncthingMarker(std::string_view Marker) {
  constexpr std::string_view Prefix = ".sync-conflict-";
  if (Marker.substr(0, Prefix.size()) != Prefix) return false;
  Marker.remove_prefix(Prefix.size());
  // The length check comes first, so the fixed positions after it are in range:
  // "12345678-123456-ABCDEF7" has 23 characters, with dashes at 8 and 15 and the device from 16.
  if (Marker.size() != 8 + 1 + 6 + 1 + 7 || Marker[8] != '-' || Marker[15] != '-') return false;
  const std::string_view Device = Marker.substr(16);
  return Digits(Marker.substr(0, 8), 8) && Digits(Marker.substr(9, 6), 6) &&
         std::all_of(Device.begin(), Device.end(),
                     [](char C) { return (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'); });
}

// The other tools' marker: " (" ... ")" naming a conflicted copy or a
// conflict.
bool IsParenthesisedMarker(std::string_view Marker) {
  if (Marker.size() < 4 || Marker.substr(0, 2) != " (" || Marker.back() != ')') return false;
  const std::string_view Inside = Marker.substr(2, Marker.size() - 3);
  // An inner parenthesis means two groups, as in " (x) (conflict)", which is no single marker.
  if (Inside.find(')') != std::string_view::npos || Inside.find('(') != std::string_view::npos) return false;
  if (Inside.find("conflicted copy") != std::string_view::npos) return true;
  // The space after the word keeps " (conflicts)" out while " (conflict 2)" passes.
  return Inside == "conflict" || Inside.substr(0, 9) == "conflict ";
}

}  // namespace

bool IsConflictCopyOf(std::string_view FileName, std::string_view Name) {
  const std::size_t Dot = Name.rfind('.');
  const std::string_view Stem = Dot == std::string_view::npos ? Name : Name.substr(0, Dot);
  const std::string_view Extension = Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot);
  // At least one character must remain for the marker, which rules out the clip file itself and
  // keeps stem and extension from overlapping. For "Varnoth (conflict).Man" the sizes are 22
  // against 7 + 4, leaving an 11-character marker.
  if (FileName.size() <= Stem.size() + Extension.size()) return false;
  if (!SameLetters(FileName.substr(0, Stem.size()), Stem) ||
      !SameLetters(FileName.substr(FileName.size() - Extension.size()), Extension))
    return false;
  const std::string_view Marker = FileName.substr(Stem.size(), FileName.size() - Stem.size() - Extension.size());
  return IsSyncthingMarker(Marker) || IsParenthesisedMarker(Marker);
}

std::vector<std::string> Find(const std::string& Directory, const std::string& Name) {
  std::vector<std::string> Copies;
  std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(Directory.c_str()), closedir);
  // A directory that cannot be opened looks the same to the caller as one without copies.
  if (!Dir) return Copies;
  while (dirent* Entry = readdir(Dir.get())) {
    if (!IsConflictCopyOf(Entry->d_name, Name)) continue;
    struct stat Info {};
    const std::string Path = Directory + Entry->d_name;
    if (lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode)) Copies.push_back(Path);
  }
  // readdir promises no order; sorting makes the result repeatable.
  std::sort(Copies.begin(), Copies.end());
  return Copies;
}

namespace {

// The bytes of the regular file at Path, read through one descriptor opened
// without following a link; Info is that file's.
std::string ReadNoFollow(const std::string& Path, struct stat& Info) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the type can be checked
  // only afterwards.
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (File < 0) throw Exception("Cannot open file " + Path + "\r" + ClipFile::ErrorText(errno));
  TScopeGuard Close([File] { close(File); });
  // Asking the descriptor, not the path, ties Info to the very file whose bytes are read below.
  if (fstat(File, &Info) != 0 || !S_ISREG(Info.st_mode))
    throw Exception("Cannot open file " + Path + "\rNot a regular file");
  std::string Text;
  char Buffer[65536];
  for (;;) {
    const ssize_t N = read(File, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) throw Exception("Cannot open file " + Path + "\r" + ClipFile::ErrorText(errno));
    if (N == 0) break;
    Text.append(Buffer, static_cast<std::size_t>(N));
  }
  return Text;
}

}  // namespace

std::vector<std::string> ReadLines(const std::string& Path) {
  struct stat Info {};
  return ClipFile::Split(ReadNoFollow(Path, Info));
}

std::vector<std::string> MissingLines(const std::vector<std::string>& List, const std::vector<std::string>& Copy) {
  // The set holds views into both vectors, which outlive it. Each line met is added, so List {a,
  // b} with Copy {b, c, c} gives {c}.
  std::unordered_set<std::string_view> Known(List.begin(), List.end());
  std::vector<std::string> Missing;
  for (const std::string& Line : Copy)
    if (Known.insert(Line).second) Missing.push_back(Line);
  return Missing;
}

TMoveOutcome MoveIntoState(const std::string& CopyPath, const std::string& StateDirectory,
                           const std::string& SavedClipFile) {
  TMoveOutcome Outcome;
  try {
    struct stat Read {};
    const std::string Contents = ReadNoFollow(CopyPath, Read);
    const std::vector<std::string> Saved = ClipFile::Split(ClipFile::ReadAll(SavedClipFile));
    if (!MissingLines(Saved, ClipFile::Split(Contents)).empty()) {
      Outcome.Error = "Not every line of " + CopyPath + " is in the clip file yet";
      return Outcome;
    }
    if (StateDirectory.empty() || !MakeDirectories(StateDirectory)) {
      Outcome.Error = "Cannot create file in " + StateDirectory;
      return Outcome;
    }
    const std::string Target =
        StateDirectory + FreeName(StateDirectory, "conflict-" + FileTimeStamp(std::time(nullptr)), ".Man");
    // The new file is written before the copy is removed, so a failure in between leaves two
    // files, not none.
    ClipFile::WritePrivate(Target, Contents);
    // Only the file that was read goes: one the synchronisation tool
    // changed or replaced meanwhile stays, to be taken in next time.
    struct stat Now {};
    // A different inode shows a replacement, a different size or time a write in place; a copy
    // that has vanished counts as changed too.
    if (lstat(CopyPath.c_str(), &Now) != 0 || Now.st_dev != Read.st_dev || Now.st_ino != Read.st_ino ||
        Now.st_size != Read.st_size || Now.st_mtim.tv_sec != Read.st_mtim.tv_sec ||
        Now.st_mtim.tv_nsec != Read.st_mtim.tv_nsec) {
      unlink(Target.c_str());
      Outcome.Error = CopyPath + " changed while it was moved";
      return Outcome;
    }
    if (unlink(CopyPath.c_str()) != 0) {
      // Kept now because the next unlink may overwrite errno.
      const int Error = errno;
      unlink(Target.c_str());
      Outcome.Error = "Cannot remove " + CopyPath + "\r" + ClipFile::ErrorText(Error);
      return Outcome;
    }
    // Set only on full success, so an empty MovedTo means the copy was not moved.
    Outcome.MovedTo = Target;
  } catch (const std::exception& E) {
    Outcome.Error = E.what();
  }
  return Outcome;
}

}  // namespace ConflictCopies
