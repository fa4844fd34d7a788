/*
 * Lays out, paints and scrolls a single line of text and maps pointer and key input to caret moves
 * in the buffer. The text is held twice, as the control's Text and in FBuffer, and both must
 * agree: SetText passes it from control to buffer, Edited from buffer to control. Measuring and
 * painting use Text, but caret and selection come from FBuffer. After a caret move the handlers
 * call MakeCaretVisible, which adjusts FScrollX, and then repaint.
 */
#include "vcl/controls/Edit.h"

#include <algorithm>

#include "vcl/graphics/TextLayout.h"
#include "vcl/text/Utf8Text.h"

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) { SetBounds(0, 0, 121, 21); }

const TClassInfo& TEdit::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TEdit>("TEdit", &TWinControl::StaticClassInfo())
          .Add(PropAlign())
          .Enum("BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle, BorderStyleIdents(), bsSingle)
          .Add(PropColor())
          .Add(PropEnabled())
          .Add(PropFont())
          .Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0)
          .Add(PropParentColor())
          .Add(PropParentFont())
          .Add(PropParentShowHint())
          .Add(PropShowHint())
          .Add(PropHint())
          .Boolean("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false)
          .Integer("TabOrder", &TEdit::TabOrder, &TEdit::SetTabOrder)
          .Boolean("TabStop", &TEdit::TabStop, &TEdit::SetTabStop, true)
          .String("Text", &TEdit::Text, &TEdit::SetText, "")
          .Add(PropVisible())
          .Event("OnChange", &TEdit::OnChange)
          .Add(PropOnClick())
          .Add(PropOnDblClick())
          .Add(PropOnMouseDown())
          .Add(PropOnMouseMove())
          .Add(PropOnMouseUp())
          .Build();
  return Info;
}

void TEdit::SetText(const std::string& Value) {
  // Compared before the assignment below, after which the old text is gone.
  const bool Changed = Value != Text();
  TCustomEdit::SetText(Value);
  FBuffer.SetText(SharedText());
  // The buffer has put the caret at 0, so the view returns to the start too.
  FScrollX = 0;
  Invalidate();
  if (Changed) OnChange(this);
}

void TEdit::SelectionChanged() {
  MakeCaretVisible();
  Invalidate();
}

void TEdit::SetSelText(const std::string& Value) {
  // One line only: whatever follows the first line break is dropped.
  std::string S = Value.substr(0, Value.find_first_of("\r\n"));
  if (FMaxLength > 0) {
    // Room is what remains once the selection is replaced: limit 10, text 8 bytes, 3 selected
    // gives 10 - 5 = 5. The min keeps the unsigned subtraction from wrapping when the text is
    // already longer than the limit.
    const std::size_t Room =
        static_cast<std::size_t>(FMaxLength) -
        std::min<std::size_t>(static_cast<std::size_t>(FMaxLength), Text().size() - FBuffer.SelLength());
    std::size_t Cut = 0;
    while (Cut < S.size()) {
      // Cut advances by whole characters so the limit never splits one. With Room 2, a one-byte
      // letter followed by a two-byte one stops at Cut 1, because the next end, 3, is too far.
      const std::size_t Next = utf8text::NextChar(S, Cut);
      if (Next > Room) break;
      Cut = Next;
    }
    S.resize(Cut);
  }
  FBuffer.Insert(S);
  Edited();
}

void TEdit::Edited() {
  // The control's text must be replaced first, because MakeCaretVisible measures Text with the
  // buffer's new caret. OnChange comes last so that its handler finds text and scroll position
  // settled.
  AssignText(FBuffer.Shared());
  MakeCaretVisible();
  Invalidate();
  OnChange(this);
}

// The area for text: 2 pixels inside a border, then 1 more at left and top. A bordered 121 by 21
// edit gives 3, 3, 119, 19. The min calls keep a tiny control from getting an inverted rectangle.
TRect TEdit::TextRect() const {
  TRect R = Rect(0, 0, Width(), Height());
  if (BorderStyle() != bsNone) InflateRect(R, -2, -2);
  R.Left = std::min(R.Left + 1, R.Right);
  R.Top = std::min(R.Top + 1, R.Bottom);
  return R;
}

// Measured from the start of the text, without scrolling or the left margin; PosAt takes a control
// coordinate and allows for both.
int TEdit::XOf(std::size_t Pos) { return TTextLine(*Font(), Text()).CaretX(Pos); }

std::size_t TEdit::PosAt(int X) { return TTextLine(*Font(), Text()).PosAt(X - TextRect().Left + FScrollX); }

void TEdit::MakeCaretVisible() {
  const int Width = TextRect().Width();
  const int X = XOf(FBuffer.Caret());
  // A caret outside the view is brought back a quarter of the width inside, so the next few moves
  // need no scrolling. With width 116, a caret at 200 and no scroll, FScrollX becomes 200 - 116 +
  // 29 = 113 and the caret shows at 87.
  if (X < FScrollX)
    FScrollX = std::max(0, X - Width / 4);
  else if (X >= FScrollX + Width)
    FScrollX = X - Width + Width / 4;
  if (Width <= 0) FScrollX = 0;
}

