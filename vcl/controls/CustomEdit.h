// What the edit and the memo share: the text buffer with its caret and
// selection, the read-only switch, the border, the clipboard operations and
// the editing keys. Each control adds its own layout, painting and caret
// movement.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/controls/Controls.h"
#include "vcl/controls/EditBuffer.h"

// Called with the clipboard's text before it is pasted; the handler may
// change it, and an empty text pastes nothing.
using TPasteEvent = TEvent<TObject*, std::string&>;

class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* AOwner);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  // The selection, in bytes of Text.
  int SelStart() const { return static_cast<int>(FBuffer.SelStart()); }
  int SelLength() const { return static_cast<int>(FBuffer.SelLength()); }
  std::string SelText() const { return FBuffer.SelText(); }
  void Select(int Start, int Length);
  void SelectAll();
  // The selected text to the clipboard (as UTF-8, see Utf8Text.h), shared
  // with this control while neither changes it.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  TPasteEvent OnPaste;

  void TextInput(const std::string& Text) override;
  bool WantsChars() const override { return true; }
  void DoEnter() override;
  void DoExit() override;

protected:
  // Called after the buffer's text was changed by editing.
  virtual void Edited() = 0;
  // Replaces the selection by typed or pasted text.
  virtual void InsertText(const std::string& S);
  // Called after Select set a new selection.
  virtual void SelectionChanged() { Invalidate(); }
  virtual void BorderStyleChanged() { Invalidate(); }
  // Deletes the selection, read-only or not.
  void DeleteSelection();
  // The keys both controls treat alike: select all, the clipboard keys,
  // Backspace and Delete. True when Key was one of them.
  bool EditKey(std::uint16_t Key, TShiftState Shift);

  TEditBuffer FBuffer;
  bool FSelecting = false;  // a left press in the text is dragging the selection
  TBitmap FMeasure{1, 1};   // a scratch canvas for text widths

private:
  bool FReadOnly = false;
  TBorderStyle FBorderStyle = bsSingle;
};
