#include "app/ClipBook.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "app/ClipLock.h"
#include "app/ClipMerge.h"
#include "app/ClipSync.h"
#include "app/ClipWatch.h"
#include "app/Session.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Guards.h"

// ---- TStoreClipList ----

int TStoreClipList::Add(std::string_view Text) {
  const int Index = FItems.Keyed() ? FItems.SortedPlace(Text) : FItems.Count();
  FItems.Insert(Index, Text);
  return Index;
}

void TStoreClipList::Insert(int Index, std::string_view Text) { FItems.Insert(Index, Text); }

void TStoreClipList::Put(int Index, std::string_view Text) { FItems.Put(Index, Text); }

void TStoreClipList::Delete(int Index) {
  FItems.Delete(Index);
  if (FFocused >= FItems.Count()) FFocused = FItems.Count() - 1;
}

void TStoreClipList::Exchange(TListItemStore& Items) {
  FItems.SwapItems(Items);
  if (FItems.Keyed()) FItems.Sort();
  FFocused = -1;
}

void TStoreClipList::SetSorted(bool Value) {
  FItems.SetKeyed(Value);
  if (Value) FItems.Sort();
}

// ---- Files ----

namespace {

ClipMerge::TLines ViewsOf(const TListItemStore& Store) {
  ClipMerge::TLines Lines;
  Lines.reserve(static_cast<std::size_t>(Store.Count()));
  Store.ForEach([&Lines](std::string_view Clip) { Lines.push_back(Clip); });
  return Lines;
}

bool SameClips(const TListItemStore& Items, const ClipMerge::TLines& Clips) {
  if (static_cast<std::size_t>(Items.Count()) != Clips.size()) return false;
  std::size_t I = 0;
  return Items.FindFrom(0, [&](std::string_view Clip) { return Clip != Clips[I++]; }) < 0;
}

// A directory in Directory named Name in any letter case (which the
// clip file's name would denote), or empty.
std::string DirectoryNamedAs(const std::string& Directory, const std::string& Name) {
  std::unique_ptr<DIR, int (*)(DIR*)> Dir(opendir(Directory.c_str()), closedir);
  if (!Dir) return {};
  while (dirent* Entry = readdir(Dir.get())) {
    if (strcasecmp(Entry->d_name, Name.c_str()) != 0) continue;
    struct stat Info {};
    const std::string Path = Directory + Entry->d_name;
    if (stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)) return Path;
  }
  return {};
}

}  // namespace

// ---- TClipBook ----

TClipBook::TClipBook(TClipPlace Place, TClipList& List, TClipBookOptions Options)
    : FPlace(std::move(Place)), FList(List), FOptions(std::move(Options)) {}

TClipBook::~TClipBook() {
  if (FSync) FSync->Stop();
}

std::string TClipBook::SessionPath() const { return ::SessionPath(FPlace); }

std::string TClipBook::LockPath() const { return ::LockPath(FPlace); }

void TClipBook::Open() {
  FOpened = true;
  // A directory in the clip file's place, or no directory for it, is said
  // at once, not only when the clips cannot be saved at the end.
  const std::string Path = ClipPath();
  struct stat Info {};
  if (const std::string Directory = DirectoryNamedAs(FPlace.Directory, FPlace.Name); !Directory.empty())
    FWarnings.push_back("Cannot create file " + Directory + "\r" + std::strerror(EISDIR));
  else if (!FPlace.MakeDirectory && stat(FPlace.Directory.c_str(), &Info) != 0)
    FWarnings.push_back("Cannot create file " + Path + "\r" + std::strerror(ENOENT));
  // Only the holder of the clip file's lock keeps a session and clears what
  // an interrupted save of its own left behind.
  if (!FPlace.Exclusive) {
    FWarnings.push_back("No lock could be held on the clip file: another Pellox may write over its clips.");
  } else {
    RemoveStaleTemporaries(FPlace);
    const std::string Session = SessionPath();
    if (!Session.empty() && MakeDirectories(FPlace.StateDirectory))
      FSession = std::make_unique<TSessionKeeper>(nullptr, Session, [this] { return FList.Store().SharedCopy(); });
    else
      FWarnings.push_back("No session snapshots can be kept (no state directory): a crash loses the changes made.");
  }
  if (FOptions.Quiet) FWarnings.clear();
  for (const std::string& W : FWarnings) {
    std::string Line = W;
    std::replace(Line.begin(), Line.end(), '\r', ' ');
    std::fprintf(stderr, "pellox: %s\n", Line.c_str());
  }
  if (FOptions.Sync) FSync = std::make_unique<TClipSyncWriter>(FPlace);
  StartWatch();
  // The base is the file as found, also when it cannot be read (a change
  // that makes it readable is then taken in).
  FBaseIdentity = IdentifyFile(Path);
}

