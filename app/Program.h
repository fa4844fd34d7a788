// What the program does around its windows: registering the classes its
// layouts name, the steps of the entry routine, and rendering the windows to
// files for --screenshot.
#pragma once

#include <string>

#include "app/ClipBook.h"
#include "app/ClipPaths.h"

// What the entry routine (or a test) chose before the windows are made.
struct TProgramSettings {
  TClipPlace Place;       // where the clip file lives; the defaults when its directory is empty
  bool SaveAtEnd = true;  // closing the program writes the clip file (not for --screenshot)
  bool Quiet = false;     // no message about missing safety nets (--screenshot)
  bool Sync = false;      // --sync: every change saved within about a second
  TConflictCopyOps ConflictCopies;
  std::function<void()> Saved;  // after every save that replaced the clip file
};
TProgramSettings& ProgramSettings();

// Registers every class the four layouts name. Safe to call more than once.
void RegisterProgramClasses();

// The entry routine's first steps: initialises the application object and
// sets its title. With Interactive, the program also shows hints and reports
// exceptions from handlers in a message box (a desktop session); without,
// reports go to the standard error stream.
void InitializeProgram(bool Interactive);

// Creates the application's four windows in their order, as the entry
// routine does (the clip file is read by the main window's creation).
void CreateProgramForms();

// Paints every window as it looks just after start into Directory (made
// with its parents when missing) as
// Form1.bmp ... Form4.bmp, each pixel magnified to a Scale x Scale square as
// a display with that scale shows it. Throws Exception with a clear message
// on failure.
void SaveScreenshots(const std::string& Directory, int Scale = 1);
