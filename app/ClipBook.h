// The clip book: the one owner of the clips and of everything about them.
//
// It knows where the clip file lives and the names of its companion files,
// reads and saves the clips with their rules (ClipFile, ClipSave), keeps the
// session snapshots (Session), the base (the clip file's contents as they
// were last read or written, which tells a change of ours from one of
// another program's), the watch on the clip file (ClipWatch) and the
// history of changes for undo and redo.
//
// The clips themselves live in a TClipList: the main window's list box, or
// a plain item store when there is no window (tests, benchmarks). The book
// is the only writer of that list; every change of it goes through a
// command here, becomes one step of the history and is snapshot.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClipFile.h"
#include "app/ClipMerge.h"
#include "app/ClipPaths.h"
#include "app/ClipSave.h"
#include "vcl/controls/ListItems.h"

class TSessionKeeper;
class TClipWatch;
class TClipSyncWriter;

// Where the clips are held (and shown). Every index is 0..Count-1 unless
// said otherwise.
class TClipList {
public:
  virtual ~TClipList() = default;
  virtual const TListItemStore& Store() const = 0;
  int Count() const { return Store().Count(); }
  std::string_view View(int Index) const { return Store().View(Index); }
  // Adds at the end, or at its sorted place in a sorted list; gives the index.
  virtual int Add(std::string_view Text) = 0;
  // Inserts at Index (0..Count), sorted or not.
  virtual void Insert(int Index, std::string_view Text) = 0;
  virtual void Put(int Index, std::string_view Text) = 0;
  virtual void Delete(int Index) = 0;
  // Takes Items as the whole list (sorted when the list is) and gives the
  // items it held back in Items, nothing copied; throws, after taking what
  // fits, when they are more than the list may hold.
  virtual void Exchange(TListItemStore& Items) = 0;
  void Replace(TListItemStore&& Items) {
    Exchange(Items);
    Items.Clear();
  }
  virtual bool Sorted() const = 0;
  virtual void SetSorted(bool Value) = 0;
  // The focused item (-1: none) and the first row shown.
  virtual int Focused() const { return -1; }
  virtual void SetFocused(int) {}
  virtual int TopIndex() const { return 0; }
  virtual void SetTopIndex(int) {}
};

// A list held in memory alone.
class TStoreClipList : public TClipList {
public:
  const TListItemStore& Store() const override { return FItems; }
  int Add(std::string_view Text) override;
  void Insert(int Index, std::string_view Text) override;
  void Put(int Index, std::string_view Text) override;
  void Delete(int Index) override;
  void Exchange(TListItemStore& Items) override;
  bool Sorted() const override { return FItems.Keyed(); }
  void SetSorted(bool Value) override;
  int Focused() const override { return FFocused; }
  void SetFocused(int Index) override { FFocused = Index; }

private:
  TListItemStore FItems;
  int FFocused = -1;
};

// The conflict copies that synchronising tools leave beside a clip file.
// The book merges their lines in and has them moved away once the saved
// clip file holds their lines; empty functions: none are looked for.
struct TConflictCopyOps {
  // The conflict copies of the clip file at ClipPath.
  std::function<std::vector<std::string>(const std::string& ClipPath)> Find;
  // Moves a copy into the state directory; false when it could not.
  std::function<bool(const std::string& CopyPath, const std::string& StateDirectory)> MoveAway;
};

struct TClipBookOptions {
  // Every change is saved to the clip file within about a second.
  bool Sync = false;
  // The clip file is written at the end (not for --screenshot).
  bool SaveAtEnd = true;
  // Missing safety nets are not said (--screenshot, which writes nothing).
  bool Quiet = false;
  // How the clip file is watched: 0 picks inotify where it works, else a
  // poll every PollInterval milliseconds.
  bool ForcePoll = false;
  unsigned PollInterval = 2000;
  TConflictCopyOps ConflictCopies;
  // Called after every save that replaced the clip file (a lock held on the
  // clip file itself moves to the new file).
  std::function<void()> Saved;
  // The clips that the undo steps keeping a whole list (Clear, Restore, a
  // file taken in) may hold together.
  std::size_t HistoryClips = 4000000;
  // The calls that write the clip file at the end (tests make them fail, or
  // change the file as another program would while it is written).
  ClipFile::TFileOps* FileOps = nullptr;
};

class TClipBook {
public:
  TClipBook(TClipPlace Place, TClipList& List, TClipBookOptions Options = {});
  ~TClipBook();
  TClipBook(const TClipBook&) = delete;
  TClipBook& operator=(const TClipBook&) = delete;

  // ---- Where its files are (built here alone) ----
  const TClipPlace& Place() const { return FPlace; }
  std::string ClipPath() const { return FPlace.Path(); }
  std::string SessionPath() const;  // empty without a state directory
  std::string LockPath() const;     // empty without a state directory
  std::string BackupPath() const { return ClipPath() + ".bak"; }