void TClipBook::ReadAtStart() {
  if (auto Found = ClipFile::Find(FPlace.Directory, FPlace.Name)) {
    TListItemStore Items;
    FClipFileWhole = false;  // unreadable, out of memory, the list full: stays false
    const bool Whole = ReadInto(*Found, Items);
    FBase = Items.SharedCopy();
    FList.Replace(std::move(Items));
    FClipFileWhole = Whole;
  }
  MergeConflictCopies();
}

bool TClipBook::ReadInto(const std::string& Path, TListItemStore& Items) const {
  const std::size_t Dropped = ClipFile::ReadClips(Path, [&Items](std::string_view Clip) { Items.Append(Clip); });
  // A NUL byte ends the text: whatever follows it was not taken in.
  return Dropped == 0;
}

void TClipBook::SetBase(TListItemStore Clips, const TFileIdentity& Identity) {
  FBase = std::move(Clips);
  FBaseIdentity = Identity;
}

std::string TClipBook::Contents() const {
  const TListItemStore& Store = FList.Store();
  return ClipFile::JoinEach([&Store](auto&& Fn) { Store.ForEach(Fn); });
}

// ---- The session offered after a crash ----

void TClipBook::OfferUnfinishedSession(const std::function<bool(std::size_t Count)>& Ask) {
  if (!FSession) return;
  const std::string& Session = FSession->Path();
  // Anything but a file at the session's path is moved aside, and said so
  // once, before the path is read or written.
  if (std::string Note = ClearSessionPath(Session); !Note.empty()) {
    std::fprintf(stderr, "pellox: %s\n", Note.c_str());
    FWarnings.push_back(std::move(Note));
  }
  struct stat Info {};
  if (lstat(Session.c_str(), &Info) != 0) return;
  std::size_t Count = 0;
  bool Readable = true;
  try {
    ClipFile::ReadClips(Session, [&Count](std::string_view) { ++Count; });
  } catch (const std::exception&) {
    Readable = false;
  }
  // Older than the clip file (the end was cut short after the clip file was
  // written) or unreadable: nothing to offer; kept aside all the same, since
  // the next snapshot would replace it.
  if (!Readable || !IsUnfinishedSession(Session, ClipPath())) {
    SetSessionAside(Session);
    return;
  }
  FOffering = true;
  bool Take = false;
  try {
    Take = Ask(Count);
  } catch (...) {
    FOffering = false;
    throw;
  }
  FOffering = false;
  // The program ended while the question was open: Close kept the session.
  if (FClosed) return;
  bool Whole = false;
  // Declined, or not all taken in: kept under a dated name, never offered
  // again. Taken in whole, it stays the session's file until the clips are
  // saved.
  TScopeGuard Aside([&] {
    if (!Whole) SetSessionAside(Session);
  });
  if (!Take) return;
  TListItemStore Items;
  const bool Read = ReadInto(Session, Items);
  ReplaceWhole(std::move(Items), false);
  Whole = Read;
}

// ---- The end ----

TSaveOutcome TClipBook::Close() {
  TSaveOutcome Outcome;
  Outcome.Saved = true;
  if (FClosed) return Outcome;
  FClosed = true;
  if (FSync) {
    FSync->Flush();
    CollectSync();
    FSync->Stop();
  }
  // The program ended while it asked about an unfinished session (the
  // display went away): nothing of this run is worth keeping over it, so
  // the session is kept under a dated name and the clip file is not
  // written with the list read at start.
  if (FOffering) {
    if (FSession) {
      FSession->Stop();
      SetSessionAside(FSession->Path());
    }
    return Outcome;
  }
  if (!FOptions.SaveAtEnd) return Outcome;
  if (FSession) FSession->Stop();
  Outcome = Save();
  // The session's clips are safe in the clip file or a recovery file; when
  // they are in neither, its file stays and is offered at the next start.
  if (FSession && Outcome.Safe()) FSession->Remove();
  return Outcome;
}

