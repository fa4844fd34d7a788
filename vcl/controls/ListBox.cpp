/*
 * Shows a scrolling list of strings and handles its selection, sorting, mouse, keyboard and
 * type-ahead search. TListBoxStrings is the editing side: it changes the list box's item store,
 * then has the box adjust its focus, anchor and scroll position and repaint. Input ends in
 * MoveCaret or SelectClick, which update the selection, the focus (FCaret) and the fixed end of a
 * range (FAnchor) together. Row geometry is computed on demand from FTopIndex, FItemHeight and the
 * control's size, and painting touches just the rows in view. The scroll bar holds no position of
 * its own that counts: it is refilled from the list before it is painted or hit-tested.
 */
#include "vcl/controls/ListBox.h"

#include <algorithm>
#include <stdexcept>

#include "vcl/backend/Backend.h"
#include "vcl/core/Guards.h"
#include "vcl/text/CaseFold.h"
#include "vcl/text/Clusters.h"
#include "vcl/text/Utf8Text.h"

namespace {

// The dotted focus rectangle: every other pixel of the outline inverted, so
// it shows on any background and drawing it twice removes it.
void DrawFocusRect(TCanvas* Canvas, const TRect& R) {
  auto Invert = [Canvas](int X, int Y) {
    const TColor C = Canvas->GetPixel(X, Y);
    // Inverting flips the 24 color bits, so a second pass restores the pixel; a pixel reported as
    // 0xFFFFFFFF is left alone.
    if (C != 0xFFFFFFFF) Canvas->SetPixel(X, Y, ~C & 0xFFFFFF);
  };
  for (int X = R.Left; X < R.Right; X += 2) {
    Invert(X, R.Top);
    Invert(X + ((R.Height() - 1) & 1), R.Bottom - 1);  // keeps the dots of the corners in step
  }
  // Starts two rows down because the top loop has already inverted the corner, and inverting it
  // again would erase it.
  for (int Y = R.Top + 2; Y < R.Bottom - 1; Y += 2) {
    Invert(R.Left, Y);
    Invert(R.Right - 1 - ((R.Width() - 1) & 1), Y);
  }
}

const TIdentMap& ListBorderIdents() { return BorderStyleIdents(); }

// The part of a row's text that can show when it starts at most Limit
// pixels left of the row's right edge. A long line is measured a piece at a
// time (pieces end between clusters; their widths add up, as text is not
// kerned, or nearly, where it is shaped) and whatever starts beyond the
// limit is left out, so a line of any length is shaped and painted no more
// than a screenful of text.
std::string VisiblePart(TCanvas* Canvas, std::string_view Text, int Limit) {
  constexpr std::size_t Piece = 256;
  if (Text.size() <= Piece) return std::string(Text);
  std::size_t End = 0;
  for (int Width = 0; End < Text.size() && Width <= Limit;) {
    std::size_t Next = End;
    while (Next < Text.size() && Next - End < Piece) Next = utf8text::NextChar(Text, Next);
    // The cut after 256 or more bytes may fall inside a cluster, so it is moved to the end of that
    // cluster. Taking the larger position means the cut never moves back, and the loop keeps
    // advancing.
    if (Next < Text.size()) Next = std::max(Next, text::NextCluster(Text, text::PrevCluster(Text, Next)));
    Width += Canvas->TextWidth(std::string(Text.substr(End, Next - End)));
    End = Next;
  }
  return std::string(Text.substr(0, End));
}

// A pause this long (milliseconds) between two typed characters starts a new
// search.
constexpr std::uint64_t SearchPause = 1000;

}  // namespace

// ---- TListBoxStrings ----

int TListBoxStrings::Count() const { return FOwner->FItems.Count(); }

// Accepts only existing items. Insert makes its own check because there Count() is valid too and
// means the end.
void TListBoxStrings::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

std::string TListBoxStrings::Get(int Index) const {
  CheckIndex(Index);
  return std::string(FOwner->FItems.View(Index));
}

void TListBoxStrings::Put(int Index, const std::string& S) {
  CheckIndex(Index);
  FOwner->FItems.Put(Index, S);
  FOwner->ItemsChanged();
}

