// The main window: the clip list, its commands and the title strip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ClipPaths.h"
#include "vcl/forms/Forms.h"

class TBackground;
class TDfGradient;
class TFindLine;
class THemisphereButton;
class TLabel;
class TMemo;
class TListBox;
class TSessionKeeper;

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent* AOwner);
  ~TForm1() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // The controls, in the layout's order, under the names the layout gives them.
  TBackground* Background1 = nullptr;              // the gradient background below the title strip
  TDfGradient* DfGradient1 = nullptr;              // the title strip; dragging it moves the window
  THemisphereButton* Hmm = nullptr;                // title button Help/About: shows the about window
  THemisphereButton* Ter = nullptr;                // title button Close: ends the program
  THemisphereButton* Min = nullptr;                // title button Minimize
  THemisphereButton* Rol = nullptr;                // title button Rollup: the title strip alone, or the whole window
  THemisphereButton* HemisphereButton6 = nullptr;  // Add: opens the add-item window
  THemisphereButton* HemisphereButton7 = nullptr;  // Clear: removes every clip
  THemisphereButton* Z = nullptr;                  // Remove: removes the current clip
  TLabel* Label2 = nullptr;                        // the caption above the list; drags the window too
  TLabel* Label1 = nullptr;                        // the title text on the strip; drags the window too
  THemisphereButton* HemisphereButton1 = nullptr;  // Choose: copies the current clip to the clipboard
  THemisphereButton* HemisphereButton2 = nullptr;  // Sort: switches sorting on and off
  THemisphereButton* Rest = nullptr;               // Restore: reads the clip file again
  TMemo* Edit1 = nullptr;                          // hidden memo through which a clip reaches the clipboard
  TListBox* List = nullptr;                        // the clips, the only store of them while the program runs

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void HmmClick(TObject* Sender);
  void TerClick(TObject* Sender);
  void MinClick(TObject* Sender);
  void RolClick(TObject* Sender);
  void HemisphereButton6Click(TObject* Sender);
  void HemisphereButton7Click(TObject* Sender);
  void ZClick(TObject* Sender);
  void ListDblClick(TObject* Sender);
  void HemisphereButton2Click(TObject* Sender);
  void RestClick(TObject* Sender);
  void DfGradient1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

  // Where the clip file lives: chosen by the entry routine (or a test)
  // before the window is made; the defaults when its directory is empty.
  static TClipPlace ClipPlace;
  // Whether closing the program writes the clip file (not for --screenshot).
  static bool SaveOnDestroy;

  // The find line over the list (Ctrl+F).
  TFindLine* FindLine() const { return FFind.get(); }
  // When the window was brought up by the hotkey (see the backend's
  // RegisterHotKey), Enter copies the clip, gives the keyboard back to the
  // program it came from and presses Keys there to paste ("Ctrl+V"); empty
  // Keys: Enter only copies.
  void SetPasteKeys(const std::string& Keys) { FPasteKeys = Keys; }
  // The hotkey was pressed: the window comes to the front, restored and
  // rolled down, with the focus on the list.
  void HotKeyPressed(TObject* Sender);

protected:
  // The window's keys: see CommandKey.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;

private:
  // ---- The keyboard (Unit1Keys.cpp) ----
  // Enter copies the focused clip, as Choose does; Insert and Ctrl+N add,
  // Delete removes the selected clips, Ctrl+C copies them, Ctrl+F finds, F1
  // shows the help, Escape closes the find line or rolls the window up.
  bool CommandKey(std::uint16_t Key, TShiftState Shift);
  // The rows of the list that are selected, ascending.
  std::vector<int> SelectedRows() const;
  void RemoveSelected();
  void CopySelected();
  // Shows every clip again, before a command that works on all of them.
  void CloseFind();
  // The Sort button's hint says whether the list is sorted.
  void ShowSortState();

  // Reads the clip file at Path into the list, replacing its items; true
  // when the whole file was taken in, false when a NUL byte ended its text
  // early. A file that cannot be read, or memory running out, throws and
  // leaves the list as it was; a list that refuses a line (its capacity)
  // throws after taking the lines before it.
  bool ReadClips(const std::string& Path);
  // Reads the clip file and notes whether all of it was taken in: what was
  // not must not be replaced without a backup.
  void ReadClipFile(const std::string& Path);
  // After a start that follows a crash: offers the clips of the last session.
  void OfferUnfinishedSession();
  // The list in the clip file's format.
  std::string ListContents() const;
  // Every command that changes the list calls this (a session snapshot).
  void ListChanged();

  bool FClipFileWhole = true;  // the clip file on the disk is all in the list (or there is none)
  TSessionKeeper* FSession = nullptr;
  std::unique_ptr<TFindLine> FFind;
  std::string FPasteKeys;
  bool FFromHotKey = false;  // brought up by the hotkey, no clip chosen since
};

extern TForm1* Form1;