TSaveOutcome TClipBook::Save() {
  ClipFile::TFileOps& Ops = FOptions.FileOps ? *FOptions.FileOps : ClipFile::TFileOps::System();
  // Never over a change another program made that was not taken in: the
  // file is taken in, and the save gives up when the file changed again by
  // the moment the new one would take its place; then once more. A file
  // that keeps changing is written over after a few tries, with every change
  // taken in up to the last.
  constexpr int CheckedTries = 8;
  TSaveOutcome Outcome;
  std::string Backup;
  for (int Try = 0;; ++Try) {
    Protected([this] {
      MergeConflictCopies();
      TakeIn();
    });
    const bool Check = Try < CheckedTries;
    // A file not read whole is kept as a backup once.
    Outcome =
        SaveClipFile(FPlace, Contents(), !FClipFileWhole && Backup.empty(), Check ? &FBaseIdentity : nullptr, Ops);
    if (Backup.empty()) Backup = Outcome.Backup;
    if (!Outcome.Changed) break;
  }
  Outcome.Backup = Backup;
  if (Outcome.Saved) {
    if (FOptions.Saved) FOptions.Saved();
    TListItemStore Clips = FList.Store().SharedCopy();
    MoveConflictCopiesAway(Clips);
    SetBase(std::move(Clips), IdentifyFile(ClipPath()));
    FBaseGeneration = FGeneration;
    FClipFileWhole = true;
  }
  return Outcome;
}

void TClipBook::Protected(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "pellox: %s\n", E.what());
  }
}

// ---- Commands ----

void TClipBook::Changed() {
  ++FGeneration;
  if (FSession) FSession->Changed();
  if (FSync && !FClosed) {
    FSavePending = true;
    if (OnSaveDue) OnSaveDue();
  }
  if (OnChange) OnChange();
}

void TClipBook::Push(TStep Step) {
  FUndo.push_back(std::move(Step));
  FRedo.clear();
  // The steps that keep a whole list (Clear, Restore, a file taken in) are
  // kept while together they hold no more than HistoryClips clips, so that
  // Clear and Restore pressed again and again on a long list do not fill
  // the memory; at least the latest one always stays.
  std::size_t Held = 0;
  std::size_t Keep = FUndo.size();
  for (std::size_t I = FUndo.size(); I-- > 0;) {
    Held += static_cast<std::size_t>(FUndo[I].Other.Count());
    if (Held > FOptions.HistoryClips && I + 1 < FUndo.size()) break;
    Keep = FUndo.size() - I;
  }
  Keep = std::min(Keep, HistoryDepth);
  if (Keep < FUndo.size()) FUndo.erase(FUndo.begin(), FUndo.end() - static_cast<std::ptrdiff_t>(Keep));
}

void TClipBook::Apply(const TEdit& Edit, bool Forward) {
  if (Edit.Insert == Forward)
    FList.Insert(Edit.Index, Edit.Text);
  else
    FList.Delete(Edit.Index);
}

int TClipBook::Add(std::string_view Text) {
  const int Index = FList.Add(Text);
  TStep Step;
  Step.Edits.push_back(TEdit{true, Index, std::string(Text)});
  Push(std::move(Step));
  FList.SetFocused(Index);
  Changed();
  return Index;
}

int TClipBook::Replace(int Index, std::string_view Text) {
  if (Index < 0 || Index >= FList.Count()) return Index;
  TStep Step;
  Step.Edits.push_back(TEdit{false, Index, std::string(FList.View(Index))});
  int At = Index;
  if (FList.Sorted()) {
    FList.Delete(Index);
    At = FList.Add(Text);
  } else {
    FList.Put(Index, Text);
  }
  Step.Edits.push_back(TEdit{true, At, std::string(Text)});
  Push(std::move(Step));
  FList.SetFocused(At);
  Changed();
  return At;
}

int TClipBook::Move(int Index, int Delta) {
  if (FList.Sorted() || Index < 0 || Index >= FList.Count()) return Index;
  const int To = std::clamp(Index + Delta, 0, FList.Count() - 1);
  if (To == Index) return Index;
  const std::string Text(FList.View(Index));
  FList.Delete(Index);
  FList.Insert(To, Text);
  TStep Step;
  Step.Edits.push_back(TEdit{false, Index, Text});
  Step.Edits.push_back(TEdit{true, To, Text});
  Push(std::move(Step));
  FList.SetFocused(To);
  Changed();
  return To;
}

