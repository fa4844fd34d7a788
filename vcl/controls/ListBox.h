// The list box: a scrolling list of byte strings with single or extended
// multiple selection, optional sorting and a classic vertical scroll bar.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "vcl/controls/Controls.h"
#include "vcl/controls/ListItems.h"
#include "vcl/controls/ScrollBar.h"
#include "vcl/controls/Strings.h"

class TListBox;

// The items of a list box, as a string list. Add puts an item in its sorted
// place while the list is sorted, else at the end; Insert puts it where it is
// told. Adding or inserting past the list's capacity throws
// Exception("Unable to insert a line"). Between BeginUpdate and the matching
// EndUpdate the list is not repainted.
class TListBoxStrings : public TStrings {
public:
  explicit TListBoxStrings(TListBox* AOwner) : FOwner(AOwner) {}
  int Count() const override;
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  int Add(const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  // Replaces all items by those of Items (which is left empty), as Clear
  // and an Add of each would, in one change: a sorted list sorts them once,
  // so that equal items keep their order. Past the capacity it keeps the
  // items that fit and throws as Add does.
  void Replace(TListItemStore&& Items);
  // The same, giving the items the list held back in Items (nothing is
  // copied): for a caller that keeps them, as an undo history does.
  void Exchange(TListItemStore& Items);
  // Exchanges all items (and their selection) with those of Items, taken as
  // they stand: in a sorted list they must be in its order already (a part
  // of its own items, say). Nothing is sorted or copied, so a list of any
  // length changes at the cost of a swap. The focus goes to the first item.
  // Past the capacity it throws as Add does and changes nothing.
  void ExchangeInOrder(TListItemStore& Items);
  // Moves the items of Items (left empty) after the list's own, taken as
  // they stand: in a sorted list they must sort after every item it holds.
  // Nothing is copied; the focus, the selection and the scrolling stay.
  // Past the capacity it throws as Add does and changes nothing.
  void AppendInOrder(TListItemStore& Items);

protected:
  void SetUpdateState(bool Updating) override;

private:
  void CheckIndex(int Index) const;
  TListBox* FOwner;
};

class TListBox : public TWinControl {
public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TListBoxStrings* Items() { return &FStrings; }
  const TListBoxStrings* Items() const { return &FStrings; }

  // The item with the focus rectangle, selected or not: the first item while
  // the focus has not been moved, -1 when the list is empty. Setting it moves
  // the focus (and, without MultiSelect, the selection) to that item.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  bool Selected(int Index) const { return FItems.Selected(Index); }
  void SetSelected(int Index, bool Value);
  int SelCount() const { return FItems.SelCount(); }
  void ClearSelection();
  void SelectAll();

  bool Sorted() const { return FSorted; }
  // Switching sorting on sorts the items; switching it off keeps their order.
  // Either way the list starts afresh: nothing selected, the focus on the
  // first item, scrolled to the top.
  void SetSorted(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);  // values below 1 are ignored
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }

  // The number of items the list takes before Add and Insert fail;
  // unlimited unless set.
  std::size_t Capacity() const { return FCapacity; }
  void SetCapacity(std::size_t Value) { FCapacity = Value; }

  // Scrolling: the first visible item and the number of whole rows shown.
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int Value);
  int VisibleRows() const;
  // The item at a point of the control, or -1 (ItemAtPos of the classic list).
  int ItemAtPos(TPoint P, bool Existing = true) const;
  TRect ItemRect(int Index) const;
  bool ScrollBarShown() const;
  // Scrolls by Rows (negative: up), as the wheel does.
  void ScrollBy(int Rows);

  void PaintWindow(TCanvas* Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  // A typed character moves the focus to the next item that starts with it,
  // without regard to case; the same letter again goes on to the next such
  // item; several letters typed in quick succession look for the items that
  // start with all of them. A pause of a second starts a new search.
  void KeyPress(char& Key) override;
  void TextInput(const std::string& Text) override;
  void WndProc(TMessage& Message) override;
  void DoEnter() override;
  void DoExit() override;

  // The item store, for code that reads many items at once.
  const TListItemStore& Store() const { return FItems; }

private:
  friend class TListBoxStrings;
  TRect InnerRect() const;
  TRect ListRect() const;  // the rows' area: inside the border, left of the scroll bar
  void UpdateScrollBar();
  void ItemsChanged();
  void CheckCapacity() const;
  void ItemInserted(int Index);
  void ItemDeleted(int Index);
  void MoveCaret(int NewCaret, TShiftState Shift);
  void TypeAhead(const std::string& Typed);
  void MakeVisible(int Index);
  void SelectClick(int Index, TShiftState Shift);
  void ScrollBarPress(TPoint P);

  TListBoxStrings FStrings{this};
  TListItemStore FItems;
  int FCaret = -1;  // -1: not moved yet (the first item carries the focus)
  int FAnchor = 0;
  int FTopIndex = 0;
  int FItemHeight = 16;
  bool FSorted = false;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FIntegralHeight = false;
  TBorderStyle FBorderStyle = bsSingle;
  std::size_t FCapacity = std::numeric_limits<std::size_t>::max();
  bool FUpdating = false;
  bool FSelecting = false;  // the left button is held after a press on an item
  std::u32string FSearch;   // the letters typed in quick succession, case-folded
  std::uint64_t FSearchTime = 0;
  TVScrollBar FScrollBar;
};
