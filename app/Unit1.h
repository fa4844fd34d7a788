// The main window: the clip list, its commands and the title strip.
#pragma once

#include <string>

#include "app/ClipPaths.h"
#include "vcl/forms/Forms.h"

class TBackground;
class TDfGradient;
class THemisphereButton;
class TLabel;
class TMemo;
class TListBox;
class TSessionKeeper;

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent* AOwner);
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

protected:
  // Enter copies the focused clip, as Choose does.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;

private:
  // Reads the clip file at Path into the list, replacing its items; true
  // when the whole file was taken in.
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
};

extern TForm1* Form1;
