// Where the clip file and its companions live.
//
// The clip file is the first of:
//   1. the file named by the option --clips FILE;
//   2. the file named by the environment variable PELLOX_CLIPS;
//   3. Varnoth.Man beside the program, when one lies there already and the
//      program's directory is writable (a portable copy);
//   4. $XDG_DATA_HOME/pellox/Varnoth.Man (by default ~/.local/share/pellox/),
//      whose directory is made when the clips are first saved.
// In each place the file's name is matched without regard to case.
//
// The program's own files about a clip file (its lock, the session snapshot,
// recovered clips) live in $XDG_STATE_HOME/pellox/ (by default
// ~/.local/state/pellox/).
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

struct TClipPlace {
  std::string Directory;       // with a trailing separator
  std::string Name;            // the name a new clip file gets
  std::string StateDirectory;  // with a trailing separator; empty: none
  bool MakeDirectory = false;  // Directory is made when the clips are first saved
  // This process holds the clip file's lock: it keeps a session snapshot
  // and removes what an interrupted save left behind.
  bool Exclusive = false;

  // The clip file: the existing file of that name in any case, else the
  // one a save creates.
  std::string Path() const;
};

// Reads an environment variable; nullptr when it is not set.
using TEnvironment = std::function<const char*(const char* Name)>;
TEnvironment ProcessEnvironment();

// Chooses the clip file's place from the option --clips (when given), the
// environment and the program's directory (with a trailing separator).
// Throws Exception when the file named has no name part ("dir/").
TClipPlace ChooseClipPlace(const std::optional<std::string>& ClipsOption, const TEnvironment& Environment,
                           const std::string& ProgramDirectory);

// $XDG_STATE_HOME/pellox/ (a relative value is ignored, as the base
// directory rules say), with a trailing separator; empty without a home.
std::string StateDirectory(const TEnvironment& Environment);

// Makes Directory and the directories above it that are missing, for this
// user only. False when it does not exist afterwards.
bool MakeDirectories(const std::string& Directory);

// A short stable name for the clip file at Place, the same for every name
// that denotes it (links resolved, letter case ignored): 16 hex digits.
std::string ClipKey(const TClipPlace& Place);

// Time as "2024-05-01-143012", local time, for names of dated files.
std::string FileTimeStamp(std::time_t Time);

// A name in Directory that is free: Stem + Extension, else Stem + "-2" +
// Extension, and so on.
std::string FreeName(const std::string& Directory, const std::string& Stem, const std::string& Extension);
