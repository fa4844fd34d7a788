/*
 * Paints a panel whose bevels are shades of its own colour and registers TColorPanel during static
 * initialisation. Paint hands the client rectangle to DrawFrame, which draws the bevels and the
 * border from the outside in and shrinks it as it goes. What is left is filled, gets the caption
 * and stays in FInnerRect until the next paint.
 */
#include "controls/clrpanel/ClrPanel.h"

#include "controls/gradient/ColorMan.h"
#include "vcl/forms/Forms.h"

// The casts are tried in turn. A null owner, or one of another kind, matches neither and leaves
// the colour the base class gave. The second cast asks for TColorPanel, so an owner that is only a
// TCustomColorPanel does not hand its colour on.
TCustomColorPanel::TCustomColorPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  if (auto* Form = dynamic_cast<TCustomForm*>(AOwner))
    SetColor(Form->Color());
  else if (auto* Panel = dynamic_cast<TColorPanel*>(AOwner))
    SetColor(Panel->Color());
  SetCaption("");
}

TCustomColorPanel::~TCustomColorPanel() = default;

const TClassInfo& TCustomColorPanel::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TCustomColorPanel>("TCustomColorPanel", &TCustomPanel::StaticClassInfo()).Build();
  return Info;
}

std::pair<TColor, TColor> TCustomColorPanel::BevelColors(TBevelCut Bevel) const {
  // A negative amount turns brightening into darkening and back.
  const int Amount = Bevel == bvLowered ? -64 : 64;
  return {BrightenColor(Color(), Amount), DarkenColor(Color(), Amount)};
}

// Each Frame3D call moves Rect inward by its width, so the order of the steps is the order on
// screen. With both bevels on, FBevelWidth 1 and FBorderWidth 2, Rect ends 1 + 2 + 1 = 4 pixels
// further in on each side.
void TCustomColorPanel::DrawFrame(TRect& Rect) {
  TCanvas* C = Canvas();
  if (FBevelOuter != bvNone) {
    auto [Top, Bottom] = BevelColors(FBevelOuter);
    Frame3D(C, Rect, Top, Bottom, FBevelWidth);
  }
  const TColor Own = ColorToRGB(Color());
  Frame3D(C, Rect, Own, Own, FBorderWidth);
  if (FBevelInner != bvNone) {
    auto [Top, Bottom] = BevelColors(FBevelInner);
    Frame3D(C, Rect, Top, Bottom, FBevelWidth);
  }
}

void TCustomColorPanel::Paint() {
  TCanvas* C = Canvas();
  // DrawFrame shrinks this rectangle in place, so it has to start from the full client area at
  // each paint; otherwise the insets would add up.
  FInnerRect = ClientRect();
  DrawFrame(FInnerRect);
  C->Brush()->SetColor(Color());
  C->FillRect(FInnerRect);
  // With a clear brush the caption text does not paint a background box over the fill.
  C->Brush()->SetStyle(bsClear);
  C->SetFont(Font());
  DrawPanelCaption(C, FInnerRect, Caption(), FAlignment);
}

const TClassInfo& TColorPanel::StaticClassInfo() {
  // FIXME: DragCursor, DragMode, PopupMenu and the drag events are not
  // published: this layer has no drag and drop and no reference properties.
  static const TClassInfo Info = TClassInfoBuilder<TColorPanel>("TColorPanel", &TCustomColorPanel::StaticClassInfo())
                                     .Add(PropAlign())
                                     .Add(PanelProp("Alignment"))
                                     .Add(PanelProp("BevelInner"))
                                     .Add(PanelProp("BevelOuter"))
                                     .Add(PanelProp("BevelWidth"))
                                     .Add(PanelProp("BorderWidth"))
                                     .Add(PanelProp("BorderStyle"))
                                     .Add(PropEnabled())
                                     .Add(PropCaption())
                                     .Add(PropColor())
                                     .Add(PanelProp("Ctl3D"))
                                     .Add(PropFont())
                                     .Add(PanelProp("Locked"))
                                     .Add(PropParentColor())
                                     .Add(PanelProp("ParentCtl3D"))
                                     .Add(PropParentFont())
                                     .Add(PropParentShowHint())
                                     .Add(PanelProp("TabOrder"))
                                     .Add(PanelProp("TabStop"))
                                     .Add(PropShowHint())
                                     .Add(PropVisible())
                                     .Add(PropOnClick())
                                     .Add(PropOnDblClick())
                                     .Add(PanelProp("OnEnter"))
                                     .Add(PanelProp("OnExit"))
                                     .Add(PropOnMouseDown())
                                     .Add(PropOnMouseMove())
                                     .Add(PropOnMouseUp())
                                     .Add(PanelProp("OnResize"))
                                     .Build();
  return Info;
}

void RegisterColorPanel() { RegisterClass(TColorPanel::StaticClassInfo()); }

namespace {
// The comma expression runs the registration for its side effect and then yields true.
const bool ColorPanelRegistered = (RegisterColorPanel(), true);
}
