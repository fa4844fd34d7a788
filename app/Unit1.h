// The main window: the clip list, its commands and the title strip.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/forms/Forms.h"

class TBackground;
class TDfGradient;
class TFindLine;
class THemisphereButton;
class TLabel;
class TMemo;
class TListBox;
class TClipBook;
class TListBoxClipList;
class TTimer;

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
  TListBox* List = nullptr;                        // shows the clip book's clips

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

  void ListKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

  // The clips and everything about them (made by FormCreate from the
  // program's settings).
  TClipBook* Book() const { return FBook.get(); }

  // The keys of the list that are steps of the clip book: F2 edits the
  // focused clip, Alt+Up and Alt+Down move it, Ctrl+Z undoes, Ctrl+Y and
  // Ctrl+Shift+Z redo. True when Key was one of them.
  bool BookKey(std::uint16_t Key, TShiftState Shift);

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
  // Runs Change, a change of the clip book on the clips a find line shows
  // (which shows every clip first), and then shows the clips found again,
  // the focus on the same row.
  void KeepFinding(const std::function<void()>& Change);
  // The Sort button's hint says whether the list is sorted.
  void ShowSortState();

  std::unique_ptr<TFindLine> FFind;
  std::string FPasteKeys;
  bool FFromHotKey = false;  // brought up by the hotkey, no clip chosen since

  // Hooks the clip book's watch (a descriptor, or a timer in poll mode) and
  // its --sync saves to the message loop.
  void WatchClipFile();
  void UnwatchClipFile();
  void EditFocused();

  std::unique_ptr<TListBoxClipList> FClips;
  std::unique_ptr<TClipBook> FBook;
  TTimer* FPollTimer = nullptr;
  TTimer* FSaveTimer = nullptr;
  int FWatchFd = -1;
  int FSyncFd = -1;
};

extern TForm1* Form1;
