/*
 * A multi-line text control that wraps, paints and edits one text. Text set as a string, through
 * the line list or by editing ends up in SetText(TSharedText), which hands it to FBuffer, the
 * holder of caret and selection, and makes the line list and the rows stale. The list is filled
 * again when it is next used, and Layout rebuilds FRows before they are read. RowOf and XOf turn a
 * byte position into a place on screen, PosAt does the reverse for the mouse and the arrow keys.
 * FSyncing stops text and list from updating each other in a circle.
 */
#include "vcl/controls/Memo.h"

#include <algorithm>

#include "vcl/text/Utf8Text.h"

const TIdentMap& ScrollStyleIdents() {
  static const TIdentMap Map{
      {ssNone, "ssNone"}, {ssHorizontal, "ssHorizontal"}, {ssVertical, "ssVertical"}, {ssBoth, "ssBoth"}};
  return Map;
}

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  FLines.OnChange = TNotifyEvent(this, &TMemo::LinesChanged);
  SetBounds(0, 0, 185, 89);
}

// Detached first, so that the list, destroyed after this body, cannot call into a memo that is
// going away.
TMemo::~TMemo() { FLines.OnChange = nullptr; }

const TClassInfo& TMemo::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TMemo>("TMemo", &TWinControl::StaticClassInfo())
          .Add(PropAlign())
          .Enum("BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle, BorderStyleIdents(), bsSingle)
          .Add(PropColor())
          .Add(PropEnabled())
          .Add(PropFont())
          .Object("Lines", [](TMemo& M) -> TPersistent* { return M.Lines(); })
          .Add(PropParentColor())
          .Add(PropParentFont())
          .Add(PropParentShowHint())
          .Add(PropShowHint())
          .Add(PropHint())
          .Boolean("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false)
          .Enum("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ScrollStyleIdents(), ssNone)
          .Integer("TabOrder", &TMemo::TabOrder, &TMemo::SetTabOrder)
          .Boolean("TabStop", &TMemo::TabStop, &TMemo::SetTabStop, true)
          .Add(PropVisible())
          .Boolean("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true)
          .Add(PropOnClick())
          .Add(PropOnDblClick())
          .Add(PropOnMouseDown())
          .Add(PropOnMouseMove())
          .Add(PropOnMouseUp())
          .Build();
  return Info;
}

// ---- Text and lines ----

void TMemo::SetText(const std::string& Value) {
  if (Value == Text()) {
    // The same text again: set as before, without a new copy.
    SetText(SharedText());
    return;
  }
  SetText(MakeSharedText(Value));
}

void TMemo::SetText(TSharedText Value) {
  // The new text has to be stored first, because the next line reads it back to give the buffer
  // the same shared string.
  AssignText(std::move(Value));
  FBuffer.SetText(SharedText());
  // Lines that were changed as a list hold the text already.
  if (!FSyncing) FLines.Outdate();
  FLayoutValid = false;
  FTopRow = 0;
  Invalidate();
}

// Fills the list from the text. FSyncing makes LinesChanged ignore the list's own notifications
// meanwhile, which would otherwise write the text back. It must be cleared on failure too, or
// later changes to the list would be lost.
void TMemo::LinesFromText() {
  FSyncing = true;
  try {
    FLines.TStringList::SetText(Text());
  } catch (...) {
    FSyncing = false;
    throw;
  }
  FSyncing = false;
}

void TMemoLines::Update() const {
  if (!FOutdated) return;
  FOutdated = false;  // the list calls back while it is filled
  try {
    FMemo.LinesFromText();
  } catch (...) {
    // Still outdated after a failure, so the next use tries again.
    FOutdated = true;
    throw;
  }
}

int TMemoLines::Count() const {
  Update();
  return TStringList::Count();
}

std::string TMemoLines::Get(int Index) const {
  Update();
  return TStringList::Get(Index);
}

// The update has to come before the change: otherwise lines of an older text would be edited, and
// LinesChanged would write them over the newer one.
void TMemoLines::Put(int Index, const std::string& S) {
  Update();
  TStringList::Put(Index, S);
}

void TMemoLines::Insert(int Index, const std::string& S) {
  Update();
  TStringList::Insert(Index, S);
}

void TMemoLines::Delete(int Index) {
  Update();
  TStringList::Delete(Index);
}

// Filled first even though every line goes, so that the list is no longer marked outdated when it
// is emptied.
void TMemoLines::Clear() {
  Update();
  TStringList::Clear();
}

void TMemo::LinesChanged(TObject*) {
  if (FSyncing) return;
  // The lines were changed as a list: the text becomes every line followed
  // by CR LF.
  FSyncing = true;
  try {
    SetText(FLines.Text());
  } catch (...) {
    FSyncing = false;
    throw;
  }
  FSyncing = false;
}

void TMemo::Edited() {
  const std::size_t Caret = FBuffer.Caret(), Anchor = FBuffer.Anchor();
  const int Top = FTopRow;
  // SetText gives the buffer its text anew and scrolls to the top, which is why the caret, the
  // anchor and the top row were saved above and are put back below.
  SetText(FBuffer.Shared());
  FTopRow = Top;  // editing keeps the view where it was
  // The order rebuilds the selection with its direction: an anchor at 8 and a caret at 3 are set
  // by moving to 8, then extending back to 3.
  FBuffer.MoveTo(Anchor, false);
  FBuffer.MoveTo(Caret, true);
  MakeCaretVisible();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  FLayoutValid = false;
  Invalidate();
}

void TMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  FLayoutValid = false;
  Invalidate();
}

void TMemo::BorderStyleChanged() {
  FLayoutValid = false;
  Invalidate();
}

// ---- Layout ----

TRect TMemo::InnerRect() const {
  TRect R = Rect(0, 0, Width(), Height());
  if (BorderStyle() != bsNone) InflateRect(R, -2, -2);
  return R;
}

// With a border and no bar, a memo 185 wide has its text from x = 4 to 183, so 179 pixels. The max
// and min keep the width from going negative in a very narrow memo.
TRect TMemo::TextRect() const {
  TRect R = InnerRect();
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) R.Right = std::max(R.Left, R.Right - TVScrollBar::BarWidth);
  R.Left = std::min(R.Left + 2, R.Right);  // a small margin, as the classic memo has
  return R;
}

int TMemo::LineHeight() {
  Layout();
  return FLineHeight;
}

void TMemo::Layout() {
  const TRect R = TextRect();
  // Comparing the width catches a resize or a change of border or bar, even when nothing has
  // marked the layout invalid.
  if (FLayoutValid && FLayoutWidth == R.Width()) return;
  TCanvas* C = FMeasure.Canvas();
  C->SetFont(Font());
  // At least 1, as row numbers are found by dividing by it.
  FLineHeight = std::max(1, C->TextHeight("Wg"));
  FLayoutWidth = R.Width();
  FRows.clear();
  const std::string& T = Text();
  std::size_t Start = 0;
  while (true) {
    std::size_t End = Start;
    while (End < T.size() && T[End] != '\r' && T[End] != '\n') ++End;
    // Wrap the line [Start, End) at spaces to the text width; a word longer
    // than the width is broken between characters.
    std::size_t Pos = Start;
    // The body runs once even for an empty line, which still needs a row. So FRows is never empty
    // after Layout, even for an empty text.
    do {
      std::size_t Break = End;
      if (FWordWrap && FLayoutWidth > 0 && C->TextWidth(T.substr(Pos, End - Pos)) > FLayoutWidth) {
        // The character ends that could fit (a glyph is at least a pixel
        // wide), then a binary search for the last one that does.
        std::vector<std::size_t> Ends;
        for (std::size_t Next = utf8text::NextChar(T, Pos);
             Next <= End && Ends.size() <= static_cast<std::size_t>(FLayoutWidth); Next = utf8text::NextChar(T, Next)) {
          Ends.push_back(Next);
          if (Next == End) break;
        }
        std::size_t Lo = 0, Hi = Ends.size();  // Ends[0, Lo) fit, Ends[Hi, ...) do not
        while (Lo < Hi) {
          const std::size_t Mid = (Lo + Hi) / 2;
          if (C->TextWidth(T.substr(Pos, Ends[Mid] - Pos)) <= FLayoutWidth)
            Lo = Mid + 1;
          else
            Hi = Mid;
        }
        const std::size_t Fit = Lo > 0 ? Ends[Lo - 1] : Pos;
        std::size_t LastSpace = std::string::npos;
        // Looks back from the last character that fits to just after a space. If 13 characters of
        // "hello world foo" fit, Fit is 13 and LastSpace 12, so the next row begins with "foo".
        for (std::size_t I = Fit; I > Pos; --I)
          if (T[I - 1] == ' ') {
            LastSpace = I;
            break;
          }
        // Without a space the row ends at Fit. If not even one character fits, it takes one all
        // the same, so that Pos moves on and the loop ends.
        if (LastSpace != std::string::npos)
          Break = LastSpace;
        else
          Break = Fit > Pos ? Fit : utf8text::NextChar(T, Pos);
        // Spaces at a wrap stay at the end of the row.
        while (Break < End && T[Break] == ' ') ++Break;
      }
      // Rows are half-open byte ranges in rising order, and line breaks belong to none: "ab", CR
      // LF, "cd" gives [0, 2) and [4, 6). Within a wrapped line each row starts where the one
      // before ends.
      FRows.push_back({Pos, Break});
      Pos = Break;
    } while (Pos < End);
    if (End >= T.size()) break;
    Start = End + ((T[End] == '\r' && End + 1 < T.size() && T[End + 1] == '\n') ? 2 : 1);
    if (Start >= T.size()) {
      FRows.push_back({Start, Start});  // the empty line after a final line break
      break;
    }
  }
  // Set before the top row is clamped, because VisibleRows would otherwise call LineHeight and so
  // enter Layout again.
  FLayoutValid = true;
  FTopRow = std::clamp(FTopRow, 0, std::max(0, static_cast<int>(FRows.size()) - VisibleRows()));
}

int TMemo::RowCount() {
  Layout();
  return static_cast<int>(FRows.size());
}

int TMemo::VisibleRows() {
  const int LH = FLayoutValid ? FLineHeight : LineHeight();
  // Only whole rows count: a height of 85 with rows of 16 gives 5. The minimum of 1 keeps paging
  // and scrolling moving in a very low memo.
  return std::max(1, TextRect().Height() / LH);
}

void TMemo::SetTopRow(int Value) {
  Value = std::clamp(Value, 0, std::max(0, RowCount() - VisibleRows()));
  if (Value == FTopRow) return;
  FTopRow = Value;
  Invalidate();
}

// The last row that starts at or before Pos. With rows [0, 12) and [12, 15), position 12 belongs
// to row 1; a position inside a line break belongs to the row before it.
int TMemo::RowOf(std::size_t Pos) {
  Layout();
  const auto It =
      std::upper_bound(FRows.begin(), FRows.end(), Pos, [](std::size_t P, const TRow& R) { return P < R.Start; });
  return std::max(0, static_cast<int>(It - FRows.begin()) - 1);
}

int TMemo::XOf(std::size_t Pos, int Row) {
  // Does not call Layout itself, so the rows must be up to date and Row must exist.
  const TRow& R = FRows[static_cast<std::size_t>(Row)];
  Pos = std::clamp(Pos, R.Start, R.End);
  TCanvas* C = FMeasure.Canvas();
  C->SetFont(Font());
  return C->TextWidth(Text().substr(R.Start, Pos - R.Start));
}

std::size_t TMemo::PosAt(TPoint P) {
  Layout();
  const TRect TR = TextRect();
  const int Row = std::clamp(FTopRow + (P.Y - TR.Top) / FLineHeight - (P.Y < TR.Top ? 1 : 0), 0,
                             static_cast<int>(FRows.size()) - 1);
  const TRow& R = FRows[static_cast<std::size_t>(Row)];
  const int X = P.X - TR.Left;
  TCanvas* C = FMeasure.Canvas();
  C->SetFont(Font());
  const std::string& T = Text();
  std::size_t Best = R.Start;
  int Prev = 0;
  for (std::size_t Next = utf8text::NextChar(T, R.Start); Next <= R.End && R.Start < R.End;
       Next = utf8text::NextChar(T, Next)) {
    const int W = C->TextWidth(T.substr(R.Start, Next - R.Start));
    // For a character reaching from 10 to 18 pixels the middle is 14: X = 13 gives the position
    // before it, X = 14 the one after.
    if (X < (Prev + W) / 2) break;  // nearer to the boundary before this character
    Best = Next;
    Prev = W;
    if (Next >= R.End) break;
  }
  return Best;
}

// Scrolls no further than needed: with 5 rows visible from row 0, a caret on row 12 makes row 8
// the top.
void TMemo::MakeCaretVisible() {
  const int Row = RowOf(FBuffer.Caret());
  if (Row < FTopRow)
    SetTopRow(Row);
  else if (Row >= FTopRow + VisibleRows())
    SetTopRow(Row - VisibleRows() + 1);
}

void TMemo::MoveCaretTo(std::size_t Pos, bool Extend) {
  FBuffer.MoveTo(Pos, Extend);
  MakeCaretVisible();
  Invalidate();
}

// ---- Painting ----

void TMemo::PaintWindow(TCanvas* Canvas) {
  Layout();
  if (BorderStyle() != bsNone) {
    TRect Edge = Rect(0, 0, Width(), Height());
    DrawEdge(Canvas, Edge, EDGE_SUNKEN, BF_RECT);
  }
  const TRect Inner = InnerRect();
  const TRect TR = TextRect();
  Canvas->Brush()->SetColor(ColorToRGB(Color()));
  TRect Back = Inner;
  // The bar paints its own strip.
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Back.Right = TR.Right;
  Canvas->FillRect(Back);
  Canvas->SetFont(Font());
  const TColor TextColor = ColorToRGB(Enabled() ? Font()->Color() : clGrayText);
  const std::string& T = Text();
  const bool ShowSel = Focused() && FBuffer.SelLength() > 0;
  const std::size_t S0 = FBuffer.SelStart(), S1 = S0 + FBuffer.SelLength();
  for (int Row = FTopRow, Y = TR.Top; Row < static_cast<int>(FRows.size()) && Y < TR.Bottom; ++Row, Y += FLineHeight) {
    const TRow& R = FRows[static_cast<std::size_t>(Row)];
    const TRect Line = Rect(TR.Left, Y, TR.Right, std::min(Y + FLineHeight, TR.Bottom));
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(TextColor);
    Canvas->TextRect(Line, TR.Left, Y, T.substr(R.Start, R.End - R.Start));
    // Both ranges are half-open, so a selection that only touches the row's edge is not drawn. The
    // selected part is painted a second time, over the plain text.
    if (ShowSel && S0 < R.End && S1 > R.Start) {
      const std::size_t A = std::max(S0, R.Start), B = std::min(S1, R.End);
      const int X0 = TR.Left + XOf(A, Row), X1 = TR.Left + XOf(B, Row);
      const TRect Sel = IntersectRect(Rect(X0, Y, X1, Y + FLineHeight), Line);
      if (!Sel.IsEmpty()) {
        Canvas->Brush()->SetColor(ColorToRGB(clHighlight));
        Canvas->FillRect(Sel);
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Font()->SetColor(ColorToRGB(clHighlightText));
        Canvas->TextRect(Sel, X0, Y, T.substr(A, B - A));
      }
    }
  }
  if (Focused()) {
    const int Row = RowOf(FBuffer.Caret());
    if (Row >= FTopRow && Row < FTopRow + VisibleRows()) {
      const int X = TR.Left + XOf(FBuffer.Caret(), Row);
      const int Y = TR.Top + (Row - FTopRow) * FLineHeight;
      Canvas->Brush()->SetColor(TextColor);
      Canvas->FillRect(IntersectRect(Rect(X, Y, X + 1, Y + FLineHeight), TR));
    }
  }
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    // The bar gets its place and range anew at each paint, and MouseDown tests the pointer against
    // the bounds set here. Max is the greatest top row, not the number of rows.
    FScrollBar.Bounds = Rect(TR.Right, Inner.Top, Inner.Right, Inner.Bottom);
    FScrollBar.Page = VisibleRows();
    FScrollBar.Max = std::max(0, static_cast<int>(FRows.size()) - VisibleRows());
    FScrollBar.Position = FTopRow;
    FScrollBar.Enabled = Enabled() && FScrollBar.Max > 0;
    FScrollBar.Paint(Canvas);
  }
}

