// Panels: a windowed container that paints a bevelled face and a caption.
#pragma once

#include "vcl/controls/Controls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TBevelWidth = int;
using TBorderWidth = int;

const TIdentMap& BevelCutIdents();

class TCustomPanel : public TCustomControl {
public:
  explicit TCustomPanel(TComponent* AOwner);
  ~TCustomPanel() override;

  // Publishes nothing beyond the windowed control's properties; see PanelProp.
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);  // values below 1 are ignored
  TBorderWidth BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(TBorderWidth Value);  // negative values are ignored
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Stored for layouts; this layer draws every panel the same way in both cases.
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value) { FParentCtl3D = Value; }

  TNotifyEvent OnResize;

  // The classic panel: outer bevel, border in the panel colour, inner bevel,
  // the filled interior and the caption centred on one line of text.
  void Paint() override;
  void WndProc(TMessage& Message) override;

protected:
  void Resize() override;

  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
  TBorderWidth FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FLocked = false;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
};

// A prepared published property of panels, by name, for the class
// descriptions of descendants (which publish them in their own order):
// Alignment, BevelInner, BevelOuter, BevelWidth, BorderWidth, BorderStyle,
// Ctl3D, Locked, ParentCtl3D, TabOrder, TabStop, OnEnter, OnExit, OnResize.
// Throws Exception for another name.
TPropInfo PanelProp(const std::string& Name);

// Draws Caption in the panel's way into Rect (the area inside the frames):
// vertically centred on the height of one line ("W"), aligned by Alignment.
void DrawPanelCaption(TCanvas* Canvas, const TRect& Rect, const std::string& Caption, TAlignment Alignment);
