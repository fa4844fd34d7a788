// The memo: multi-line text with word wrapping, a vertical scroll bar, a
// caret and a selection, read-only or editable.
//
// The text is kept exactly as set: a memo holding "Edit" CR LF "1" CR LF
// gives back exactly those bytes, and setting "abc" gives back "abc". Lines
// is the same text as a string list; changing one changes the other.
//
// A text set shared (SetText of a TSharedText) is held as it is until it is
// edited: the control, its edit buffer and a copy to the clipboard share the
// one string, and the lines are made from it only when they are asked for,
// so a long text that only passes through the memo costs no copy of its own.
#pragma once

#include <string>
#include <vector>

#include "vcl/controls/CustomEdit.h"
#include "vcl/controls/ScrollBar.h"
#include "vcl/controls/Strings.h"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
const TIdentMap& ScrollStyleIdents();

class TMemo;

// The lines of a memo: a string list made from the memo's text when it is
// first read or changed after the text changed.
class TMemoLines : public TStringList {
public:
  explicit TMemoLines(TMemo& Memo) : FMemo(Memo) {}
  int Count() const override;
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  // The memo's text changed: the lines are made again when next used.
  void Outdate() { FOutdated = true; }

private:
  void Update() const;
  TMemo& FMemo;
  mutable bool FOutdated = false;
};

class TMemo : public TCustomEdit {
public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TStrings* Lines() { return &FLines; }
  void SetText(const std::string& Value) override;
  // Takes Value as the text without a copy (null: empty); see above.
  void SetText(TSharedText Value);

  // ssVertical shows the vertical bar always (greyed while everything fits);
  // the horizontal bar is not drawn.
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

  // Deletes the selected text (editable memos only).
  void ClearSelection() {
    if (!ReadOnly()) DeleteSelection();
  }

  // The first visible row and the rows as laid out (wrapped lines).
  int TopRow() const { return FTopRow; }
  void SetTopRow(int Value);
  int RowCount();
  int VisibleRows();

  void PaintWindow(TCanvas* Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

protected:
  // Editing keeps the view where it was.
  void Edited() override;
  void BorderStyleChanged() override;

private:
  friend class TMemoLines;
  // The lines made from the text (TMemoLines::Update).
  void LinesFromText();

  struct TRow {
    std::size_t Start, End;  // bytes of the row's text; the line break is not part of it
  };
  TRect InnerRect() const;
  TRect TextRect() const;
  int LineHeight();
  void Layout();
  int RowOf(std::size_t Pos);
  std::size_t PosAt(TPoint P);
  int XOf(std::size_t Pos, int Row);
  void LinesChanged(TObject* Sender);
  void MakeCaretVisible();
  void MoveCaretTo(std::size_t Pos, bool Extend);

  TMemoLines FLines{*this};
  bool FSyncing = false;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  int FTopRow = 0;
  // The layout, rebuilt when the text, the font or the width changed.
  std::vector<TRow> FRows;
  bool FLayoutValid = false;
  int FLayoutWidth = -1;
  int FLineHeight = 0;
  TVScrollBar FScrollBar;
};