void TEdit::PaintWindow(TCanvas* Canvas) {
  const TRect Client = Rect(0, 0, Width(), Height());
  TRect Inner = Client;
  // BF_ADJUST shrinks Inner to the area within the edge, so the fill below leaves the border
  // standing.
  if (BorderStyle() != bsNone) DrawEdge(Canvas, Inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Canvas->Brush()->SetColor(ColorToRGB(Enabled() ? Color() : clBtnFace));
  Canvas->FillRect(Inner);
  const TRect TR = TextRect();
  Canvas->SetFont(Font());
  const TColor TextColor = ColorToRGB(Enabled() ? Font()->Color() : clGrayText);
  const int H = Canvas->TextHeight("Wg");
  const TRect Line = IntersectRect(Rect(TR.Left, TR.Top, TR.Right, TR.Top + H), Inner);
  // Where the text's first pixel falls, left of the visible area once scrolled; Line clips what
  // sticks out.
  const int X0 = TR.Left - FScrollX;
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(TextColor);
  Canvas->TextRect(Line, X0, TR.Top, Text());
  // Selection and caret show only with the focus, which is why DoEnter and DoExit repaint.
  if (!Focused()) return;
  const TTextLine Laid(*Font(), Text());
  if (FBuffer.SelLength() > 0) {
    // The selection shows where its characters are drawn: in text of mixed
    // directions that may be several pieces. Text drawn by its characters'
    // own glyphs is drawn again from the selection's start, shaped text
    // again whole, cut to each piece, so that no glyph changes its form.
    const std::size_t A = FBuffer.SelStart(), B = A + FBuffer.SelLength();
    for (const auto& [Left, Right] : Laid.Spans(A, B)) {
      const TRect Sel = IntersectRect(Rect(X0 + Left, TR.Top, X0 + Right, TR.Top + H), Line);
      if (Sel.IsEmpty()) continue;
      Canvas->Brush()->SetColor(ColorToRGB(clHighlight));
      Canvas->FillRect(Sel);
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->Font()->SetColor(ColorToRGB(clHighlightText));
      if (Laid.Plain())
        Canvas->TextRect(Sel, X0 + Left, TR.Top, Text().substr(A, B - A));
      else
        Canvas->TextRect(Sel, X0, TR.Top, Text());
    }
  }
  const int XC = X0 + Laid.CaretX(FBuffer.Caret());
  Canvas->Brush()->SetColor(TextColor);
  Canvas->FillRect(IntersectRect(Rect(XC, TR.Top, XC + 1, TR.Top + H), Inner));
}

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Focused() && CanFocus()) SetFocus();
  if (Button == mbLeft) {
    if (Shift.Contains(ssDouble)) {
      // A double click selects the word under the pointer.
      const std::string& T = Text();
      // Both ends spread from the click to the nearest spaces: in "one two three" a click at 5
      // gives A = 4 and B = 7, selecting "two". Stepping by bytes works because a space byte never
      // occurs inside a multi-byte UTF-8 character.
      std::size_t A = PosAt(X), B = A;
      while (A > 0 && T[A - 1] != ' ') --A;
      while (B < T.size() && T[B] != ' ') ++B;
      FBuffer.Select(A, B - A);
    } else {
      FBuffer.MoveTo(PosAt(X), Shift.Contains(ssShift));
      FSelecting = true;
    }
    MakeCaretVisible();
    Invalidate();
  }
  TCustomEdit::MouseDown(Button, Shift, X, Y);
}

void TEdit::MouseMove(TShiftState Shift, int X, int Y) {
  // The button state is tested as well, so a flag left set by a release that never arrived does
  // not go on selecting.
  if (FSelecting && Shift.Contains(ssLeft)) {
    FBuffer.MoveTo(PosAt(X), true);
    MakeCaretVisible();
    Invalidate();
  }
  TCustomEdit::MouseMove(Shift, X, Y);
}

void TEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) FSelecting = false;
  TCustomEdit::MouseUp(Button, Shift, X, Y);
}

void TEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // A Key of 0 means the inherited handling has already consumed it.
  if (Key == 0) return;
  const bool Ext = Shift.Contains(ssShift);
  if (!EditKey(Key, Shift)) {
    switch (Key) {
      case VK_LEFT:
        FBuffer.Left(Ext);
        break;
      case VK_RIGHT:
        FBuffer.Right(Ext);
        break;
      case VK_HOME:
        FBuffer.MoveTo(0, Ext);
        break;
      case VK_END:
        FBuffer.MoveTo(Text().size(), Ext);
        break;
      default:
        // Key keeps its value here, so the caller can see it was not used.
        return;
    }
  }
  MakeCaretVisible();
  Invalidate();
  Key = 0;
}

void TEdit::WndProc(TMessage& Message) {
  // The offset was in pixels of the old font and means nothing in the new one.
  if (Message.Msg == CM_FONTCHANGED) FScrollX = 0;
  TCustomEdit::WndProc(Message);
}