int TListBoxStrings::Add(const std::string& S) {
  // Checked before anything is changed, so a full list throws with its items and focus as they
  // were.
  FOwner->CheckCapacity();
  const int Index = FOwner->FSorted ? FOwner->FItems.SortedPlace(S) : Count();
  FOwner->FItems.Insert(Index, S);
  FOwner->ItemInserted(Index);
  return Index;
}

void TListBoxStrings::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  FOwner->CheckCapacity();
  FOwner->FItems.Insert(Index, S);
  FOwner->ItemInserted(Index);
}

void TListBoxStrings::Delete(int Index) {
  CheckIndex(Index);
  FOwner->FItems.Delete(Index);
  FOwner->ItemDeleted(Index);
}

void TListBoxStrings::Clear() {
  FOwner->FItems.Clear();
  FOwner->FCaret = -1;
  FOwner->FAnchor = 0;
  FOwner->FTopIndex = 0;
  FOwner->ItemsChanged();
}

void TListBoxStrings::Replace(TListItemStore&& Items) {
  // Exchange leaves the former items in Items, and the guard discards them whether it returns or
  // throws.
  TScopeGuard Free([&Items] { Items.Clear(); });
  Exchange(Items);
}

// Too many items are cut before the swap, but the exception comes last, when the list is already
// consistent: with a capacity of 100 and 120 items, 100 are shown and then it throws. The focus,
// anchor and scroll position are reset because they refer to rows of the former items.
void TListBoxStrings::Exchange(TListItemStore& Items) {
  TListBox& L = *FOwner;
  const bool Full = static_cast<std::size_t>(Items.Count()) > L.FCapacity;
  if (Full) Items.Truncate(static_cast<int>(L.FCapacity));
  L.FItems.SwapItems(Items);
  L.FCaret = -1;
  L.FAnchor = 0;
  L.FTopIndex = 0;
  try {
    if (L.FSorted) L.FItems.Sort();
  } catch (...) {
    // The new items are already in place when sorting fails, so the view is brought up to date
    // before the exception goes on.
    L.ItemsChanged();
    throw;
  }
  L.ItemsChanged();
  if (Full) throw Exception("Unable to insert a line");
}

void TListBoxStrings::ExchangeInOrder(TListItemStore& Items) {
  TListBox& L = *FOwner;
  // Tested before the swap, so that on failure both the list and Items are unchanged.
  if (static_cast<std::size_t>(Items.Count()) > L.FCapacity) throw Exception("Unable to insert a line");
  L.FItems.SwapItems(Items);
  L.FCaret = -1;
  L.FAnchor = 0;
  L.FTopIndex = 0;
  L.ItemsChanged();
}

void TListBoxStrings::AppendInOrder(TListItemStore& Items) {
  TListBox& L = *FOwner;
  // The counts are added as size_t, since the sum of two large int counts could overflow.
  if (static_cast<std::size_t>(L.FItems.Count()) + static_cast<std::size_t>(Items.Count()) > L.FCapacity)
    throw Exception("Unable to insert a line");
  if (Items.Count() == 0) return;
  L.FItems.AppendItems(Items);
  // New rows come after the existing ones, so the indexes of focus, anchor and top row still refer
  // to the same items.
  L.ItemsChanged();
}

void TListBoxStrings::SetUpdateState(bool Updating) {
  FOwner->FUpdating = Updating;
  // ItemsChanged does nothing while FUpdating is set, so this one call makes up for the scroll
  // clamping and repainting skipped during the update.
  if (!Updating) FOwner->ItemsChanged();
}

// ---- TListBox ----

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FParentColor = false;
  FColor = clWindow;
  FTabStop = true;
  // With the border and 16-pixel rows, a height of 97 shows (97 - 4) / 16 = 5 whole rows.
  SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

