/*
 * Runs the main window, turning clicks, keys, timer ticks and ready file descriptors into calls on
 * the clip book. The book reaches the list box through TListBoxClipList, which closes the find
 * line before it changes anything. While a filter is on, a row number is not a clip number, so
 * handlers convert it with ClipOf before they call the book. FormCreate makes the find line, the
 * list adapter and the book in that order, as each is given the one before; FormDestroy detaches
 * the event sources before it closes the book.
 */
#include "app/Unit1.h"

#include <sys/stat.h>

#include "app/ClipBook.h"
#include "app/ClipFile.h"
#include "app/ClipFind.h"
#include "app/Program.h"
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
#include "vcl/controls/Timer.h"
#include "vcl/forms/Dialogs.h"

TForm1* Form1 = nullptr;

namespace {
constexpr TColor OrangeHints = 0x80FF;
// RolClick tells the two states apart by Height() < 20, so this height must stay below 20 and
// FullHeight must not, or the button would stop toggling.
constexpr int RolledHeight = 19;
constexpr int FullHeight = 235;
// With --sync, a change is saved this long after it (changes made meanwhile
// go with it).
constexpr unsigned SyncDelay = 500;
}  // namespace

// The list box as the clip book's list. While a find line filters it, the
// list box shows the clips found and the find line holds them all: the book
// reads every clip, and a change of the book's shows every clip again first.
class TListBoxClipList : public TClipList {
public:
  // Owns neither object; both must outlive this one. Find may be null, and the list box is then
  // used directly.
  TListBoxClipList(TListBox* List, TFindLine* Find) : FList(List), FFind(Find) {}
  const TListItemStore& Store() const override { return FFind ? FFind->Clips() : FList->Store(); }
  int Add(std::string_view Text) override { return Items()->Add(std::string(Text)); }
  // Index counts among all the clips. That matches the list box's rows because Items() has closed
  // the filter by the time the row is used.
  void Insert(int Index, std::string_view Text) override { Items()->Insert(Index, std::string(Text)); }
  void Put(int Index, std::string_view Text) override { Items()->Put(Index, std::string(Text)); }
  void Delete(int Index) override { Items()->Delete(Index); }
  // The parameter hides the method of the same name, hence the this->.
  void Exchange(TListItemStore& Items) override { this->Items()->Exchange(Items); }
  bool Sorted() const override { return FList->Sorted(); }
  void SetSorted(bool Value) override {
    ShowAll();
    FList->SetSorted(Value);
  }
  // Gives a clip number, not a row: with clips 2 and 7 shown, row 1 gives 7. A negative row,
  // meaning none, is passed on as it is.
  int Focused() const override {
    const int Row = FList->ItemIndex();
    return FFind && Row >= 0 ? FFind->ClipOf(Row) : Row;
  }
  // Focused and scrolled into view.
  void SetFocused(int Index) override {
    ShowAll();
    FList->SetItemIndex(Index);
  }
  // The top row of a filtered list says nothing about a place in the full one, so 0 is given while
  // the find line is open.
  int TopIndex() const override { return FFind && FFind->IsOpen() ? 0 : FList->TopIndex(); }
  void SetTopIndex(int Index) override {
    ShowAll();
    FList->SetTopIndex(Index);
  }

private:
  void ShowAll() {
    if (FFind) FFind->Close();
  }
  // The way to the list box for the methods that change clips. Those that just read use FList or
  // FFind directly, so that asking for the focus or the sort state does not end a search.
  TListBoxStrings* Items() {
    ShowAll();
    return FList->Items();
  }
  TListBox* FList;
  TFindLine* FFind;
};

