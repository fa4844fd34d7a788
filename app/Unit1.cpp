#include "app/Unit1.h"

#include "app/ClipFile.h"
#include "app/Unit2.h"
#include "app/Unit4.h"
#include "controls/gradient/Backgnd.h"
#include "controls/gradient/Gradient.h"
#include "controls/hemibtn/Hemibtn.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Memo.h"
#include "vcl/forms/Dialogs.h"

TForm1* Form1 = nullptr;
std::string TForm1::ClipDirectory;
bool TForm1::SaveOnDestroy = true;

namespace {
// The clip file is looked for as "Varnoth.MAN" and written as "Varnoth.Man";
// names are matched without regard to case, so both are the same file.
constexpr const char* ReadName = "Varnoth.MAN";
constexpr const char* WriteName = "Varnoth.Man";
constexpr TColor OrangeHints = 0x80FF;
constexpr int RolledHeight = 19;
constexpr int FullHeight = 235;
}  // namespace

const TClassInfo& TForm1::StaticClassInfo() {
  using F = TForm1;
  static const TClassInfo Info = TClassInfoBuilder<F>("TForm1", &TForm::StaticClassInfo())
                                     .Field("Background1", &F::Background1)
                                     .Field("DfGradient1", &F::DfGradient1)
                                     .Field("Hmm", &F::Hmm)
                                     .Field("Ter", &F::Ter)
                                     .Field("Min", &F::Min)
                                     .Field("Rol", &F::Rol)
                                     .Field("HemisphereButton6", &F::HemisphereButton6)
                                     .Field("HemisphereButton7", &F::HemisphereButton7)
                                     .Field("Z", &F::Z)
                                     .Field("Label2", &F::Label2)
                                     .Field("Label1", &F::Label1)
                                     .Field("HemisphereButton1", &F::HemisphereButton1)
                                     .Field("HemisphereButton2", &F::HemisphereButton2)
                                     .Field("Rest", &F::Rest)
                                     .Field("Edit1", &F::Edit1)
                                     .Field("List", &F::List)
                                     .Method("FormCreate", &F::FormCreate)
                                     .Method("FormDestroy", &F::FormDestroy)
                                     .Method("HmmClick", &F::HmmClick)
                                     .Method("TerClick", &F::TerClick)
                                     .Method("MinClick", &F::MinClick)
                                     .Method("RolClick", &F::RolClick)
                                     .Method("HemisphereButton6Click", &F::HemisphereButton6Click)
                                     .Method("HemisphereButton7Click", &F::HemisphereButton7Click)
                                     .Method("ZClick", &F::ZClick)
                                     .Method("ListDblClick", &F::ListDblClick)
                                     .Method("HemisphereButton2Click", &F::HemisphereButton2Click)
                                     .Method("RestClick", &F::RestClick)
                                     .Method("DfGradient1MouseMove", &F::DfGradient1MouseMove)
                                     .Build();
  return Info;
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {}

void TForm1::ReadClips(const std::string& Path) {
  // The file is read whole before the list changes, so a file that cannot be
  // read leaves the list as it was. A list that refuses a line keeps what was
  // added before it; the exception reports the rest as lost.
  const std::vector<std::string> Clips = ClipFile::Split(ClipFile::ReadAll(Path));
  TStrings* Items = List->Items();
  Items->BeginUpdate();
  try {
    Items->Clear();
    for (const std::string& Clip : Clips) Items->Add(Clip);
  } catch (...) {
    Items->EndUpdate();
    throw;
  }
  Items->EndUpdate();
}

void TForm1::FormCreate(TObject*) {
  Application->SetHintColor(OrangeHints);
  if (ClipDirectory.empty()) ClipDirectory = ClipFile::ProgramDirectory();
  if (auto Path = ClipFile::Find(ClipDirectory, ReadName)) ReadClips(*Path);
}

void TForm1::FormDestroy(TObject*) {
  if (!SaveOnDestroy) return;
  const std::string Path = ClipFile::Find(ClipDirectory, WriteName).value_or(ClipDirectory + WriteName);
  const TListItemStore& Store = List->Store();
  ClipFile::WriteAll(
      Path, ClipFile::Join(static_cast<std::size_t>(Store.Count()),
                           [&](std::size_t I) -> const std::string& { return Store.Get(static_cast<int>(I)); }));
}

void TForm1::HmmClick(TObject*) { Form2->Show(); }

void TForm1::TerClick(TObject*) { Close(); }

void TForm1::MinClick(TObject*) { Application->Minimize(); }

void TForm1::RolClick(TObject*) { SetHeight(Height() < 20 ? FullHeight : RolledHeight); }

void TForm1::HemisphereButton6Click(TObject*) {
  Form4->ShowModal();
  Form4->Edit1->SetText("Enter the text");
  Form4->Edit1->SelectAll();
}

void TForm1::HemisphereButton7Click(TObject*) { List->Items()->Clear(); }

void TForm1::ZClick(TObject*) {
  const int Index = List->ItemIndex();
  if (Index >= 0) List->Items()->Delete(Index);
}

void TForm1::ListDblClick(TObject*) {
  const int Index = List->ItemIndex();
  if (Index >= 0) Edit1->SetText(List->Items()->Get(Index));
  Edit1->SelectAll();
  Edit1->CopyToClipboard();
}

bool TForm1::DialogKey(std::uint16_t Key, TShiftState) {
  if (Key != VK_RETURN) return false;
  ListDblClick(List);
  return true;
}

void TForm1::HemisphereButton2Click(TObject*) { List->SetSorted(!List->Sorted()); }

void TForm1::RestClick(TObject*) {
  if (auto Path = ClipFile::Find(ClipDirectory, ReadName))
    ReadClips(*Path);
  else
    ShowMessage(std::string("No clips to restore.") + '\r' + "Better luck next time!:)");
}

void TForm1::DfGradient1MouseMove(TObject*, TShiftState Shift, int, int) {
  if (!Shift.Contains(ssLeft)) return;
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
}
