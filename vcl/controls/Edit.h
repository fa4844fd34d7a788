// The edit: one line of text with a caret, a selection by pointer and keys,
// typing of any Unicode text (kept as UTF-8) and the clipboard keys.
#pragma once

#include <string>

#include "vcl/controls/CustomEdit.h"

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Setting the text puts the caret at the start with nothing selected.
  void SetText(const std::string& Value) override;
  // The most bytes the text may hold; 0 is no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }

  // The caret, in bytes of Text.
  int CaretPos() const { return static_cast<int>(FBuffer.Caret()); }
  // Replaces the selection (typing, pasting); the first line only.
  void SetSelText(const std::string& Value);
  // Deletes the selected text; ReadOnly does not stop it.
  void ClearSelection() { DeleteSelection(); }

  TNotifyEvent OnChange;

  void PaintWindow(TCanvas* Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

protected:
  void Edited() override;
  void InsertText(const std::string& S) override { SetSelText(S); }
  void SelectionChanged() override;

private:
  TRect TextRect() const;
  int XOf(std::size_t Pos);
  std::size_t PosAt(int X);
  void MakeCaretVisible();

  int FMaxLength = 0;
  int FScrollX = 0;  // pixels of text scrolled out at the left
};
