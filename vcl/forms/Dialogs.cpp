/*
 * Shows modal message boxes that the code draws itself, and returns the button the user chose. The
 * two calls at the end go through ShowBox, which either writes the text to the standard error
 * stream or builds a form and runs it modally. The form's constructor splits the message, measures
 * it and fixes the button rectangles; painting and mouse handling then work from those same
 * rectangles. Mouse and keyboard both end in Press, which turns a button into the modal result.
 * Between events the state lies in FFocus, FPressed and FPushed, so a change to them needs an
 * Invalidate to show.
 */
#include "vcl/forms/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "vcl/core/Guards.h"

namespace {

constexpr int Margin = 12;
constexpr int ButtonWidth = 75, ButtonHeight = 23, ButtonGap = 8;

// Splits at CR, LF or CR LF and drops one empty line left by a final break: "a\r\nb\n" gives "a"
// and "b", while "a\n\n" keeps one empty line after "a". An empty text still gives one empty line.
std::vector<std::string> BreakLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] != '\r' && Text[I] != '\n') continue;
    Lines.push_back(Text.substr(Start, I - Start));
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  Lines.push_back(Text.substr(Start));  // the last line, empty after a final break
  if (Lines.size() > 1 && Lines.back().empty()) Lines.pop_back();
  return Lines;
}

const char* ButtonCaption(TMsgDlgBtn Kind) {
  switch (Kind) {
    case mbYes:
      return "&Yes";
    case mbNo:
      return "&No";
    case mbOK:
      return "OK";
    case mbCancel:
      return "Cancel";
  }
  // A value outside the four gets an empty text, not a null pointer, because Accelerator reads
  // through the result.
  return "";
}

// The letter after the '&' of a caption, upper case; 0 without one.
char Accelerator(const char* Text) {
  for (; *Text; ++Text)
    if (Text[0] == '&' && Text[1] && Text[1] != '&') return static_cast<char>(std::toupper(Text[1]));
  return 0;
}

}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
  }
  return mrNone;
}

TMessageForm::TMessageForm(TComponent* AOwner, const std::string& Message, TMsgDlgButtons Buttons)
    : TForm(AOwner), FLines(BreakLines(Message)) {
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);  // where the user looks: over the window it answers
  SetColor(clBtnFace);
  SetCaption(Application ? Application->Title() : std::string());
  // The bitmap serves only for measuring: its canvas gets the form's font, the one PaintWindow
  // draws with, so the sizes fit the painted text.
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.Canvas();
  C->SetFont(Font());
  FLineHeight = std::max(1, C->TextHeight("Wg"));
  int TextWidth = 0;
  for (const std::string& L : FLines) TextWidth = std::max(TextWidth, C->TextWidth(L));
  // At least one button must exist: FButtons.front() below and the modulo in KeyDown depend on it.
  if (Buttons.Empty()) Buttons = {mbOK};
  // This list sets the order from left to right, however the caller wrote the set.
  for (TMsgDlgBtn Kind : {mbYes, mbNo, mbOK, mbCancel})
    if (Buttons.Contains(Kind)) FButtons.push_back({Kind, TRect()});
  const int Count = static_cast<int>(FButtons.size());
  const int RowWidth = Count * ButtonWidth + (Count - 1) * ButtonGap;
  // Yes and No make a row of 2 * 75 + 8 = 158, so the box is at least 182 wide and the row starts
  // at 12. A lone OK needs only 99, so the minimum of 120 applies and the button starts at (120 -
  // 75) / 2 = 22.
  const int W = std::max({TextWidth + 2 * Margin, RowWidth + 2 * Margin, 120});
  const int TextBottom = Margin + static_cast<int>(FLines.size()) * FLineHeight;
  for (int I = 0; I < Count; ++I)
    FButtons[I].Bounds =
        Bounds((W - RowWidth) / 2 + I * (ButtonWidth + ButtonGap), TextBottom + Margin, ButtonWidth, ButtonHeight);
  SetClientWidth(W);
  SetClientHeight(FButtons.front().Bounds.Bottom + Margin);
}

