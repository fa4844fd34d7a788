// The message box: a modal window titled with the application's title that
// shows a message and an OK button. ShowMessage is also the application's
// default report of an exception that left a handler.
//
// A window of its own, so this unit builds on the forms (vcl/forms):
// programs that use it link vcl_forms.
#pragma once

#include <string>
#include <vector>

#include "vcl/forms/Forms.h"

class TMessageForm : public TForm {
public:
  // The message is broken into lines at CR, at LF and at CR LF.
  TMessageForm(TComponent* AOwner, const std::string& Message);

  const std::vector<std::string>& Lines() const { return FLines; }
  TRect ButtonRect() const { return FButton; }

  void PaintWindow(TCanvas* Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
  std::vector<std::string> FLines;
  TRect FButton;
  int FLineHeight = 13;
  bool FPressed = false;   // the left button went down on OK
  bool FPushed = false;    // ... and the pointer is still over it
};

// Shows Message modally and returns when the user answers with a click on
// OK, Enter, Space or Escape. Without an application or backend the message
// goes to the standard error stream.
void ShowMessage(const std::string& Message);

// Makes ShowMessage the application's report of exceptions from handlers.
void InstallExceptionReport();
