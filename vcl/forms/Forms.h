// Forms (one native window each), the application object and the screen.
// FIXME: this is the interface the controls rely on; the full form and
// application interface grows here.
#pragma once

#include <string>

#include "vcl/controls/Controls.h"

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner);
};

class TApplication : public TComponent {
public:
  explicit TApplication(TComponent* AOwner);
  // Handles every pending event (input, timers, paints) and returns.
  void ProcessMessages();
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }

private:
  TColor FHintColor = clInfoBk;
};

// The program-wide application object.
extern TApplication* Application;
