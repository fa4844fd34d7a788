// The message box: a modal window titled with the application's title that
// shows a message and a row of buttons (OK alone, or Yes and No...).
// ShowMessage is also the application's default report of an exception that
// left a handler.
//
// A window of its own, so this unit builds on the forms (vcl/forms):
// programs that use it link vcl_forms.
#pragma once

#include <string>
#include <vector>

#include "vcl/forms/Forms.h"

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

class TMessageForm : public TForm {
public:
  // The message is broken into lines at CR, at LF and at CR LF. The buttons
  // stand in the order Yes, No, OK, Cancel; the first has the focus.
  TMessageForm(TComponent* AOwner, const std::string& Message, TMsgDlgButtons Buttons = {mbOK});

  struct TButton {
    TMsgDlgBtn Kind;
    TRect Bounds;
  };
  const std::vector<std::string>& Lines() const { return FLines; }
  const std::vector<TButton>& Buttons() const { return FButtons; }
  TRect ButtonRect() const { return FButtons.front().Bounds; }  // the first button
  TRect ButtonRect(TMsgDlgBtn Kind) const;
  // The button with the focus, which Enter and Space press.
  TMsgDlgBtn Focused() const { return FButtons[FFocus].Kind; }

  void PaintWindow(TCanvas* Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
  int ButtonAt(int X, int Y) const;
  void Press(std::size_t Index);

  std::vector<std::string> FLines;
  std::vector<TButton> FButtons;
  std::size_t FFocus = 0;
  int FLineHeight = 13;
  int FPressed = -1;     // the button the left button went down on
  bool FPushed = false;  // ... and the pointer is still over it
};

// The modal result that answering with Button gives (mrYes for mbYes...).
TModalResult ModalResultOf(TMsgDlgBtn Button);

// Shows Message modally and returns when the user answers with a click on
// OK, Enter, Space or Escape. Without an application or backend the message
// goes to the standard error stream.
void ShowMessage(const std::string& Message);

// Shows Message modally with Buttons and returns the answer: mrYes, mrNo,
// mrOk or mrCancel. Enter and Space press the focused button (the first at
// first), Tab and the arrow keys move the focus, a button's underlined
// letter presses it, and Escape answers Cancel, else No, else OK. Returns
// mrNone when the box could not be shown or closed without an answer.
TModalResult MessageDlg(const std::string& Message, TMsgDlgButtons Buttons);

// Makes ShowMessage the application's report of exceptions from handlers.
void InstallExceptionReport();