void TClipBook::Remove(std::vector<int> Indexes) {
  std::sort(Indexes.begin(), Indexes.end(), std::greater<int>());
  Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
  TStep Step;
  for (const int Index : Indexes) {
    if (Index < 0 || Index >= FList.Count()) continue;
    Step.Edits.push_back(TEdit{false, Index, std::string(FList.View(Index))});
    FList.Delete(Index);
  }
  if (Step.Edits.empty()) return;
  Push(std::move(Step));
  Changed();
}

void TClipBook::Clear() {
  if (FList.Count() == 0) return;
  ReplaceWhole(TListItemStore(), false);
}

bool TClipBook::Restore() {
  const auto Found = ClipFile::Find(FPlace.Directory, FPlace.Name);
  if (!Found) return false;
  const TFileIdentity Identity = IdentifyFile(*Found);
  TListItemStore Items;
  bool Whole = true;
  // The file as it was last read or written (the same file, size and
  // times, as the watch tells a change): its clips are the base's, shared
  // instead of read again (a Clear undone by Restore costs no new copy).
  if (Identity.Exists && Identity == FBaseIdentity && FClipFileWhole)
    Items = FBase.SharedCopy();
  else
    Whole = ReadInto(*Found, Items);
  TListItemStore Clips = Items.SharedCopy();
  try {
    ReplaceWhole(std::move(Items), false);
  } catch (...) {
    SetBase(std::move(Clips), Identity);
    FClipFileWhole = false;
    throw;
  }
  SetBase(std::move(Clips), Identity);
  FBaseGeneration = FGeneration;
  FClipFileWhole = Whole;
  return true;
}

void TClipBook::SetSorted(bool Value) {
  if (Value == FList.Sorted()) return;
  TStep Step;
  if (Value) {
    Step.Kind = TStep::skSortOn;
    Step.Other = CopyOfList();
  } else {
    Step.Kind = TStep::skSortOff;
  }
  FList.SetSorted(Value);
  Push(std::move(Step));
  // Switched off, the order stays: nothing to snapshot.
  if (Value) Changed();
}

TListItemStore TClipBook::CopyOfList() const {
  TListItemStore Copy;
  FList.Store().ForEach([&Copy](std::string_view Clip) { Copy.Append(Clip); });
  return Copy;
}

void TClipBook::ReplaceWhole(TListItemStore&& Items, bool KeepView) {
  const int Focus = FList.Focused();
  const int Top = FList.TopIndex();
  const std::string Focused = Focus >= 0 && Focus < FList.Count() ? std::string(FList.View(Focus)) : std::string();
  TStep Step;
  Step.Kind = TStep::skWhole;
  Step.Other = std::move(Items);
  // A list too short for the items takes what fits and throws: that is
  // the step all the same.
  TScopeGuard Record([&] {
    Push(std::move(Step));
    Changed();
  });
  // The list's items go into the step, not copied.
  FList.Exchange(Step.Other);
  if (KeepView && Focus >= 0 && FList.Count() > 0) {
    const int Near = std::min(Focus, FList.Count() - 1);
    const int Found = FList.Store().FindFrom(Near, [&Focused](std::string_view Clip) { return Clip == Focused; });
    if (Found >= 0) FList.SetFocused(Found);
    FList.SetTopIndex(Top);
  }
}

void TClipBook::ApplyMerge(const ClipMerge::TChanges& Changes) {
  if (Changes.Dropped.empty() && Changes.Inserted.empty()) return;
  const int Focus = FList.Focused();
  const int Top = FList.TopIndex();
  const std::string Focused = Focus >= 0 && Focus < FList.Count() ? std::string(FList.View(Focus)) : std::string();
  TStep Step;
  // A list too short for the lines added takes what fits and throws: that
  // is the step all the same.
  TScopeGuard Record([&] {
    Push(std::move(Step));
    Changed();
  });
  for (auto It = Changes.Dropped.rbegin(); It != Changes.Dropped.rend(); ++It) {
    const int Index = static_cast<int>(*It);
    Step.Edits.push_back(TEdit{false, Index, std::string(FList.View(Index))});
    FList.Delete(Index);
  }
  // A sorted list puts each at its sorted place.
  for (const auto& [Place, Text] : Changes.Inserted) {
    int At = static_cast<int>(Place);
    if (FList.Sorted())
      At = FList.Add(Text);
    else
      FList.Insert(At, Text);
    Step.Edits.push_back(TEdit{true, At, std::string(Text)});
  }
  if (Focus >= 0 && FList.Count() > 0) {
    const int Near = std::min(Focus, FList.Count() - 1);
    const int Found = FList.Store().FindFrom(Near, [&Focused](std::string_view Clip) { return Clip == Focused; });
    if (Found >= 0) FList.SetFocused(Found);
    FList.SetTopIndex(Top);
  }
}

