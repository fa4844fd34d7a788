// The main window: the clip list, its commands and the title strip.
#pragma once

#include <string>

#include "vcl/forms/Forms.h"

class TBackground;
class TDfGradient;
class THemisphereButton;
class TLabel;
class TMemo;
class TListBox;

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TBackground* Background1 = nullptr;
  TDfGradient* DfGradient1 = nullptr;
  THemisphereButton* Hmm = nullptr;
  THemisphereButton* Ter = nullptr;
  THemisphereButton* Min = nullptr;
  THemisphereButton* Rol = nullptr;
  THemisphereButton* HemisphereButton6 = nullptr;
  THemisphereButton* HemisphereButton7 = nullptr;
  THemisphereButton* Z = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label1 = nullptr;
  THemisphereButton* HemisphereButton1 = nullptr;
  THemisphereButton* HemisphereButton2 = nullptr;
  THemisphereButton* Rest = nullptr;
  TMemo* Edit1 = nullptr;
  TListBox* List = nullptr;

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

  // The directory of the clip file, with a trailing separator: the program's
  // own directory unless a test chose another before the window was made.
  static std::string ClipDirectory;
  // Whether closing the program writes the clip file (not for --screenshot).
  static bool SaveOnDestroy;

protected:
  // Enter copies the focused clip, as Choose does.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;

private:
  // Reads the clip file at Path into the list, replacing its items.
  void ReadClips(const std::string& Path);
};

extern TForm1* Form1;
