// The program's settings: the configuration file, the environment and the
// command line, in that rising order of weight.
//
// The configuration file is $XDG_CONFIG_HOME/pellox/pellox.conf (by default
// ~/.config/pellox/pellox.conf): lines of "key = value", blank lines and
// lines whose first non-blank character is '#'. The keys:
//   clips = FILE          the clip file ("~/" is the home directory; a
//                         relative name is taken from the file's directory)
//   scale = N             1 to 8
//   sync = true|false     every change saved at once, changes from outside
//   hotkey = KEY          a key that brings the window up, as "Super+V"
//   paste = true|false    Enter pastes into the window the hotkey came from
//   paste-keys = KEY      the keys that paste there (default "Ctrl+V")
// A line that is not one of these is reported with its number and skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClipPaths.h"

struct TSettings {
  std::optional<std::string> Clips;
  std::optional<int> Scale;
  std::optional<bool> Sync;
  std::optional<std::string> HotKey;
  std::optional<bool> Paste;
  std::optional<std::string> PasteKeys;

  // Takes every setting that Other has, keeping the others.
  void Override(const TSettings& Other);
};

// The configuration file's path; empty without a home directory.
std::string ConfigPath(const TEnvironment& Environment);

// A line of a configuration file that was skipped, and why.
struct TConfigProblem {
  int Line = 0;  // from 1; 0 for the file as a whole
  std::string Message;
};

// Reads the settings from a configuration file's Text. Relative clip file
// names are taken from Directory (with a trailing separator); Home replaces
// a leading "~/".
TSettings ParseConfig(std::string_view Text, const std::string& Directory, const std::string& Home,
                      std::vector<TConfigProblem>& Problems);

// Reads the configuration file at Path: nothing when there is none; a file
// that cannot be read is one problem.
TSettings ReadConfig(const std::string& Path, const TEnvironment& Environment, std::vector<TConfigProblem>& Problems);

// A truth value as a user writes it: true, yes, on, 1 / false, no, off, 0
// (any case).
std::optional<bool> ParseTruth(std::string_view Text);
