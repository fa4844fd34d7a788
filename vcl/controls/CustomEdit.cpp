/*
 * Turns editing keys, typed text and clipboard commands into changes of the shared buffer. A
 * change goes to FBuffer first and then to Edited, where the descendant brings its own text and
 * view up to date. Read-only is tested in the commands a user triggers, while InsertText and
 * DeleteSelection go ahead regardless, so a new user command needs its own test.
 */
#include "vcl/controls/CustomEdit.h"

#include <algorithm>

#include "vcl/backend/Backend.h"
#include "vcl/text/Utf8Text.h"

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FParentColor = false;
  FColor = clWindow;
  FTabStop = true;
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  // Folding other styles into bsSingle before the comparison keeps a repeated request from
  // reporting a change.
  if (Value != bsNone) Value = bsSingle;
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  BorderStyleChanged();
}

void TCustomEdit::Select(int Start, int Length) {
  // Clamping comes before the cast because -1 as a size_t would be a huge offset.
  FBuffer.Select(static_cast<std::size_t>(std::max(Start, 0)), static_cast<std::size_t>(std::max(Length, 0)));
  SelectionChanged();
}

void TCustomEdit::SelectAll() {
  FBuffer.SelectAll();
  Invalidate();
}

void TCustomEdit::DeleteSelection() {
  // With nothing selected there is no edit, so Edited must not run.
  if (FBuffer.SelLength() == 0) return;
  FBuffer.Insert(std::string());
  Edited();
}

void TCustomEdit::InsertText(const std::string& S) {
  FBuffer.Insert(S);
  Edited();
}

void TCustomEdit::CopyToClipboard() {
  if (FBuffer.SelLength() == 0) return;
  TBackend* B = Backend();
  if (!B) return;
  // The selection as the buffer shares it (the whole text, selected whole,
  // is no copy), unless it must be made valid UTF-8.
  TSharedText Selection = FBuffer.SelShared();
  if (!utf8text::IsValidUtf8(*Selection)) Selection = MakeSharedText(utf8text::ToValidUtf8(*Selection));
  B->SetClipboardText(std::move(Selection));
}

void TCustomEdit::CutToClipboard() {
  if (FReadOnly) return;
  // The copy must come first, since deleting loses the selection.
  CopyToClipboard();
  DeleteSelection();
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  TBackend* B = Backend();
  if (!B) return;
  std::string Text = B->ClipboardText();
  if (OnPaste) OnPaste(this, Text);
  // Inserting an empty text would delete the selection, so an empty clipboard leaves it alone.
  if (!Text.empty()) InsertText(Text);
}

// A read-only control still returns true for Backspace and Delete, so the caller treats them as
// handled.
bool TCustomEdit::EditKey(std::uint16_t Key, TShiftState Shift) {
  const bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_BACK:
      if (!FReadOnly) {
        FBuffer.Backspace();
        Edited();
      }
      return true;
    case VK_DELETE:
      // Shift+Delete cuts; CutToClipboard makes its own read-only test.
      if (Ext) {
        CutToClipboard();
      } else if (!FReadOnly) {
        FBuffer.DeleteForward();
        Edited();
      }
      return true;
    case VK_INSERT:
      if (Ctrl)
        CopyToClipboard();
      else if (Ext)
        PasteFromClipboard();
      else
        return false;
      return true;
    case 'A':
      if (!Ctrl) return false;
      SelectAll();
      return true;
    case 'C':
      if (!Ctrl) return false;
      CopyToClipboard();
      return true;
    case 'X':
      if (!Ctrl) return false;
      CutToClipboard();
      return true;
    case 'V':
      if (!Ctrl) return false;
      PasteFromClipboard();
      return true;
    default:
      return false;
  }
}

void TCustomEdit::TextInput(const std::string& Text) {
  TWinControl::TextInput(Text);
  // Control characters (and DEL) are keys, not text.
  if (FReadOnly || Text.empty() || static_cast<unsigned char>(Text[0]) < 0x20 || Text == "\x7F") return;
  InsertText(Text);
}

void TCustomEdit::DoEnter() {
  TWinControl::DoEnter();
  // Typed text comes through the desktop's input method from now on.
  if (Backend()) Backend()->StartTextInput();
  Invalidate();
}

void TCustomEdit::DoExit() {
  TWinControl::DoExit();
  Invalidate();
}
