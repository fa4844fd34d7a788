/*
 * Paints panels as nested frames around a filled face with a caption, and supplies property
 * descriptions for descendants to publish. The setters store a value and repaint only when it is
 * acceptable and differs from the present one. Paint works inwards, each frame shrinking the
 * rectangle that the next step uses, and hands what is left to DrawPanelCaption. PanelProp looks
 * names up in a list built once from a temporary class description.
 */
#include "vcl/controls/ExtCtrls.h"

#include <utility>

const TIdentMap& BevelCutIdents() {
  static const TIdentMap Map{
      {bvNone, "bvNone"}, {bvLowered, "bvLowered"}, {bvRaised, "bvRaised"}, {bvSpace, "bvSpace"}};
  return Map;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle =
      TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
  SetBounds(Left(), Top(), 185, 41);
  FColor = clBtnFace;
  FParentColor = false;
}

TCustomPanel::~TCustomPanel() = default;

const TClassInfo& TCustomPanel::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TCustomPanel>("TCustomPanel", &TWinControl::StaticClassInfo()).Build();
  return Info;
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  // A width below 1 leaves the old one in place; a bevel is switched off with bvNone instead.
  if (Value < 1 || Value == FBevelWidth) return;
  FBevelWidth = Value;
  Invalidate();
}

void TCustomPanel::SetBorderWidth(TBorderWidth Value) {
  if (Value < 0 || Value == FBorderWidth) return;
  FBorderWidth = Value;
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  Invalidate();
}

void TCustomPanel::Resize() {
  // The inherited work runs first, so the handler is called after it.
  TCustomControl::Resize();
  OnResize(this);
}

void TCustomPanel::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // Caption, colour and font all show in Paint, so a change to one of them needs a repaint once
  // the inherited handling is done.
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
}

namespace {
// The system's bevel colours: a lowered bevel is shadowed at top and left.
std::pair<TColor, TColor> SystemBevelColors(TBevelCut Bevel) {
  // Every other style takes the raised colours, bvSpace included; Paint does not ask for bvNone.
  if (Bevel == bvLowered) return {clBtnShadow, clBtnHighlight};
  return {clBtnHighlight, clBtnShadow};
}
}  // namespace

void TCustomPanel::Paint() {
  // FIXME: BorderStyle bsSingle is stored but draws no window border here.
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  if (FBevelOuter != bvNone) {
    auto [Top, Bottom] = SystemBevelColors(FBevelOuter);
    // Frame3D moves R inwards by the width it draws. With bevel width 2, border width 3 and both
    // bevels on, a 185 by 41 panel loses 2 + 3 + 2 = 7 pixels on each side, leaving 7, 7, 178, 34
    // for face and caption.
    Frame3D(C, R, ColorToRGB(Top), ColorToRGB(Bottom), FBevelWidth);
  }
  // Using the face colour on both sides makes the border a plain gap between the bevels.
  Frame3D(C, R, ColorToRGB(Color()), ColorToRGB(Color()), FBorderWidth);
  if (FBevelInner != bvNone) {
    auto [Top, Bottom] = SystemBevelColors(FBevelInner);
    Frame3D(C, R, ColorToRGB(Top), ColorToRGB(Bottom), FBevelWidth);
  }
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  // A clear brush lets the caption be drawn without filling behind it.
  C->Brush()->SetStyle(bsClear);
  C->SetFont(Font());
  DrawPanelCaption(C, R, Caption(), FAlignment);
}

void DrawPanelCaption(TCanvas* Canvas, const TRect& Rect, const std::string& Caption, TAlignment Alignment) {
  const int H = Canvas->TextHeight("W");
  TRect R = Rect;
  // The rectangle is cut to one line of text around the middle: top 1, bottom 40 and H 13 give (41
  // - 13) / 2 = 14, so the line runs from 14 to 27. If H exceeds the height, the line reaches
  // beyond Rect at top and bottom.
  R.Top = (R.Top + R.Bottom - H) / 2;
  R.Bottom = R.Top + H;
  unsigned Flags = DT_EXPANDTABS | DT_VCENTER;
  switch (Alignment) {
    case taLeftJustify:
      Flags |= DT_LEFT;
      break;
    case taRightJustify:
      Flags |= DT_RIGHT;
      break;
    case taCenter:
      Flags |= DT_CENTER;
      break;
  }
  DrawText(Canvas, Caption, R, Flags);
}

namespace {
using B = TClassInfoBuilder<TCustomPanel>;

const TIdentMap& PanelAlignmentIdents() { return AlignmentIdents(); }

// The builder serves only to make the property entries, hence the empty name and null parent; the
// rest of the description is discarded. The Stored condition belongs to Ctl3D, which is stored
// only while it does not follow the parent.
std::vector<TPropInfo> MakePanelProps() {
  TClassInfo Info =
      B("", nullptr)
          .Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment, PanelAlignmentIdents(), taCenter)
          .Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, BevelCutIdents(), bvNone)
          .Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, BevelCutIdents(), bvRaised)
          .Integer("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1)
          .Integer("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0)
          .Enum("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, BorderStyleIdents(), bsNone)
          .Boolean("Ctl3D", &TCustomPanel::Ctl3D, &TCustomPanel::SetCtl3D)
          .Stored([](const TCustomPanel& P) { return !P.ParentCtl3D(); })
          .Boolean("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked, false)
          .Boolean("ParentCtl3D", &TCustomPanel::ParentCtl3D, &TCustomPanel::SetParentCtl3D, true)
          .Integer("TabOrder", &TCustomPanel::TabOrder, &TCustomPanel::SetTabOrder, -1)
          .Boolean("TabStop", &TCustomPanel::TabStop, &TCustomPanel::SetTabStop, false)
          .Event("OnEnter", [](TCustomPanel& P) -> TNotifyEvent& { return P.OnEnter; })
          .Event("OnExit", [](TCustomPanel& P) -> TNotifyEvent& { return P.OnExit; })
          .Event("OnResize", [](TCustomPanel& P) -> TNotifyEvent& { return P.OnResize; })
          .Build();
  return std::move(Info.OwnProperties);
}
}  // namespace

TPropInfo PanelProp(const std::string& Name) {
  // Built on the first call and kept, so later calls only search. SameText ignores case, and the
  // match is returned as a copy that the caller may adjust without touching the list.
  static const std::vector<TPropInfo> Props = MakePanelProps();
  for (const TPropInfo& P : Props)
    if (SameText(P.Name, Name)) return P;
  throw Exception("Panels have no property " + Name);
}