const TClassInfo& TListBox::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TListBox>("TListBox", &TWinControl::StaticClassInfo())
          .Add(PropAlign())
          .Enum("BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle, ListBorderIdents(), bsSingle)
          .Add(PropColor())
          .Add(PropEnabled())
          .Boolean("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect, true)
          .Add(PropFont())
          .Boolean("IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight, false)
          .Integer("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 16)
          .Boolean("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false)
          .Add(PropParentColor())
          .Add(PropParentFont())
          .Add(PropParentShowHint())
          .Add(PropShowHint())
          .Add(PropHint())
          .Boolean("Sorted", &TListBox::Sorted, &TListBox::SetSorted, false)
          .Integer("TabOrder", &TListBox::TabOrder, &TListBox::SetTabOrder)
          .Boolean("TabStop", &TListBox::TabStop, &TListBox::SetTabStop, true)
          .Add(PropVisible())
          .Add(PropOnClick())
          .Add(PropOnDblClick())
          .Add(PropOnMouseDown())
          .Add(PropOnMouseMove())
          .Add(PropOnMouseUp())
          .Build();
  return Info;
}

void TListBox::CheckCapacity() const {
  if (static_cast<std::size_t>(FItems.Count()) >= FCapacity) throw Exception("Unable to insert a line");
}

// An item inserted at the focused index pushes the focused item down, hence the test with <=: a
// focus on 3 becomes 4 after an insert at 3 and stays 3 after an insert at 4.
void TListBox::ItemInserted(int Index) {
  // A focus the user placed stays on its item; the untouched focus stays on
  // the first row.
  if (FCaret >= 0 && Index <= FCaret) ++FCaret;
  if (FAnchor > 0 && Index <= FAnchor) ++FAnchor;
  ItemsChanged();
}

// Called after the removal, so N is the new count. Removing an item above the focus moves the
// index up with its item; removing the focused item passes the focus to the one that takes its
// place, or to the new last item. With six items and the focus on 5, deleting 5 leaves it on 4.
void TListBox::ItemDeleted(int Index) {
  const int N = FItems.Count();
  if (FCaret >= 0) {
    if (Index < FCaret) --FCaret;
    FCaret = N == 0 ? -1 : std::min(FCaret, N - 1);
  }
  if (Index < FAnchor) --FAnchor;
  FAnchor = std::clamp(FAnchor, 0, std::max(N - 1, 0));
  ItemsChanged();
}

void TListBox::ItemsChanged() {
  if (FUpdating) return;
  // A shorter list or taller rows can leave the top row too far down. With 5 visible rows and 12
  // items the last allowed top row is 7, so the final page stays full.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, FItems.Count() - VisibleRows()));
  Invalidate();
}

int TListBox::ItemIndex() const {
  const int N = FItems.Count();
  if (N == 0) return -1;
  return FCaret < 0 ? 0 : std::min(FCaret, N - 1);
}

// An index out of range does not throw: without MultiSelect it clears the selection and leaves the
// focus where it is, with MultiSelect it does nothing.
void TListBox::SetItemIndex(int Value) {
  if (Value < 0 || Value >= FItems.Count()) {
    if (!FMultiSelect) ClearSelection();
    return;
  }
  // The anchor goes along, so a later Shift selection extends from this item. With MultiSelect the
  // selection itself is left as it is.
  FCaret = FAnchor = Value;
  if (!FMultiSelect) {
    FItems.ClearSelection();
    FItems.SetSelected(Value, true);
  }
  MakeVisible(Value);
  Invalidate();
}

void TListBox::SetSelected(int Index, bool Value) {
  // The check comes before the selection is cleared, so a bad index loses nothing. Unlike
  // SetItemIndex, this does not move the focus.
  if (Index < 0 || Index >= FItems.Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  if (!FMultiSelect && Value) FItems.ClearSelection();
  FItems.SetSelected(Index, Value);
  Invalidate();
}

void TListBox::ClearSelection() {
  FItems.ClearSelection();
  Invalidate();
}

void TListBox::SelectAll() {
  if (!FMultiSelect) return;
  FItems.SelectRange(0, FItems.Count() - 1, true);
  Invalidate();
}

void TListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems.SetKeyed(Value);
  if (Value) FItems.Sort();
  FItems.ClearSelection();
  FCaret = -1;
  FAnchor = 0;
  FTopIndex = 0;
  Invalidate();
}

void TListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  // Several rows may be selected in multiple mode, which single mode could not keep, so a switch
  // in either direction starts with none.
  FItems.ClearSelection();
  Invalidate();
}

void TListBox::SetItemHeight(int Value) {
  // FItemHeight must stay at least 1, because VisibleRows, ItemAtPos and MouseMove divide by it.
  if (Value < 1 || Value == FItemHeight) return;
  FItemHeight = Value;
  ItemsChanged();
}

void TListBox::SetBorderStyle(TBorderStyle Value) {
  // Any style but bsNone counts as bsSingle; mapping it before the comparison avoids a needless
  // repaint.
  if (Value != bsNone) Value = bsSingle;
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  ItemsChanged();
}

TRect TListBox::InnerRect() const {
  TRect R = Rect(0, 0, Width(), Height());
  if (FBorderStyle != bsNone) InflateRect(R, -2, -2);
  return R;
}

// Counts whole rows only. It must use InnerRect and not ListRect: ListRect asks ScrollBarShown,
// which asks this method, and the calls would never end.
int TListBox::VisibleRows() const {
  const TRect Inner = InnerRect();
  return std::max(0, Inner.Height() / FItemHeight);
}

bool TListBox::ScrollBarShown() const { return FItems.Count() > VisibleRows(); }

TRect TListBox::ListRect() const {
  TRect R = InnerRect();
  // In a control narrower than the bar the rows' area shrinks to zero width instead of turning
  // negative.
  if (ScrollBarShown()) R.Right = std::max(R.Left, R.Right - TVScrollBar::BarWidth);
  return R;
}

void TListBox::SetTopIndex(int Value) {
  // Clamped before the comparison, so scrolling on at either end of the list causes no repaint.
  Value = std::clamp(Value, 0, std::max(0, FItems.Count() - VisibleRows()));
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  Invalidate();
}

void TListBox::ScrollBy(int Rows) { SetTopIndex(FTopIndex + Rows); }

// Scrolls as little as possible: with 5 rows from row 0, item 7 moves the top to 3 and becomes the
// last whole row. Rows is at least 1, since with 0 the top would land one past the item.
void TListBox::MakeVisible(int Index) {
  const int Rows = std::max(1, VisibleRows());
  if (Index < FTopIndex)
    SetTopIndex(Index);
  else if (Index >= FTopIndex + Rows)
    SetTopIndex(Index - Rows + 1);
}

// A point outside the rows, or below the last item, gives -1, or the item count when Existing is
// false. A row cut off at the bottom edge can still be hit, as ListRect includes it.
int TListBox::ItemAtPos(TPoint P, bool Existing) const {
  const TRect R = ListRect();
  if (!R.Contains(P)) return Existing ? -1 : FItems.Count();
  const long long Row = FTopIndex + static_cast<long long>((P.Y - R.Top) / FItemHeight);
  if (Row >= FItems.Count()) return Existing ? -1 : FItems.Count();
  return static_cast<int>(Row);
}

// The result is not clipped: for an item scrolled out of view it lies outside ListRect, so
// PaintWindow intersects the two.
TRect TListBox::ItemRect(int Index) const {
  const TRect R = ListRect();
  const int Top = R.Top + (Index - FTopIndex) * FItemHeight;
  return Rect(R.Left, Top, R.Right, Top + FItemHeight);
}

// Derives the bar's fields from the list's present state, so it must run before the bar is
// painted, hit-tested or dragged. Max is the largest top row, the same limit as in SetTopIndex: 20
// items with 5 rows visible give Page 5 and Max 15.
void TListBox::UpdateScrollBar() {
  const TRect Inner = InnerRect();
  FScrollBar.Bounds =
      Rect(std::max(Inner.Left, Inner.Right - TVScrollBar::BarWidth), Inner.Top, Inner.Right, Inner.Bottom);
  FScrollBar.Page = std::max(1, VisibleRows());
  FScrollBar.Max = std::max(0, FItems.Count() - VisibleRows());
  FScrollBar.Position = FTopIndex;
  FScrollBar.Enabled = Enabled();
}

void TListBox::PaintWindow(TCanvas* Canvas) {
  if (FBorderStyle != bsNone) {
    TRect Edge = Rect(0, 0, Width(), Height());
    DrawEdge(Canvas, Edge, EDGE_SUNKEN, BF_RECT);
  }
  const TRect List = ListRect();
  const TColor Back = ColorToRGB(Color());
  Canvas->Brush()->SetColor(Back);
  Canvas->FillRect(List);
  Canvas->SetFont(Font());
  const TColor TextColor = ColorToRGB(Enabled() ? Font()->Color() : clGrayText);
  const TColor HighBack = ColorToRGB(clHighlight), HighText = ColorToRGB(clHighlightText);
  // A glyph is not drawn further left of where it starts than this.
  const int Reach = 4 * Canvas->TextHeight("Wg");

  // Only the rows that can be seen are touched.
  const int N = FItems.Count();
  // Goes on until Y reaches the bottom edge, so a partly visible last row is painted too, its
  // rectangle cut at the list's edge.
  for (int I = FTopIndex, Y = List.Top; I < N && Y < List.Bottom; ++I, Y += FItemHeight) {
    TRect Row = Rect(List.Left, Y, List.Right, std::min(Y + FItemHeight, List.Bottom));
    const bool Sel = FItems.Selected(I);
    if (Sel) {
      Canvas->Brush()->SetColor(HighBack);
      Canvas->FillRect(Row);
    }
    Canvas->Font()->SetColor(Sel ? HighText : TextColor);
    Canvas->Brush()->SetStyle(bsClear);
    const int X = Row.Left + 2;
    // The limit is the room from X to the row's right edge plus Reach, so a glyph that starts
    // beyond the edge but extends back into the row is still included.
    Canvas->TextRect(Row, X, Row.Top, VisiblePart(Canvas, FItems.View(I), Row.Right - X + Reach));
  }
  if (Focused()) {
    // In an empty list ItemIndex is -1; the focus rectangle is then drawn where the first row
    // would be.
    const int Caret = std::max(ItemIndex(), 0);
    // The extra row lets the focus show on a partly visible row at the bottom.
    if (Caret >= FTopIndex && Caret < FTopIndex + VisibleRows() + 1) {
      TRect R = ItemRect(Caret);
      R = IntersectRect(R, List);
      if (!R.IsEmpty()) DrawFocusRect(Canvas, R);
    }
  }
  if (ScrollBarShown()) {
    UpdateScrollBar();
    FScrollBar.Paint(Canvas);
  }
}

// Moves the focus for the keyboard and the search, clamping the target to the list. In extended
// selection Shift selects from the unmoved anchor: with the anchor on 2, going to 5 selects 2 to
// 5, and going back to 4 leaves 2 to 4. With Ctrl as well, the earlier selection is kept. In a
// multiple list without extended selection only the focus moves, and Space toggles items.
void TListBox::MoveCaret(int NewCaret, TShiftState Shift) {
  const int N = FItems.Count();
  if (N == 0) return;
  NewCaret = std::clamp(NewCaret, 0, N - 1);
  if (!FMultiSelect) {
    FItems.ClearSelection();
    FItems.SetSelected(NewCaret, true);
    FAnchor = NewCaret;
  } else if (FExtendedSelect) {
    if (Shift.Contains(ssShift)) {
      if (!Shift.Contains(ssCtrl)) FItems.ClearSelection();
      FItems.SelectRange(FAnchor, NewCaret, true);
    } else if (!Shift.Contains(ssCtrl)) {
      FItems.ClearSelection();
      FItems.SetSelected(NewCaret, true);
      FAnchor = NewCaret;
    }
    // Ctrl alone moves the focus and leaves the selection and its anchor.
  }
  FCaret = NewCaret;
  MakeVisible(NewCaret);
  Invalidate();
}

// The mouse counterpart of MoveCaret. It differs in that Ctrl toggles the item, as does a plain
// click in a multiple list without extended selection. Index is not clamped here, so it must be
// that of an existing item.
void TListBox::SelectClick(int Index, TShiftState Shift) {
  if (!FMultiSelect) {
    FItems.ClearSelection();
    FItems.SetSelected(Index, true);
    FAnchor = Index;
  } else if (FExtendedSelect) {
    if (Shift.Contains(ssShift)) {
      if (!Shift.Contains(ssCtrl)) FItems.ClearSelection();
      FItems.SelectRange(FAnchor, Index, true);
    } else if (Shift.Contains(ssCtrl)) {
      FItems.SetSelected(Index, !FItems.Selected(Index));
      FAnchor = Index;
    } else {
      FItems.ClearSelection();
      FItems.SetSelected(Index, true);
      FAnchor = Index;
    }
  } else {
    FItems.SetSelected(Index, !FItems.Selected(Index));
    FAnchor = Index;
  }
  FCaret = Index;
  MakeVisible(Index);
  Invalidate();
}

void TListBox::ScrollBarPress(TPoint P) {
  UpdateScrollBar();
  const TVScrollBar::THit Hit = FScrollBar.HitTest(P);
  const int Page = std::max(1, VisibleRows());
  switch (Hit) {
    case TVScrollBar::shLineUp:
      ScrollBy(-1);
      break;
    case TVScrollBar::shLineDown:
      ScrollBy(1);
      break;
    case TVScrollBar::shPageUp:
      ScrollBy(-Page);
      break;
    case TVScrollBar::shPageDown:
      ScrollBy(Page);
      break;
    case TVScrollBar::shThumb:
      // Remembers where the thumb was gripped, so it does not jump to the pointer: pressed at 34
      // with its top at 30, the offset is 4, and a pointer at 50 asks for the position at 46.
      FScrollBar.DragOffset = P.Y - FScrollBar.ThumbRect().Top;
      break;
    case TVScrollBar::shNone:
      break;
  }
  // MouseMove reads this to tell a thumb drag from a selection drag.
  FScrollBar.Pressed = Hit;
  Invalidate();
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!Focused() && CanFocus()) SetFocus();
  // The second press of a double click is passed over, so it does not toggle the item again or
  // scroll once more.
  if (Button == mbLeft && !Shift.Contains(ssDouble)) {
    const TPoint P = Point(X, Y);
    // The comma expression refreshes the bar's bounds before they are tested, as the control may
    // have been resized since they were last set.
    if (ScrollBarShown() && (UpdateScrollBar(), FScrollBar.Bounds.Contains(P))) {
      ScrollBarPress(P);
    } else {
      const int Index = ItemAtPos(P, true);
      if (Index >= 0) {
        SelectClick(Index, Shift);
        FSelecting = true;
      }
    }
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TListBox::MouseMove(TShiftState Shift, int X, int Y) {
  if (FScrollBar.Pressed == TVScrollBar::shThumb && Shift.Contains(ssLeft)) {
    UpdateScrollBar();
    // Subtracting the grip offset turns the pointer's place into that of the thumb's top.
    SetTopIndex(FScrollBar.PositionAt(Y - FScrollBar.DragOffset));
  } else if (FSelecting && Shift.Contains(ssLeft) && FItems.Count() > 0) {
    // Dragging over the rows extends the selection from the anchor; above or
    // below the list it scrolls one row per move.
    const TRect List = ListRect();
    // Outside the list the index is one row beyond the view, and MakeVisible then scrolls by that
    // row: with 5 rows from row 3, a pointer below gives 8 and the top becomes 4.
    int Index;
    if (Y < List.Top)
      Index = FTopIndex - 1;
    else if (Y >= List.Bottom)
      Index = FTopIndex + VisibleRows();
    else
      Index = FTopIndex + (Y - List.Top) / FItemHeight;
    Index = std::clamp(Index, 0, FItems.Count() - 1);
    // Moves within the focused row change nothing, so a row just toggled with Ctrl is not selected
    // again by a slight movement.
    if (Index != ItemIndex()) {
      if (!FMultiSelect) {
        FItems.ClearSelection();
        FItems.SetSelected(Index, true);
      } else if (FExtendedSelect) {
        if (!Shift.Contains(ssCtrl)) FItems.ClearSelection();
        FItems.SelectRange(FAnchor, Index, true);
      }
      FCaret = Index;
      MakeVisible(Index);
      Invalidate();
    }
  }
  TWinControl::MouseMove(Shift, X, Y);
}

void TListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    FSelecting = false;
    if (FScrollBar.Release()) Invalidate();
  }
  TWinControl::MouseUp(Button, Shift, X, Y);
}

void TListBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  const int N = FItems.Count();
  // A zero Key means that the inherited handler has already used it up.
  if (Key == 0 || N == 0) return;
  const int Current = ItemIndex();
  // One row less than a full page, so a row of the old view remains for orientation: 5 visible
  // rows move the focus by 4.
  const int Page = std::max(1, VisibleRows() - 1);
  switch (Key) {
    // In a list of one column Left and Right move as Up and Down.
    case VK_LEFT:
    case VK_UP:
      MoveCaret(Current - 1, Shift);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      MoveCaret(Current + 1, Shift);
      break;
    case VK_PRIOR:
      MoveCaret(Current - Page, Shift);
      break;
    case VK_NEXT:
      MoveCaret(Current + Page, Shift);
      break;
    case VK_HOME:
      MoveCaret(0, Shift);
      break;
    case VK_END:
      MoveCaret(N - 1, Shift);
      break;
    case VK_SPACE:
      if (FMultiSelect) {
        // Ctrl, or a list without extended selection, toggles the focused item. Otherwise
        // MoveCaret is given the current index, which selects this item alone or, with Shift, the
        // range from the anchor.
        if (Shift.Contains(ssCtrl) || !FExtendedSelect) {
          FItems.SetSelected(Current, !FItems.Selected(Current));
          FAnchor = Current;  // Shift then extends from the item toggled
        } else {
          MoveCaret(Current, Shift);
        }
        FCaret = Current;
        Invalidate();
      }
      break;
    case 'A':
      // Without Ctrl this is an ordinary letter, so the key is left untouched for the search.
      if (!Shift.Contains(ssCtrl) || !FMultiSelect) return;
      SelectAll();
      break;
    default:
      return;
  }
  // Reached only by keys handled above: they end a search under way, and zeroing Key marks them as
  // used.
  FSearch.clear();
  Key = 0;
}

// Control characters and 0x7F are not searched for. The cast to unsigned matters where char is
// signed, since bytes from 0x80 up would be negative there and be taken for control characters.
void TListBox::KeyPress(char& Key) {
  TWinControl::KeyPress(Key);
  // A space is a letter of a search under way; alone it is the selection key.
  if (Key == 0 || static_cast<unsigned char>(Key) < 0x20 || Key == 0x7F || (Key == ' ' && FSearch.empty())) return;
  TypeAhead(std::string(1, Key));
  Key = 0;
}

void TListBox::TextInput(const std::string& Text) {
  TWinControl::TextInput(Text);
  TypeAhead(Text);
}

void TListBox::TypeAhead(const std::string& Typed) {
  const int N = FItems.Count();
  const std::uint64_t Now = Backend() ? Backend()->Now() : 0;
  // The pause is counted from the last typed text, not from the start of the search, so a long
  // prefix can be typed as long as no gap reaches a second.
  if (Now - FSearchTime >= SearchPause) FSearch.clear();
  FSearchTime = Now;
  FSearch += text::FoldCase(Typed);
  if (N == 0 || FSearch.empty()) return;
  // One letter, typed once or again and again, goes to the next item that
  // starts with it; more letters look for the prefix from the current item
  // on, which may still match.
  const bool OneLetter = FSearch.find_first_not_of(FSearch[0]) == std::u32string::npos;
  // Typing "aaa" searches for "a" three times, while "ab" searches for the whole prefix.
  const std::u32string Prefix = OneLetter ? FSearch.substr(0, 1) : FSearch;
  const int Current = ItemIndex();
  // A single letter starts after the current item, or it would find the same one again. From the
  // last of 10 items Start is 10, which the remainder by N below turns into 0; N is not zero here.
  const int Start = OneLetter ? Current + 1 : Current;
  const int Found =
      FItems.FindFrom(Start % N, [&](std::string_view Item) { return text::StartsWithFolded(Item, Prefix); });
  // Without modifiers the item found becomes the only one selected, except in a multiple list
  // without extended selection, where just the focus moves.
  if (Found >= 0) MoveCaret(Found, {});
}

void TListBox::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEWHEEL) {
    // WParam is the wheel's turn, 120 per notch away from the user; a notch
    // scrolls three rows.
    const long long Delta = Message.WParam;
    // Multiplying before dividing lets partial notches count: 120 scrolls up 3 rows and 40 scrolls
    // up 1, while 30 is rounded to none.
    ScrollBy(static_cast<int>(-Delta * 3 / 120));
    Message.Result = 1;
    return;
  }
  TWinControl::WndProc(Message);
}

void TListBox::DoEnter() {
  TWinControl::DoEnter();
  // The focus rectangle is painted only while the control is focused, so gaining the focus needs a
  // repaint, as does losing it in DoExit.
  Invalidate();
}

void TListBox::DoExit() {
  TWinControl::DoExit();
  Invalidate();
}
