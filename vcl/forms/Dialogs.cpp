#include "vcl/forms/Dialogs.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "vcl/core/Guards.h"

namespace {

constexpr int Margin = 12;
constexpr int ButtonWidth = 75, ButtonHeight = 23;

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

}  // namespace

TMessageForm::TMessageForm(TComponent* AOwner, const std::string& Message)
    : TForm(AOwner), FLines(BreakLines(Message)) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetCaption(Application ? Application->Title() : std::string());
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.Canvas();
  C->SetFont(Font());
  FLineHeight = std::max(1, C->TextHeight("Wg"));
  int TextWidth = 0;
  for (const std::string& L : FLines) TextWidth = std::max(TextWidth, C->TextWidth(L));
  const int W = std::max({TextWidth + 2 * Margin, ButtonWidth + 2 * Margin, 120});
  const int TextBottom = Margin + static_cast<int>(FLines.size()) * FLineHeight;
  FButton = Bounds((W - ButtonWidth) / 2, TextBottom + Margin, ButtonWidth, ButtonHeight);
  SetClientWidth(W);
  SetClientHeight(FButton.Bottom + Margin);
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
  // The default button: a black outline around the raised (or, while held,
  // sunken) classic face, and the focus dots inside.
  TRect B = FButton;
  Canvas->Brush()->SetColor(ColorToRGB(clWindowFrame));
  Canvas->FrameRect(B);
  InflateRect(B, -1, -1);
  if (FPushed) {
    Canvas->Brush()->SetColor(ColorToRGB(clBtnShadow));
    Canvas->FrameRect(B);
  } else {
    DrawEdge(Canvas, B, EDGE_RAISED, BF_RECT);
  }
  TRect Text = FButton;
  if (FPushed) OffsetRect(Text, 1, 1);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(ColorToRGB(clBtnText));
  DrawText(Canvas, "OK", Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  TRect Focus = FButton;
  InflateRect(Focus, -4, -4);
  const TColor Dot = ColorToRGB(clWindowText);
  for (int X = Focus.Left; X < Focus.Right; X += 2) {
    Canvas->SetPixel(X, Focus.Top, Dot);
    Canvas->SetPixel(X, Focus.Bottom - 1, Dot);
  }
  for (int Y = Focus.Top; Y < Focus.Bottom; Y += 2) {
    Canvas->SetPixel(Focus.Left, Y, Dot);
    Canvas->SetPixel(Focus.Right - 1, Y, Dot);
  }
}

void TMessageForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TForm::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && FButton.Contains(Point(X, Y))) {
    FPressed = FPushed = true;
    Invalidate();
  }
}

void TMessageForm::MouseMove(TShiftState Shift, int X, int Y) {
  TForm::MouseMove(Shift, X, Y);
  const bool Over = FPressed && FButton.Contains(Point(X, Y));
  if (Over != FPushed) {
    FPushed = Over;
    Invalidate();
  }
}

void TMessageForm::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TForm::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FPressed) return;
  FPressed = FPushed = false;
  Invalidate();
  if (FButton.Contains(Point(X, Y))) SetModalResult(mrOk);
}

void TMessageForm::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_SPACE) {
    SetModalResult(mrOk);
    Key = 0;
  }
}

void ShowMessage(const std::string& Message) {
  if (!Application) {
    std::cerr << Message << '\n';
    return;
  }
  Application->Initialize();
  if (!Backend()) {
    std::cerr << Message << '\n';
    return;
  }
  std::unique_ptr<TMessageForm> Form(new TMessageForm(nullptr, Message));
  TScopeGuard Free([F = Form.get()] { F->DoDestroy(); });
  Form->ShowModal();
}

void InstallExceptionReport() {
  if (Application) Application->SetExceptionHook([](const std::string& Message) { ShowMessage(Message); });
}
