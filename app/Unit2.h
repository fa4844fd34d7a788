// The about window.
#pragma once

#include "vcl/forms/Forms.h"

class TDfGradient;
class TLabel;
class TMemo;
class TColor95Button;

class TForm2 : public TForm {
public:
  explicit TForm2(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // The window's name in task lists and window switchers (its layout's
  // caption is not shown: the window paints its own title).
  void Loaded() override;

  // The controls, in the layout's order, under the names the layout gives them.
  // Every label drags the window, as its title strip does.
  TDfGradient* DfGradient1 = nullptr;        // the title strip; dragging it moves the window
  TLabel* Label1 = nullptr;                  // the title text on the strip
  TDfGradient* DfGradient2 = nullptr;        // the gradient panel behind the story and the buttons
  TLabel* Label2 = nullptr;                  // the heading above the story
  TColor95Button* Color95Button1 = nullptr;  // Help: closes this window and shows the help window
  TLabel* Label3 = nullptr;                  // the program's name
  TLabel* Label4 = nullptr;                  // its makers
  TLabel* Label5 = nullptr;                  // the year
  TLabel* Label6 = nullptr;                  // the contact address
  TColor95Button* Color95Button2 = nullptr;  // Close: closes this window
  TMemo* Memo1 = nullptr;                    // the story of the program

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void Color95Button1Click(TObject* Sender);
  void Color95Button2Click(TObject* Sender);
  void DfGradient1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

protected:
  // Escape closes the window, as its Close button does.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;
};

extern TForm2* Form2;
