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
  // The window's name in task lists and window switchers (its layout's
  // caption is not shown: the window paints its own title).
  void Loaded() override;

  // The controls the handlers use, under the names the layout gives them;
  // the legend of hemisphere buttons and its labels have no events.
  TDfGradient* DfGradient1 = nullptr;        // the title strip; dragging it moves the window
  TLabel* Label1 = nullptr;                  // the title text on the strip; drags the window too
  TColor95Button* Color95Button1 = nullptr;  // Close: closes this window
  TColor95Button* Color95Button2 = nullptr;  // About: closes this window and shows the about window
  TMemo* Memo1 = nullptr;                    // the help text

  void Color95Button1Click(TObject* Sender);
  void Color95Button2Click(TObject* Sender);
  void Label1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

protected:
  // Escape closes the window, as its Close button does.
  bool DialogKey(std::uint16_t Key, TShiftState Shift) override;
  // Fits the window to the work area it opens in (see FitWorkArea).
  void DoShow() override;

private:
  // Where the work area is narrower than the layout (a large scale on a
  // small screen: 426 pixels at a scale of 3 on 1280), the window drops the
  // column of its two buttons: they go side by side below the help text,
  // which scrolls in a shorter box, and the window ends at the text's right
  // edge. Where it is lower, the help text gives up the height and the
  // buttons move up with its end. Elsewhere the window keeps its layout.
  void FitWorkArea();
  int FLayoutWidth = 0, FLayoutHeight = 0;
  TRect FAboutPlace, FClosePlace, FMemoPlace;  // their places in the layout
};

extern TForm3* Form3;