const TClassInfo& TForm1::StaticClassInfo() {
  using F = TForm1;
  // Built once, at the first call. The names are plain strings that the compiler does not check
  // against the members, so a renamed member needs its string looked at too.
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

// The descriptor callbacks capture this, so none may stay registered after the form is gone. If
// FormDestroy has run, both descriptors are -1 already and this does nothing.
TForm1::~TForm1() { UnwatchClipFile(); }

void TForm1::FormCreate(TObject*) {
  Application->SetHintColor(OrangeHints);
  TProgramSettings& Settings = ProgramSettings();
  // An empty directory means that no place has been chosen yet; one already set in the settings is
  // kept.
  if (Settings.Place.Directory.empty())
    Settings.Place = ChooseClipPlace(std::nullopt, ProcessEnvironment(), ClipFile::ProgramDirectory());
  List->OnKeyDown =
      TKeyEvent([this](TObject* Sender, std::uint16_t& Key, TShiftState Shift) { ListKeyDown(Sender, Key, Shift); });
  ShowSortState();
  FFind = std::make_unique<TFindLine>(List, Label2);
  Application->OnHotKey = TNotifyEvent([this](TObject* Sender) { HotKeyPressed(Sender); });
  FClips = std::make_unique<TListBoxClipList>(List, FFind.get());
  TClipBookOptions Options;
  Options.Sync = Settings.Sync;
  Options.SaveAtEnd = Settings.SaveAtEnd;
  Options.Quiet = Settings.Quiet;
  Options.ConflictCopies = Settings.ConflictCopies;
  Options.Saved = Settings.Saved;
  FBook = std::make_unique<TClipBook>(Settings.Place, *FClips, Options);
  FBook->Open();
  // A file that cannot be read is reported here, and the start goes on.
  Application->Protect([this] { FBook->ReadAtStart(); });
  // After a start that follows a crash: the clips of the last session.
  Application->Protect([this] {
    // The function answers whether to restore. A dialog left with anything but Yes counts as no.
    FBook->OfferUnfinishedSession([](std::size_t Count) {
      const std::string Question =
          "Pellox did not end properly last time. Restore the " + std::to_string(Count) + " clips it had then?";
      return MessageDlg(Question, {mbYes, mbNo}) == mrYes;
    });
  });
  // With the book closed during the steps above, there is nothing to watch and no warning to show.
  if (FBook->Closed()) return;
  WatchClipFile();
  // Every safety net that cannot work is said once.
  if (!FBook->Warnings().empty()) {
    // The warnings go into one message with "\r" between them: A and B give "A\rB".
    std::string Text;
    for (const std::string& W : FBook->Warnings()) Text += (Text.empty() ? "" : "\r") + W;
    ShowMessage(Text);
  }
}

// Runs again whenever the book reports that its watch changed, so it first drops the old
// descriptors. The timers and the book's callbacks are set up once, on the first run.
void TForm1::WatchClipFile() {
  UnwatchClipFile();
  if (!FPollTimer) {
    FPollTimer = new TTimer(this);
    FPollTimer->SetEnabled(false);
    FPollTimer->OnTimer = TNotifyEvent([this](TObject*) { FBook->CheckFile(); });
    FSaveTimer = new TTimer(this);
    FSaveTimer->SetEnabled(false);
    FSaveTimer->SetInterval(SyncDelay);
    // Fires once per wait: it is switched off before saving, so that it does not keep ticking if
    // SaveNow throws, and a save that falls due during the call can start it again.
    FSaveTimer->OnTimer = TNotifyEvent([this](TObject*) {
      FSaveTimer->SetEnabled(false);
      FBook->SaveNow();
    });
    FBook->OnWatchChanged = [this] { WatchClipFile(); };
    // A timer already running is not restarted. Changes at 0, 200 and 400 ms are saved together at
    // about 500 ms, and steady changes cannot put the save off for ever.
    FBook->OnSaveDue = [this] {
      if (!FSaveTimer->Enabled()) FSaveTimer->SetEnabled(true);
    };
  }
  // A negative descriptor means there is none to watch. Both are kept in fields so that
  // UnwatchClipFile can take back the same numbers.
  FWatchFd = FBook->WatchDescriptor();
  if (FWatchFd >= 0) Application->WatchDescriptor(FWatchFd, [this] { FBook->WatchReady(); });
  FSyncFd = FBook->SyncDescriptor();
  if (FSyncFd >= 0) Application->WatchDescriptor(FSyncFd, [this] { FBook->SyncReady(); });
  // Polled only where no descriptor tells of a change.
  if (const unsigned Poll = FBook->PollInterval()) {
    FPollTimer->SetInterval(Poll);
    FPollTimer->SetEnabled(true);
  } else {
    FPollTimer->SetEnabled(false);
  }
}

void TForm1::UnwatchClipFile() {
  if (FWatchFd >= 0 && Application) Application->UnwatchDescriptor(FWatchFd);
  if (FSyncFd >= 0 && Application) Application->UnwatchDescriptor(FSyncFd);
  // Makes a second call harmless; this runs from WatchClipFile, FormDestroy and the destructor.
  FWatchFd = FSyncFd = -1;
}

void TForm1::FormDestroy(TObject*) {
  // The handler captures this form and must not be called once it is being taken down. The timers
  // are stopped below for the same reason, before the book closes.
  Application->OnHotKey = nullptr;
  UnwatchClipFile();
  if (FPollTimer) FPollTimer->SetEnabled(false);
  if (FSaveTimer) FSaveTimer->SetEnabled(false);
  // Null when FormCreate did not get as far as making the book.
  if (!FBook) return;
  // Read again here, because the setting may have changed since FormCreate copied it into the
  // options.
  FBook->SetSaveAtEnd(ProgramSettings().SaveAtEnd);
  const TSaveOutcome Outcome = FBook->Close();
  // A failed save is raised as an exception, which names the recovery file if one was written.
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
  for (const std::string& Text : Form4->Ask()) FBook->Add(Text);
}

void TForm1::HemisphereButton7Click(TObject*) {
  // Comes before the count: a search that found nothing would show 0 rows and the clips would not
  // be cleared.
  CloseFind();
  if (List->Items()->Count() == 0) return;
  const TBusyPointer Busy;
  FBook->Clear();
}

// The row is turned into a clip number before Remove is entered, since changing the list closes
// the find line and rows then count differently.
void TForm1::ZClick(TObject*) {
  const int Index = List->ItemIndex();
  // The clip the row shows, also in a list a find line filters.
  if (Index >= 0) KeepFinding([&] { FBook->Remove({FFind->ClipOf(Index)}); });
}

void TForm1::ListDblClick(TObject*) {
  // This index is used with the list box's own store, which holds the rows as shown, so it needs
  // no ClipOf. With no row focused, the text already in the memo is selected and copied.
  const int Index = List->ItemIndex();
  // The clip as the list shares it (a long clip uncopied), from here on held
  // by the memo, the clipboard and every transfer of it to another program.
  if (Index >= 0) Edit1->SetText(List->Store().SharedItem(Index));
  Edit1->SelectAll();
  Edit1->CopyToClipboard();
}

bool TForm1::DialogKey(std::uint16_t Key, TShiftState Shift) { return CommandKey(Key, Shift); }

void TForm1::ListKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
  // A zero key tells the list box that the key was dealt with, so Alt+Up does not also move the
  // focus.
  if (BookKey(Key, Shift)) Key = 0;
}

