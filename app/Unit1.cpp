#include "app/Unit1.h"

#include <sys/stat.h>

#include "app/ClipFile.h"
#include "app/ClipFind.h"
#include "app/ClipLock.h"
#include "app/ClipSave.h"
#include "app/Session.h"
#include "app/Unit2.h"
#include "app/Unit4.h"
#include "controls/gradient/Backgnd.h"
#include "controls/gradient/Gradient.h"
#include "controls/hemibtn/Hemibtn.h"
#include "vcl/backend/Backend.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Memo.h"
#include "vcl/forms/Dialogs.h"

TForm1* Form1 = nullptr;
TClipPlace TForm1::ClipPlace;
bool TForm1::SaveOnDestroy = true;

namespace {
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

TForm1::~TForm1() = default;

bool TForm1::ReadClips(const std::string& Path) {
  // The clips are read whole before the list changes, so a file that cannot
  // be read (or memory running out) leaves the list as it was. Each line
  // goes from the piece of the file in memory straight into an item store,
  // which then replaces the list's items at once.
  TListItemStore Clips;
  const std::size_t Dropped = ClipFile::ReadClips(Path, [&Clips](std::string_view Clip) { Clips.Append(Clip); });
  List->Items()->Replace(std::move(Clips));
  // A NUL byte ends the text: whatever follows it was not taken in.
  return Dropped == 0;
}

void TForm1::ReadClipFile(const std::string& Path) {
  // Unreadable, out of memory, the list full: the exception leaves it false.
  FClipFileWhole = false;
  FClipFileWhole = ReadClips(Path);
}

std::string TForm1::ListContents() const {
  const TListItemStore& Store = FFind ? FFind->Clips() : List->Store();
  return ClipFile::JoinEach([&Store](auto&& Fn) { Store.ForEach(Fn); });
}

void TForm1::ListChanged() {
  if (FSession) FSession->Changed();
}

void TForm1::FormCreate(TObject*) {
  Application->SetHintColor(OrangeHints);
  ShowSortState();
  FFind = std::make_unique<TFindLine>(List, Label2);
  Application->OnHotKey = TNotifyEvent([this](TObject* Sender) { HotKeyPressed(Sender); });
  if (ClipPlace.Directory.empty())
    ClipPlace = ChooseClipPlace(std::nullopt, ProcessEnvironment(), ClipFile::ProgramDirectory());
  // Only the holder of the clip file's lock keeps a session and clears what
  // an interrupted save of its own left behind.
  if (ClipPlace.Exclusive) {
    RemoveStaleTemporaries(ClipPlace);
    if (const std::string Session = SessionPath(ClipPlace); !Session.empty())
      FSession = new TSessionKeeper(this, Session, [this](std::string& Contents) {
        // Every clip, also those a find line hides.
        const TListItemStore& Store = FFind ? FFind->Clips() : List->Store();
        ClipFile::JoinEachInto(Contents, [&Store](auto&& Fn) { Store.ForEach(Fn); });
      });
  }
  // A file that cannot be read is reported here, and the start goes on.
  if (auto Path = ClipFile::Find(ClipPlace.Directory, ClipPlace.Name))
    Application->Protect([&] { ReadClipFile(*Path); });
  OfferUnfinishedSession();
}

void TForm1::OfferUnfinishedSession() {
  if (!FSession) return;
  const std::string& Session = FSession->Path();
  // Anything but a file at the session's path is moved aside, and said so,
  // before the path is read or written.
  if (const std::string Note = ClearSessionPath(Session); !Note.empty()) ShowMessage(Note);
  struct stat Info {};
  if (lstat(Session.c_str(), &Info) != 0) return;
  std::size_t Count = 0;
  const bool Readable =
      Application->Protect([&] { ClipFile::ReadClips(Session, [&Count](std::string_view) { ++Count; }); });
  // Older than the clip file (the end was cut short after the clip file was
  // written) or unreadable: nothing to offer; kept aside all the same, since
  // the next snapshot would replace it.
  if (!Readable || !IsUnfinishedSession(Session, ClipPlace.Path())) {
    SetSessionAside(Session);
    return;
  }
  const std::string Question =
      "Pellox did not end properly last time. Restore the " + std::to_string(Count) + " clips it had then?";
  bool Whole = false;
  if (MessageDlg(Question, {mbYes, mbNo}) == mrYes) Application->Protect([&] { Whole = ReadClips(Session); });
  // Declined, or not all taken in: kept under a dated name, never offered
  // again. Taken in whole, it stays the session's file until the clips are
  // saved.
  if (!Whole) SetSessionAside(Session);
}

void TForm1::FormDestroy(TObject*) {
  Application->OnHotKey = nullptr;
  if (!SaveOnDestroy) return;
  CloseFind();
  if (FSession) FSession->Stop();
  const TSaveOutcome Outcome = SaveClipFile(ClipPlace, ListContents(), !FClipFileWhole);
  // The session's clips are safe in the clip file or a recovery file; when
  // they are in neither, its file stays and is offered at the next start.
  if (FSession && Outcome.Safe()) FSession->Remove();
  if (!Outcome.Saved) {
    if (Outcome.Recovery.empty()) throw Exception(Outcome.Error);
    throw Exception(Outcome.Error + "\rThe clips were saved in " + Outcome.Recovery);
  }
  if (!Outcome.Backup.empty())
    ShowMessage("The clip file had not been read completely. Its old contents were kept in\r" + Outcome.Backup);
}

void TForm1::HmmClick(TObject*) { Form2->Show(); }

void TForm1::TerClick(TObject*) { Close(); }

void TForm1::MinClick(TObject*) { Application->Minimize(); }

void TForm1::RolClick(TObject*) { SetHeight(Height() < 20 ? FullHeight : RolledHeight); }

void TForm1::HemisphereButton6Click(TObject*) {
  CloseFind();
  const std::vector<std::string> Texts = Form4->Ask();
  if (Texts.empty()) return;
  // Each text goes in, until the list is full; what went in is a change.
  try {
    for (const std::string& Text : Texts) List->Items()->Add(Text);
  } catch (...) {
    ListChanged();
    throw;
  }
  ListChanged();
}

void TForm1::HemisphereButton7Click(TObject*) {
  CloseFind();
  if (List->Items()->Count() == 0) return;
  const TBusyPointer Busy;
  List->Items()->Clear();
  ListChanged();
}

void TForm1::ZClick(TObject*) {
  const int Index = List->ItemIndex();
  if (Index < 0) return;
  // The clip the row shows, also in a list a find line filters.
  FFind->RemoveRows({Index});
  ListChanged();
}

void TForm1::ListDblClick(TObject*) {
  const int Index = List->ItemIndex();
  // The clip as the list shares it (a long clip uncopied), from here on held
  // by the memo, the clipboard and every transfer of it to another program.
  if (Index >= 0) Edit1->SetText(List->Store().SharedItem(Index));
  Edit1->SelectAll();
  Edit1->CopyToClipboard();
}

bool TForm1::DialogKey(std::uint16_t Key, TShiftState Shift) { return CommandKey(Key, Shift); }

void TForm1::HemisphereButton2Click(TObject*) {
  CloseFind();
  const TBusyPointer Busy;
  List->SetSorted(!List->Sorted());
  ShowSortState();
  if (List->Sorted()) ListChanged();  // switched off, the order stays
}

void TForm1::RestClick(TObject*) {
  CloseFind();
  auto Path = ClipFile::Find(ClipPlace.Directory, ClipPlace.Name);
  if (!Path) {
    ShowMessage(std::string("No clips to restore.") + '\r' + "Better luck next time!:)");
    return;
  }
  // The list changes even when the file is taken in only in part.
  const TBusyPointer Busy;
  try {
    ReadClipFile(*Path);
  } catch (...) {
    ListChanged();
    throw;
  }
  ListChanged();
}

void TForm1::DfGradient1MouseMove(TObject*, TShiftState Shift, int, int) {
  if (!Shift.Contains(ssLeft)) return;
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
}