// ---- Input ----

void TMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Focused() && CanFocus()) SetFocus();
  const TPoint P = Point(X, Y);
  if (Button == mbLeft) {
    if ((FScrollBars == ssVertical || FScrollBars == ssBoth) && FScrollBar.Bounds.Contains(P)) {
      const TVScrollBar::THit Hit = FScrollBar.HitTest(P);
      switch (Hit) {
        case TVScrollBar::shLineUp:
          SetTopRow(FTopRow - 1);
          break;
        case TVScrollBar::shLineDown:
          SetTopRow(FTopRow + 1);
          break;
        case TVScrollBar::shPageUp:
          SetTopRow(FTopRow - VisibleRows());
          break;
        case TVScrollBar::shPageDown:
          SetTopRow(FTopRow + VisibleRows());
          break;
        case TVScrollBar::shThumb:
          // The distance from the top of the thumb to the pointer, which MouseMove subtracts so
          // that the thumb does not jump when a drag begins.
          FScrollBar.DragOffset = Y - FScrollBar.ThumbRect().Top;
          break;
        case TVScrollBar::shNone:
          break;
      }
      FScrollBar.Pressed = Hit;
      Invalidate();
    } else if (Shift.Contains(ssDouble)) {
      // A double click selects the word under the pointer.
      const std::string& T = Text();
      // Both ends start at the pointer and run outwards to a blank or a line break: inside "two"
      // of "one two" they stop at 4 and 7.
      std::size_t A = PosAt(P), B = A;
      auto Word = [&T](std::size_t I) { return T[I] != ' ' && T[I] != '\r' && T[I] != '\n' && T[I] != '\t'; };
      while (A > 0 && Word(A - 1)) --A;
      while (B < T.size() && Word(B)) ++B;
      FBuffer.Select(A, B - A);
      Invalidate();
    } else {
      MoveCaretTo(PosAt(P), Shift.Contains(ssShift));
      FSelecting = true;
    }
  }
  TCustomEdit::MouseDown(Button, Shift, X, Y);
}