// Returns true when the key is one of the book's, even if there was nothing to do, such as Alt+Up
// with no row focused. The modifiers must match: F2 with Ctrl held is not taken.
bool TForm1::BookKey(std::uint16_t Key, TShiftState Shift) {
  const bool Ctrl = Shift.Contains(ssCtrl), Alt = Shift.Contains(ssAlt), Shifted = Shift.Contains(ssShift);
  if (Key == VK_F2 && !Ctrl && !Alt && !Shifted) {
    EditFocused();
  } else if ((Key == VK_UP || Key == VK_DOWN) && Alt && !Ctrl && !Shifted) {
    const int Row = List->ItemIndex();
    if (Row >= 0) FBook->Move(FFind->ClipOf(Row), Key == VK_UP ? -1 : 1);  // shows every clip, the moved one focused
  } else if (Key == 'Z' && Ctrl && !Alt) {
    // Ctrl+Shift+Z does the same as Ctrl+Y.
    if (Shifted)
      FBook->Redo();
    else
      FBook->Undo();
  } else if (Key == 'Y' && Ctrl && !Alt && !Shifted) {
    FBook->Redo();
  } else {
    return false;
  }
  return true;
}

void TForm1::EditFocused() {
  const int Row = List->ItemIndex();
  if (Row < 0) return;
  // Found before Replace below closes the filter, after which the row would stand for another
  // clip.
  const int Index = FFind->ClipOf(Row);
  const std::vector<std::string> Texts = Form4->Ask(std::string(FFind->Clips().View(Index)));
  // No texts back means nothing to store, and the clip stays as it was.
  if (Texts.empty()) return;
  // Several lines pasted: the first replaces the clip, the others are added.
  FBook->Replace(Index, Texts.front());
  // Starts at 1 because the first text went into Replace: with three texts for clip 4, one
  // replaces it and two are added.
  for (std::size_t I = 1; I < Texts.size(); ++I) FBook->Add(Texts[I]);
}

void TForm1::HemisphereButton2Click(TObject*) {
  CloseFind();
  const TBusyPointer Busy;
  FBook->SetSorted(!FBook->Sorted());
  // Comes after the change, so that what is shown follows the book's new state.
  ShowSortState();
}

void TForm1::RestClick(TObject*) {
  CloseFind();
  // Checked before anything is touched: without a clip file the current list stays as it is.
  if (!ClipFile::Find(FBook->Place().Directory, FBook->Place().Name)) {
    ShowMessage(std::string("No clips to restore.") + '\r' + "Better luck next time!:)");
    return;
  }
  // The list changes even when the file is taken in only in part.
  const TBusyPointer Busy;
  FBook->Restore();
}

void TForm1::DfGradient1MouseMove(TObject*, TShiftState Shift, int, int) {
  if (!Shift.Contains(ssLeft)) return;
  // The pressed control holds the mouse capture, which must be let go before the window move can
  // follow the mouse. The message then starts a move as if the title bar had been dragged.
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
}
