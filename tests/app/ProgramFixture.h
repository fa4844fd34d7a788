// The program started through its real entry path (RegisterProgramClasses,
// InitializeProgram, the four CreateForm calls, Application->Run) on the
// headless backend, with its clip file in a temporary directory.
//
// A test writes the clip file it needs, then runs the program with a script:
// each step runs when the program waits for input (after everything queued
// before it was handled, also inside modal runs, and a second of the virtual
// clock after the step before), queues what the user does
// and checks what the program did. The last step normally ends the program;
// Run returns once it has ended and the windows are gone. Message boxes are
// read as they appear (their lines are kept in Messages) and answered with
// Enter after a move of the pointer.
//
// The backend's display has the scale PELLOX_FIXTURE_SCALE (1 unless the test
// program is built with another); the helpers that point at controls take
// care of it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit4.h"
#include "controls/bibtns/bi_btns.h"
#include "controls/colorbtns/ColorBtns.h"
#include "controls/gradient/Backgnd.h"
#include "controls/gradient/Gradient.h"
#include "controls/hemibtn/Hemibtn.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Memo.h"

class ProgramTest : public ::testing::Test {
protected:
  using TStep = std::function<void()>;

  void SetUp() override;
  void TearDown() override;

  // The clip file's bytes under Name in the clip directory.
  void WriteFile(const std::string& Name, const std::string& Bytes);
  std::string ReadFile(const std::string& Name) const;
  // The names in the clip directory, sorted.
  std::vector<std::string> FileNames() const;
  // The names in the program's own directory, sorted (none when it was
  // never made).
  std::vector<std::string> StateNames() const;
  // The one recovery file the program wrote (a failure when there is not
  // exactly one), with its path.
  std::string RecoveryPath() const;

  // Starts the program and runs it through Steps.
  void Run(std::vector<TStep> Steps);

  // ---- What the user does (queued; it happens when the step returns) ----
  // A click at a point of a control (its centre by default).
  void Click(TControl* C, TMouseButton Button = mbLeft);
  void ClickAt(TControl* C, int X, int Y, TMouseButton Button = mbLeft);
  void DoubleClickItem(int Index);
  void ClickItem(int Index, TShiftState Modifiers = {});
  // Presses at a point of a control, moves by DX, DY with the button held,
  // and releases.
  void Drag(TControl* C, int X, int Y, int DX, int DY, TMouseButton Button = mbLeft);
  void Type(const std::string& Text) { H->TypeText(Text); }
  // The display's pixel that shows pixel (X, Y) of C: with a scale, the last
  // one of its square, so that every event is divided back by the backend.
  TPoint DevicePoint(TControl* C, int X, int Y) const;
  void CloseProgram() { Click(CloseButton()); }

  std::vector<std::string> Clips() const;
  // The next message box that appears is read and, instead of being
  // answered, Step runs while it is shown (the box must then go by itself).
  void WhileMessageShown(TStep Step) { FWhileBox = std::move(Step); }

  // ---- The windows' controls by their roles (the layouts name them after
  // their kind and number, or by short names) ----
  static THemisphereButton* HelpAboutButton() { return Form1->Hmm; }
  static THemisphereButton* CloseButton() { return Form1->Ter; }
  static THemisphereButton* MinimizeButton() { return Form1->Min; }
  static THemisphereButton* RollupButton() { return Form1->Rol; }
  static THemisphereButton* AddButton() { return Form1->HemisphereButton6; }
  static THemisphereButton* ClearButton() { return Form1->HemisphereButton7; }
  static THemisphereButton* RemoveButton() { return Form1->Z; }
  static THemisphereButton* ChooseButton() { return Form1->HemisphereButton1; }
  static THemisphereButton* SortButton() { return Form1->HemisphereButton2; }
  static THemisphereButton* RestoreButton() { return Form1->Rest; }
  // The hidden memo through which a chosen clip reaches the clipboard.
  static TMemo* ClipboardMemo() { return Form1->Edit1; }
  static TColor95Button* AboutWindowHelpButton() { return Form2->Color95Button1; }
  static TColor95Button* AboutWindowCloseButton() { return Form2->Color95Button2; }
  static TColor95Button* HelpWindowCloseButton() { return Form3->Color95Button1; }
  static TColor95Button* HelpWindowAboutButton() { return Form3->Color95Button2; }
  static TBI_GradientButton* AddItemWindowTitleBar() { return Form4->BI_GradientButton1; }
  static TBI_PlasmaButton* AddItemWindowAddButton() { return Form4->BI_PlasmaButton1; }
  static TBI_PlasmaButton* AddItemWindowCancelButton() { return Form4->BI_PlasmaButton2; }
  static TEdit* AddItemWindowEdit() { return Form4->Edit1; }

  THeadlessBackend* H = nullptr;
  std::string Dir;                    // the clip directory, with a trailing separator
  std::string StateDir;               // the program's own files (session, recovery, lock)
  std::vector<std::string> Messages;  // each message box shown, its lines joined by "\n"
  std::deque<std::uint16_t> Answers;  // keys answering the next message boxes (else Enter)

private:
  void Idle();
  std::deque<TStep> FSteps;
  const TCustomForm* FBox = nullptr;  // the message box read, not yet answered
  TStep FWhileBox;
};