bool TClipBook::Undo() {
  if (FUndo.empty()) return false;
  TStep Step = std::move(FUndo.back());
  FUndo.pop_back();
  switch (Step.Kind) {
    case TStep::skEdits:
      for (auto It = Step.Edits.rbegin(); It != Step.Edits.rend(); ++It) Apply(*It, false);
      if (!Step.Edits.empty() && !Step.Edits.front().Insert)
        FList.SetFocused(std::min(Step.Edits.front().Index, FList.Count() - 1));
      break;
    case TStep::skWhole:
      FList.Exchange(Step.Other);
      break;
    case TStep::skSortOn:
      FList.SetSorted(false);
      FList.Exchange(Step.Other);
      break;
    case TStep::skSortOff:
      FList.SetSorted(true);
      break;
  }
  FRedo.push_back(std::move(Step));
  Changed();
  return true;
}

bool TClipBook::Redo() {
  if (FRedo.empty()) return false;
  TStep Step = std::move(FRedo.back());
  FRedo.pop_back();
  switch (Step.Kind) {
    case TStep::skEdits:
      for (const TEdit& E : Step.Edits) Apply(E, true);
      if (!Step.Edits.empty() && Step.Edits.back().Insert) FList.SetFocused(Step.Edits.back().Index);
      break;
    case TStep::skWhole:
      FList.Exchange(Step.Other);
      break;
    case TStep::skSortOn:
      FList.Exchange(Step.Other);
      FList.SetSorted(true);
      break;
    case TStep::skSortOff:
      FList.SetSorted(false);
      break;
  }
  FUndo.push_back(std::move(Step));
  Changed();
  return true;
}

// ---- Changes made by other programs ----

void TClipBook::StartWatch() {
  FWatch = std::make_unique<TClipWatch>(FPlace.Directory, FPlace.Name, FOptions.ForcePoll);
}

int TClipBook::WatchDescriptor() const { return FWatch ? FWatch->Descriptor() : -1; }

unsigned TClipBook::PollInterval() const { return FWatch && FWatch->Polling() ? FOptions.PollInterval : 0; }

void TClipBook::WatchReady() {
  if (!FWatch) return;
  const bool Concerned = FWatch->Drain();
  if (FWatch->Polling() && OnWatchChanged) OnWatchChanged();
  if (Concerned) CheckFile();
}

void TClipBook::CheckFile() {
  if (!FOpened || FClosed || FOffering) return;
  if (FWatch && FWatch->Polling() && FWatch->Retry() && OnWatchChanged) OnWatchChanged();
  // Our own save in progress is not a change of another program's.
  CollectSync();
  if (FSync && FSync->Busy()) return;
  MergeConflictCopies();
  TakeIn();
}

void TClipBook::TakeIn() {
  const std::string Path = ClipPath();
  const TFileIdentity Identity = IdentifyFile(Path);
  if (Identity == FBaseIdentity) return;
  struct stat Info {};
  // Deleted (or not a regular file): nothing to take in. The list stays
  // and is written again at the end; a file made again is compared with
  // the base as any change.
  if (!Identity.Exists || stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) {
    FBaseIdentity = Identity;
    return;
  }
  TListItemStore Items;
  bool Whole = false;
  try {
    Whole = ReadInto(Path, Items);
  } catch (const std::exception&) {
    // Unreadable now: the list stays, and the file is kept as a backup
    // before it is written over.
    FBaseIdentity = Identity;
    FClipFileWhole = false;
    return;
  }
  const ClipMerge::TLines Base = ViewsOf(FBase);
  if (SameClips(Items, Base)) {
    FBaseIdentity = Identity;
    FClipFileWhole = Whole;
    return;
  }
  const bool Merge = ListChangedSinceBase();
  if (Merge) {
    // The merge's changes made to the list, one step; the file's clips are
    // the new base, and the list a new state not yet saved.
    const ClipMerge::TChanges Changes = ClipMerge::MergeChanges(Base, ViewsOf(FList.Store()), ViewsOf(Items));
    SetBase(std::move(Items), Identity);
    FClipFileWhole = Whole;
    ApplyMerge(Changes);
  } else {
    // Taken in whole: the list is the file's again.
    SetBase(Items.SharedCopy(), Identity);
    FClipFileWhole = Whole;
    try {
      ReplaceWhole(std::move(Items), true);
    } catch (...) {
      FBaseGeneration = FGeneration;
      throw;
    }
    FBaseGeneration = FGeneration;
  }
  if (OnTakenIn) OnTakenIn(Merge);
}

