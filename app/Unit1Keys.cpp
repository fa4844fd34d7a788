// The main window's keyboard: the commands of its buttons and the list's
// own (remove and copy the selected clips, find).
#include <algorithm>
#include <initializer_list>

#include "app/ClipBook.h"
#include "app/ClipFind.h"
#include "app/Unit1.h"
#include "app/Unit3.h"
#include "controls/hemibtn/Hemibtn.h"
#include "vcl/backend/Backend.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/text/Utf8Text.h"

namespace {

bool Only(TShiftState Shift, std::initializer_list<TShiftStateItem> Held) {
  for (const TShiftStateItem F : {ssShift, ssCtrl, ssAlt})
    if (Shift.Contains(F) != (std::find(Held.begin(), Held.end(), F) != Held.end())) return false;
  return true;
}

}  // namespace

bool TForm1::CommandKey(std::uint16_t Key, TShiftState Shift) {
  const bool InList = ActiveControl() == List;
  const bool Finding = FFind && FFind->IsOpen();
  if (Key == VK_RETURN && Only(Shift, {})) {
    ListDblClick(List);
    // Brought up by the hotkey: the clip goes where the user was.
    if (FFromHotKey && !FPasteKeys.empty() && Backend()) {
      FFromHotKey = false;
      Backend()->PasteInto(FPasteKeys);
    }
  } else if (Key == VK_ESCAPE && Only(Shift, {})) {
    if (Finding)
      CloseFind();
    else
      RolClick(Rol);
  } else if (Key == VK_F1 && Only(Shift, {})) {
    Form3->Show();
  } else if (Key == 'F' && Only(Shift, {ssCtrl})) {
    FFind->Open();
  } else if (Finding && !InList && (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT)) {
    // In the find line the keys that move in the list move in it.
    std::uint16_t K = Key;
    List->KeyDown(K, Shift);
  } else if (InList && ((Key == VK_INSERT && Only(Shift, {})) || (Key == 'N' && Only(Shift, {ssCtrl})))) {
    HemisphereButton6Click(HemisphereButton6);
  } else if (InList && Key == VK_DELETE && Only(Shift, {})) {
    RemoveSelected();
  } else if (InList && Key == 'C' && Only(Shift, {ssCtrl})) {
    CopySelected();
  } else {
    return false;
  }
  return true;
}

std::vector<int> TForm1::SelectedRows() const {
  std::vector<int> Rows;
  const int Wanted = List->SelCount();
  for (int I = 0, N = List->Items()->Count(); I < N && static_cast<int>(Rows.size()) < Wanted; ++I)
    if (List->Selected(I)) Rows.push_back(I);
  return Rows;
}

void TForm1::RemoveSelected() {
  const std::vector<int> Rows = SelectedRows();
  if (Rows.empty()) return;
  const TBusyPointer Busy;
  // The clips the rows show, also in a list a find line filters.
  std::vector<int> Clips;
  Clips.reserve(Rows.size());
  for (const int Row : Rows) Clips.push_back(FFind->ClipOf(Row));
  KeepFinding([&] { FBook->Remove(std::move(Clips)); });
}

void TForm1::CopySelected() {
  if (List->SelCount() <= 1) {
    ListDblClick(List);
    return;
  }
  std::string Text;
  for (const int Row : SelectedRows()) {
    if (!Text.empty()) Text += '\n';
    Text += List->Store().View(Row);
  }
  if (TBackend* B = Backend()) B->SetClipboardText(utf8text::ToValidUtf8(Text));
}

void TForm1::KeepFinding(const std::function<void()>& Change) {
  const std::string Text = FFind ? FFind->Text() : std::string();
  if (Text.empty()) {
    Change();
    return;
  }
  const int Row = List->ItemIndex();
  const bool InList = ActiveControl() == List;
  Change();
  FFind->Reopen(Text, Row, InList);
}

void TForm1::CloseFind() {
  if (FFind) FFind->Close();
}

void TForm1::ShowSortState() { HemisphereButton2->SetHint(List->Sorted() ? "Sort (on)" : "Sort (off)"); }

void TForm1::HotKeyPressed(TObject*) {
  Application->Restore();
  // A modal window stays in front of the rest: it is the one brought up.
  if (TCustomForm* Modal = Application->ModalForm()) {
    Modal->BringToFront();
    return;
  }
  if (Height() < 20) RolClick(Rol);
  Show();
  List->SetFocus();
  FFromHotKey = true;
}