TRect TMessageForm::ButtonRect(TMsgDlgBtn Kind) const {
  for (const TButton& B : FButtons)
    if (B.Kind == Kind) return B.Bounds;
  return TRect();
}

void TMessageForm::PaintWindow(TCanvas* Canvas) {
  const TRect Client = Rect(0, 0, Width(), Height());
  Canvas->Brush()->SetColor(ColorToRGB(clBtnFace));
  Canvas->FillRect(Client);
  Canvas->SetFont(Font());
  Canvas->Font()->SetColor(ColorToRGB(clWindowText));
  Canvas->Brush()->SetStyle(bsClear);
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    TRect R = Rect(Margin, Margin + static_cast<int>(I) * FLineHeight, Client.Right - Margin,
                   Margin + static_cast<int>(I + 1) * FLineHeight);
    DrawText(Canvas, FLines[I], R, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
  }
  for (std::size_t I = 0; I < FButtons.size(); ++I) {
    // The focused button is the default: a black outline around the raised
    // (or, while held, sunken) classic face, and the focus dots inside. The
    // others are plain raised faces.
    const bool Focused = I == FFocus;
    // FPressed stays set while the mouse button is held; FPushed drops when the pointer leaves the
    // button, which then looks raised again.
    const bool Pushed = FPushed && static_cast<int>(I) == FPressed;
    TRect B = FButtons[I].Bounds;
    if (Focused) {
      Canvas->Brush()->SetColor(ColorToRGB(clWindowFrame));
      Canvas->FrameRect(B);
      InflateRect(B, -1, -1);
    }
    if (Pushed) {
      Canvas->Brush()->SetColor(ColorToRGB(clBtnShadow));
      Canvas->FrameRect(B);
    } else {
      DrawEdge(Canvas, B, EDGE_RAISED, BF_RECT);
    }
    TRect Text = FButtons[I].Bounds;
    if (Pushed) OffsetRect(Text, 1, 1);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(ColorToRGB(clBtnText));
    DrawText(Canvas, ButtonCaption(FButtons[I].Kind), Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (!Focused) continue;
    TRect Focus = FButtons[I].Bounds;
    InflateRect(Focus, -4, -4);
    const TColor Dot = ColorToRGB(clWindowText);
    // Right and Bottom lie just outside the rectangle, hence the - 1. A 75 by 23 button leaves 67
    // by 15 here; both are odd, so dots two apart fall on all four corners.
    for (int X = Focus.Left; X < Focus.Right; X += 2) {
      Canvas->SetPixel(X, Focus.Top, Dot);
      Canvas->SetPixel(X, Focus.Bottom - 1, Dot);
    }
    for (int Y = Focus.Top; Y < Focus.Bottom; Y += 2) {
      Canvas->SetPixel(Focus.Left, Y, Dot);
      Canvas->SetPixel(Focus.Right - 1, Y, Dot);
    }
  }
}

int TMessageForm::ButtonAt(int X, int Y) const {
  for (std::size_t I = 0; I < FButtons.size(); ++I)
    if (FButtons[I].Bounds.Contains(Point(X, Y))) return static_cast<int>(I);
  return -1;
}

// Index must be a valid position in FButtons; it is not checked here.
void TMessageForm::Press(std::size_t Index) { SetModalResult(ModalResultOf(FButtons[Index].Kind)); }

void TMessageForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TForm::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressed = ButtonAt(X, Y);
  if (FPressed < 0) return;
  FFocus = static_cast<std::size_t>(FPressed);  // a pressed button takes the focus
  FPushed = true;
  Invalidate();
}

void TMessageForm::MouseMove(TShiftState Shift, int X, int Y) {
  TForm::MouseMove(Shift, X, Y);
  // With no button held FPressed is -1, and the first test keeps it from being used as an index.
  const bool Over = FPressed >= 0 && FButtons[FPressed].Bounds.Contains(Point(X, Y));
  if (Over != FPushed) {
    FPushed = Over;
    Invalidate();
  }
}