  // ---- Start and end ----
  // Starts the session snapshots and the watch; Warnings() then names
  // every safety net that cannot work (each said on stderr too).
  void Open();
  // Reads the clip file when there is one; throws, with the list as it
  // was, when it cannot be read (or after taking what fits, when the list
  // is full).
  void ReadAtStart();
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  // The unfinished session of a program that did not end properly, if any:
  // Ask(count of its clips) says whether to take its clips in. Declined or
  // not taken in whole, the session file is kept under a dated name. An end
  // of the program while Ask runs keeps it so too and writes nothing.
  void OfferUnfinishedSession(const std::function<bool(std::size_t Count)>& Ask);
  // The end: the snapshots and the watch stop and the clips are saved
  // (unless SetSaveAtEnd(false)); the outcome tells what happened.
  TSaveOutcome Close();
  // Saves the clips now as at the end (merged with the file first when it
  // changed): a backup of a file not read whole, a recovery file when the
  // clip file cannot be written.
  TSaveOutcome Save();
  void SetSaveAtEnd(bool Value) { FOptions.SaveAtEnd = Value; }
  bool Closed() const { return FClosed; }

  // ---- Commands (each one step of the history) ----
  int Add(std::string_view Text);                 // the new clip's index
  int Replace(int Index, std::string_view Text);  // the clip's new index
  int Move(int Index, int Delta);                 // the clip's new index (Sort off)
  void Remove(std::vector<int> Indexes);          // every index once, any order
  void Clear();
  // Reads the clip file again (with --sync as it is now); false when there
  // is none. Throws when it cannot be read, after taking what was read.
  bool Restore();
  void SetSorted(bool Value);
  bool Sorted() const { return FList.Sorted(); }
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  // Drops every step (benchmarks that repeat a change a million clips long).
  void ForgetHistory() {
    FUndo.clear();
    FRedo.clear();
  }
  // The steps kept for undo (the oldest go first).
  static constexpr std::size_t HistoryDepth = 200;

  // ---- The watch ----
  // A descriptor that becomes readable when the clip file's directory
  // changes (-1 in poll mode, or before Open); WatchReady is called then.
  int WatchDescriptor() const;
  // Milliseconds between two looks at the file in poll mode (0: inotify).
  unsigned PollInterval() const;
  void WatchReady();
  // Looks at the clip file now and takes in a change: the poll's tick, and
  // what tests call.
  void CheckFile();
  // The watch changed its mode or descriptor (the directory was made,
  // removed): the loop must take WatchDescriptor and PollInterval again.
  std::function<void()> OnWatchChanged;

  // ---- --sync ----
  // A save is due (a change was made): the program calls SaveNow about a
  // second after the first change. SyncDescriptor is readable when a save
  // made off this thread has finished; SyncReady takes its outcome.
  bool SavePending() const { return FSavePending; }
  void SaveNow();
  int SyncDescriptor() const;
  void SyncReady();
  // Waits until the save in progress has finished and takes its outcome
  // (tests, benchmarks).
  void FlushSync();
  std::function<void()> OnSaveDue;  // a change was made with --sync

  // Called after every change of the list (the window shows it).
  std::function<void()> OnChange;
  // A change read from the file was taken in (merged or whole).
  std::function<void(bool Merged)> OnTakenIn;

  // The clips in the clip file's format.
  std::string Contents() const;
  TSessionKeeper* Session() const { return FSession.get(); }

private:
  struct TEdit {
    bool Insert = false;  // else a delete
    int Index = 0;
    std::string Text;
  };
  struct TStep {
    enum TKind { skEdits, skWhole, skSortOn, skSortOff } Kind = skEdits;
    std::vector<TEdit> Edits;  // skEdits: applied in order; undone backwards
    TListItemStore Other;      // skWhole, skSortOn: the list's items on the other side of the step
  };
  void Apply(const TEdit& Edit, bool Forward);
  void Push(TStep Step);
  void Changed();
  // Replaces the whole list as one step; the focused clip stays focused when
  // it is still there, and the first row shown stays.
  void ReplaceWhole(TListItemStore&& Items, bool KeepView);
  // Makes the changes of a merge to the list, as one step (the focused
  // clip and the first row shown stay as in ReplaceWhole).
  void ApplyMerge(const ClipMerge::TChanges& Changes);
  TListItemStore CopyOfList() const;
  // Reads the file at Path into Items; gives whether the whole of it was
  // taken in (no NUL byte cut it).
  bool ReadInto(const std::string& Path, TListItemStore& Items) const;
  void SetBase(TListItemStore Clips, const TFileIdentity& Identity);
  bool ListChangedSinceBase() const { return FGeneration != FBaseGeneration; }
  // The file at Path changed from the base: takes it in (whole when the
  // list did not change since the base, else merged).
  void TakeIn();
  void MergeConflictCopies();
  void MoveConflictCopiesAway(const TListItemStore& Saved);
  void StartWatch();
  void CollectSync();
  static void Protected(const std::function<void()>& Fn);

  TClipPlace FPlace;
  TClipList& FList;
  TClipBookOptions FOptions;
  std::vector<std::string> FWarnings;
  std::unique_ptr<TSessionKeeper> FSession;
  std::unique_ptr<TClipWatch> FWatch;
  std::unique_ptr<TClipSyncWriter> FSync;
  std::vector<TStep> FUndo, FRedo;
  std::uint64_t FGeneration = 0, FBaseGeneration = 0;
  // The clip file's clips as last read or written: a shared copy of the
  // list's items (or of the items read), whose bytes are the list's own
  // until the list changes them, a block at a time.
  TListItemStore FBase;
  TFileIdentity FBaseIdentity;
  bool FClipFileWhole = true;  // the clip file is all in the list (or there is none)
  bool FOpened = false;
  bool FOffering = false;
  bool FClosed = false;
  bool FSavePending = false;
  std::vector<std::string> FConflictCopies;  // merged in, to be moved once saved
  std::string FSyncError;                    // the last save's failure, said once
};
