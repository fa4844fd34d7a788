// The label: a windowless line or block of text, with an underlined "&"
// accelerator, optional word wrapping and a transparent background.
#pragma once

#include "vcl/controls/Controls.h"

class TLabel : public TGraphicControl {
public:
  explicit TLabel(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Sized to its text: without WordWrap both width and height, with it the
  // height for the current width.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // What lies beneath shows through around the letters.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  void Paint() override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;

private:
  unsigned TextFlags() const;
  void AdjustBounds();

  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
};