void TMemo::MouseMove(TShiftState Shift, int X, int Y) {
  if (FScrollBar.Pressed == TVScrollBar::shThumb && Shift.Contains(ssLeft))
    SetTopRow(FScrollBar.PositionAt(Y - FScrollBar.DragOffset));
  else if (FSelecting && Shift.Contains(ssLeft))
    MoveCaretTo(PosAt(Point(X, Y)), true);
  TCustomEdit::MouseMove(Shift, X, Y);
}

void TMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    FSelecting = false;
    if (FScrollBar.Release()) Invalidate();
  }
  TCustomEdit::MouseUp(Button, Shift, X, Y);
}

void TMemo::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (EditKey(Key, Shift)) {
    Key = 0;
    return;
  }
  const bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
  Layout();
  const int Row = RowOf(FBuffer.Caret());
  // Goes through pixels, so the caret keeps its place across the rows and not its character count.
  // X comes from the caret's present place at each key; no earlier column is remembered.
  auto ToRow = [&](int Target) {
    Target = std::clamp(Target, 0, static_cast<int>(FRows.size()) - 1);
    const TRect TR = TextRect();
    const int X = TR.Left + XOf(FBuffer.Caret(), Row);
    const int Y = TR.Top + (Target - FTopRow) * FLineHeight;
    MoveCaretTo(PosAt(Point(X, Y)), Ext);
  };
  switch (Key) {
    case VK_LEFT:
      FBuffer.Left(Ext);
      MakeCaretVisible();
      Invalidate();
      break;
    case VK_RIGHT:
      FBuffer.Right(Ext);
      MakeCaretVisible();
      Invalidate();
      break;
    case VK_UP:
      ToRow(Row - 1);
      break;
    case VK_DOWN:
      ToRow(Row + 1);
      break;
    case VK_PRIOR:
      ToRow(Row - VisibleRows());
      break;
    case VK_NEXT:
      ToRow(Row + VisibleRows());
      break;
    case VK_HOME:
      MoveCaretTo(Ctrl ? 0 : FRows[static_cast<std::size_t>(Row)].Start, Ext);
      break;
    case VK_END:
      MoveCaretTo(Ctrl ? Text().size() : FRows[static_cast<std::size_t>(Row)].End, Ext);
      break;
    case VK_RETURN:
      // In a read-only memo the key does nothing but still counts as handled, since Key is cleared
      // below.
      if (!ReadOnly()) InsertText("\r\n");
      break;
    default:
      // Leaves Key as it is, so that the caller sees the key was not used.
      return;
  }
  Key = 0;
}

void TMemo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEWHEEL: {
      const long long Delta = Message.WParam;  // 120 per notch away from the user
      // Three rows per notch: a Delta of 120 lowers the top row by 3, -120 raises it by 3.
      // SetTopRow keeps the result in range.
      SetTopRow(FTopRow - static_cast<int>(Delta * 3 / 120));
      Message.Result = 1;
      return;
    }
    case CM_FONTCHANGED:
      // A new font changes the row height and every wrap; the message still goes on to the base
      // class.
      FLayoutValid = false;
      break;
    default:
      break;
  }
  TCustomEdit::WndProc(Message);
}