// ---- Conflict copies ----

void TClipBook::MergeConflictCopies() {
  if (!FOptions.ConflictCopies.Find) return;
  std::vector<std::string> Copies = FOptions.ConflictCopies.Find(ClipPath());
  std::vector<std::string> Fresh;
  for (std::string& C : Copies)
    if (std::find(FConflictCopies.begin(), FConflictCopies.end(), C) == FConflictCopies.end())
      Fresh.push_back(std::move(C));
  if (Fresh.empty()) return;
  std::unordered_set<std::string> Have;
  FList.Store().ForEach([&Have](std::string_view Clip) { Have.emplace(Clip); });
  TStep Step;
  for (const std::string& Copy : Fresh) {
    std::string Bytes;
    try {
      Bytes = ClipFile::ReadAll(Copy);
    } catch (const std::exception&) {
      continue;  // unreadable: left where it is
    }
    ClipFile::TClipReader Reader(Bytes);
    for (std::string_view Clip; Reader.Next(Clip);) {
      if (!Have.emplace(Clip).second) continue;
      const int At = FList.Add(Clip);
      Step.Edits.push_back(TEdit{true, At, std::string(Clip)});
    }
    FConflictCopies.push_back(Copy);
  }
  if (Step.Edits.empty()) return;
  Push(std::move(Step));
  Changed();
}

void TClipBook::MoveConflictCopiesAway(const TListItemStore& Saved) {
  if (FConflictCopies.empty() || !FOptions.ConflictCopies.MoveAway) return;
  std::unordered_set<std::string_view> InFile;
  Saved.ForEach([&InFile](std::string_view Clip) { InFile.insert(Clip); });
  std::vector<std::string> Left;
  for (const std::string& Copy : FConflictCopies) {
    bool All = true;
    try {
      const std::string Bytes = ClipFile::ReadAll(Copy);
      ClipFile::TClipReader Reader(Bytes);
      for (std::string_view Clip; All && Reader.Next(Clip);) All = InFile.count(Clip) > 0;
    } catch (const std::exception&) {
      All = false;
    }
    // A copy is moved away only once the saved clip file holds every line
    // of it.
    if (!All || !FOptions.ConflictCopies.MoveAway(Copy, FPlace.StateDirectory)) Left.push_back(Copy);
  }
  FConflictCopies = std::move(Left);
}

// ---- --sync ----

int TClipBook::SyncDescriptor() const { return FSync ? FSync->Descriptor() : -1; }

void TClipBook::SaveNow() {
  if (!FSync || FClosed) return;
  CollectSync();
  if (FSync->Busy()) {
    FSavePending = true;  // taken up when the save in progress is done
    return;
  }
  MergeConflictCopies();
  TakeIn();
  FSavePending = false;
  if (!ListChangedSinceBase() && FConflictCopies.empty()) return;
  // Only the items' offsets are copied here; the save's thread joins them.
  FSync->Post(TClipSyncWriter::TJob{FGeneration, FList.Store().SharedCopy(), FBaseIdentity, !FClipFileWhole});
}

void TClipBook::CollectSync() {
  if (!FSync) return;
  std::optional<TClipSyncWriter::TOutcome> Done = FSync->Take();
  if (!Done) return;
  if (Done->Saved) {
    if (FOptions.Saved) FOptions.Saved();
    SetBase(std::move(Done->Clips), Done->Identity);
    FBaseGeneration = Done->Generation;
    FClipFileWhole = true;
    MoveConflictCopiesAway(FBase);
    FSyncError.clear();
  } else if (Done->Changed) {
    FSavePending = true;  // the change is taken in first, then saved
  } else if (Done->Error != FSyncError) {
    FSyncError = Done->Error;
    std::fprintf(stderr, "pellox: %s\n", FSyncError.c_str());
  }
}

void TClipBook::SyncReady() {
  CollectSync();
  if (!FSync || FClosed || FSync->Busy()) return;
  TakeIn();
  if (FSavePending || (ListChangedSinceBase() && FSyncError.empty())) SaveNow();
}

void TClipBook::FlushSync() {
  if (!FSync) return;
  FSync->Flush();
  SyncReady();
  FSync->Flush();
  CollectSync();
}
