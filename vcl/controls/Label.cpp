/*
 * Draws a caption and, while AutoSize is on, fits the control's bounds to it. The setters store a
 * changed value and then measure again, repaint or do both, depending on what the value affects.
 * Measuring and painting take their flags from TextFlags, so the measured size matches the text
 * drawn. Changes of caption and font arrive as messages in WndProc and lead to the same two steps.
 */
#include "vcl/controls/Label.h"

#include <memory>

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = FControlStyle + csOpaque;
  SetBounds(0, 0, 65, 17);
}

const TClassInfo& TLabel::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TLabel>("TLabel", &TGraphicControl::StaticClassInfo())
          .Add(PropAlign())
          .Enum("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, AlignmentIdents(), taLeftJustify)
          .Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true)
          .Add(PropCaption())
          .Add(PropColor())
          .Add(PropEnabled())
          .Add(PropFont())
          .Add(PropParentColor())
          .Add(PropParentFont())
          .Add(PropParentShowHint())
          .Add(PropShowHint())
          .Add(PropHint())
          .Boolean("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true)
          .Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false)
          .Add(PropVisible())
          .Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false)
          .Add(PropOnClick())
          .Add(PropOnDblClick())
          .Add(PropOnMouseDown())
          .Add(PropOnMouseMove())
          .Add(PropOnMouseUp())
          .Build();
  return Info;
}

void TLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Alignment moves the text within the bounds but does not change its size, so nothing is
  // measured.
  Invalidate();
}

void TLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // csOpaque is kept the inverse of FTransparent, in step with Paint, which fills the background
  // only when the label is not transparent.
  FControlStyle = Value ? FControlStyle - csOpaque : FControlStyle + csOpaque;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

unsigned TLabel::TextFlags() const {
  unsigned Flags = DT_EXPANDTABS;
  if (FWordWrap) Flags |= DT_WORDBREAK;
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  if (FAlignment == taCenter) Flags |= DT_CENTER;
  if (FAlignment == taRightJustify) Flags |= DT_RIGHT;
  return Flags;
}

void TLabel::AdjustBounds() {
  // Nothing is measured during loading; Loaded calls this again when the properties are in place.
  if (!FAutoSize || Loading()) return;
  // Measured on a scratch canvas with the label's font; an empty caption
  // still takes one line.
  std::string Text = Caption();
  if (Text.empty() || (FShowAccelChar && Text == "&")) Text += ' ';
  TBitmap Scratch(1, 1);
  TCanvas* C = Scratch.Canvas();
  C->SetFont(Font());
  // With word wrap the current width is the limit to break at, and only the height is taken from
  // the result.
  TRect R = Rect(0, 0, FWordWrap ? Width() : 0, 0);
  DrawText(C, Text, R, TextFlags() | DT_CALCRECT);
  int X = Left();
  // Keeps the right edge in place: at Left 10 and width 65, text 40 wide moves Left to 35, and the
  // edge stays at 75.
  if (FAlignment == taRightJustify && !FWordWrap) X += Width() - R.Right;
  SetBounds(X, Top(), FWordWrap ? Width() : R.Right, R.Bottom);
}

void TLabel::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = Rect(0, 0, Width(), Height());
  if (!FTransparent) {
    C->Brush()->SetColor(ColorToRGB(Color()));
    C->FillRect(Client);
  }
  // With a clear brush the letters are drawn without filling the area behind them, which the
  // second pass of disabled text needs to leave the first one visible.
  C->Brush()->SetStyle(bsClear);
  C->SetFont(Font());
  TRect R = Client;
  if (Enabled()) {
    DrawText(C, Caption(), R, TextFlags());
  } else {
    // The classic engraved look of disabled text.
    OffsetRect(R, 1, 1);
    C->Font()->SetColor(ColorToRGB(clBtnHighlight));
    DrawText(C, Caption(), R, TextFlags());
    R = Client;
    C->Font()->SetColor(ColorToRGB(clBtnShadow));
    DrawText(C, Caption(), R, TextFlags());
  }
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TLabel::WndProc(TMessage& Message) {
  TGraphicControl::WndProc(Message);
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      break;
    default:
      break;
  }
}
