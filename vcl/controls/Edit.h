// The edit: one line of text with a caret, a selection by pointer and keys,
// typing of any Unicode text (kept as UTF-8) and the clipboard keys.
#pragma once

#include <string>

#include "vcl/controls/Controls.h"
#include "vcl/controls/EditBuffer.h"

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* AOwner);
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Setting the text puts the caret at the start with nothing selected.
  void SetText(const std::string& Value) override;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The most bytes the text may hold; 0 is no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }

  // The selection and caret, in bytes of Text.
  int SelStart() const { return static_cast<int>(FBuffer.SelStart()); }
  int SelLength() const { return static_cast<int>(FBuffer.SelLength()); }
  std::string SelText() const { return FBuffer.SelText(); }
  int CaretPos() const { return static_cast<int>(FBuffer.Caret()); }
  void Select(int Start, int Length);
  void SelectAll();
  // Replaces the selection (typing, pasting); the first line only.
  void SetSelText(const std::string& Value);
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  TNotifyEvent OnChange;

  void PaintWindow(TCanvas* Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void TextInput(const std::string& Text) override;
  bool WantsChars() const override { return true; }
  void WndProc(TMessage& Message) override;
  void DoEnter() override;
  void DoExit() override;

private:
  TRect TextRect() const;
  int XOf(std::size_t Pos);
  std::size_t PosAt(int X);
  void Edited();
  void MakeCaretVisible();

  TEditBuffer FBuffer;
  bool FReadOnly = false;
  TBorderStyle FBorderStyle = bsSingle;
  int FMaxLength = 0;
  int FScrollX = 0;  // pixels of text scrolled out at the left
  bool FSelecting = false;
  TBitmap FMeasure{1, 1};
};
