// The help window.
#pragma once

#include "vcl/forms/Forms.h"

class TDfGradient;
class TLabel;
class TMemo;
class TColor95Button;
class THemisphereButton;

class TForm3 : public TForm {
public:
  explicit TForm3(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TDfGradient* DfGradient1 = nullptr;
  TLabel* Label1 = nullptr;
  TColor95Button* Color95Button1 = nullptr;
  TColor95Button* Color95Button2 = nullptr;
  TMemo* Memo1 = nullptr;

  void Color95Button1Click(TObject* Sender);
  void Color95Button2Click(TObject* Sender);
  void Label1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

protected:
  // Escape closes the window, as its Close button does.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;
};

extern TForm3* Form3;