void TMessageForm::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TForm::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || FPressed < 0) return;
  // The index is copied because the press state is cleared before the answer is given. Only a
  // release over the button that was pressed counts; letting go elsewhere cancels the click.
  const int Pressed = FPressed;
  FPressed = -1;
  FPushed = false;
  Invalidate();
  if (FButtons[Pressed].Bounds.Contains(Point(X, Y))) Press(static_cast<std::size_t>(Pressed));
}

// A key that the box uses is set to 0 on the way out; one that matches nothing keeps its value.
void TMessageForm::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  const std::size_t Count = FButtons.size();
  if (Key == VK_RETURN || Key == VK_SPACE) {
    Press(FFocus);
  } else if (Key == VK_ESCAPE) {
    // The button that cancels: Cancel, else No, else OK.
    for (TMsgDlgBtn Kind : {mbCancel, mbNo, mbOK})
      for (std::size_t I = 0; I < Count; ++I)
        if (FButtons[I].Kind == Kind) {
          Press(I);
          Key = 0;
          return;
        }
    // A box with Yes alone has nothing to cancel with, so Escape leaves it open.
    return;
  } else if (Key == VK_TAB || Key == VK_RIGHT || Key == VK_LEFT) {
    const bool Back = Key == VK_LEFT || (Key == VK_TAB && Shift.Contains(ssShift));
    // Stepping back adds Count - 1 because the index is unsigned. With three buttons, back from 0
    // gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
    FFocus = (FFocus + (Back ? Count - 1 : 1)) % Count;
    Invalidate();
  } else {
    // Codes above 0xFF are ruled out before the cast, which would cut 0x159 down to 0x59, the
    // letter Y.
    std::size_t I = 0;
    while (I < Count && (Key > 0xFF || Accelerator(ButtonCaption(FButtons[I].Kind)) != static_cast<char>(Key))) ++I;
    if (I == Count) return;
    Press(I);
  }
  Key = 0;
}

namespace {

// A box's text on the standard error stream: its line breaks (CR, LF or
// CR LF) as the terminal's.
void ReportOnTerminal(const std::string& Message) {
  std::string Text;
  for (std::size_t I = 0; I < Message.size(); ++I) {
    if (Message[I] != '\r') {
      Text += Message[I];
    } else {
      Text += '\n';
      if (I + 1 < Message.size() && Message[I + 1] == '\n') ++I;
    }
  }
  Text += '\n';
  // Written by length, so a percent sign or a null byte in the message goes out unchanged.
  std::fwrite(Text.data(), 1, Text.size(), stderr);
}

// Shows a box and returns its answer; mrNone without a desktop to show it on
// (the message goes to the standard error stream).
TModalResult ShowBox(const std::string& Message, TMsgDlgButtons Buttons) {
  // The application's destructor clears this pointer, so a message that comes later still reaches
  // the terminal.
  if (!Application) {
    ReportOnTerminal(Message);
    return mrNone;
  }
  Application->Initialize();
  // Without a display (it went away) nobody could read or answer a box; once
  // the session asked the program to end, nobody waits for an answer.
  if (!Backend() || Backend()->DisplayLost() || Application->EndRequested()) {
    ReportOnTerminal(Message);
    return mrNone;
  }
  // The box has no owner, so DestroyForms, which deletes the forms the application owns, leaves it
  // to this pointer.
  std::unique_ptr<TMessageForm> Form(new TMessageForm(nullptr, Message, Buttons));
  // Declared after Form and therefore run before it is deleted: DoDestroy finds the form whole,
  // also when ShowModal throws.
  TScopeGuard Free([F = Form.get()] { F->DoDestroy(); });
  return Form->ShowModal();
}

}  // namespace

void ShowMessage(const std::string& Message) { ShowBox(Message, {mbOK}); }

// Callers must expect mrNone too, which means that no box could be shown.
TModalResult MessageDlg(const std::string& Message, TMsgDlgButtons Buttons) { return ShowBox(Message, Buttons); }

// From here on, an exception caught by TApplication::Protect appears in a box. If showing the box
// throws in turn, HandleException prints the message to the standard error stream.
void InstallExceptionReport() {
  if (Application) Application->SetExceptionHook([](const std::string& Message) { ShowMessage(Message); });
}
