// Finding clips by a piece of their text, without regard to letter case.
//
// TClipMatcher is the search: it folds every clip once (the collation's
// case folding, every alphabet), and answers each text typed with the
// indexes of the clips that contain it. A text that contains the one before
// (a letter typed on) looks only among the clips found for that one; going
// back (a letter erased) returns to the answer kept for the shorter text.
// A long list is folded on a thread of its own, from a snapshot of the
// clips' bytes, while the user types; the search goes as far as the clips
// folded so far and takes the rest in later goes, each of a bounded amount
// of work, so that no key waits for the whole list.
//
// TFindLine is the find line of the main window: while it is open the list
// box shows only the clips found, and every clip lives in the find line's
// store; ClipOf maps a row of the list to its clip in that store. The rows
// found come in goes too: the first with the key, the others between the
// program's events, appended to the list.
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vcl/controls/ListItems.h"

class TEdit;
class TLabel;
class TListBox;
class TTimer;

// Letter case folded for matching, through the collation's folding. Made
// once per search: it opens the locale's tables. Its cache is its own: one
// thread uses it.
class TCaseFolding {
public:
  TCaseFolding();
  ~TCaseFolding();
  // Appends Text, folded, as UTF-8 (bytes that are not UTF-8 read as
  // Windows-1252, as everywhere else).
  void Append(std::string& Out, std::string_view Text) const;
  std::string operator()(std::string_view Text) const;

private:
  char32_t Fold(char32_t C) const;
  mutable std::vector<char32_t> FFolded;  // each character's folding once asked; 0: not yet
};

// How much one go of the find line does, and when the folding takes a
// thread of its own.
struct TFindBudget {
  // Clips of at most this many bytes in all are folded at once, on the
  // caller's thread; more are folded on a thread of their own.
  std::size_t FoldAtOnce = std::size_t{1} << 20;
  // One go searches at most this many folded bytes, looks again at this
  // many clips found for a shorter text, and puts this many rows into the
  // list.
  std::size_t Bytes = std::size_t{8} << 20;
  std::size_t Candidates = 200000;
  std::size_t Rows = 50000;
};

class TClipMatcher {
public:
  // Folds the clips of Clips as they stand with Fold, which must outlive the
  // matcher: at once when they hold at most FoldAtOnce bytes, else on a
  // thread of its own (the store may change meanwhile: the thread reads a
  // snapshot of it). Afterwards the clips may change only through Remove.
  TClipMatcher(const TListItemStore& Clips, const TCaseFolding& Fold,
               std::size_t FoldAtOnce = std::numeric_limits<std::size_t>::max());
  // Stops the folding thread.
  ~TClipMatcher();
  TClipMatcher(const TClipMatcher&) = delete;
  TClipMatcher& operator=(const TClipMatcher&) = delete;

  // The indexes of the clips that contain Text (any case), in the store's
  // order; every clip for an empty text. Waits for the folding. Valid until
  // the next call.
  const std::vector<int>& Find(std::string_view Text);

  // The search in goes: Start makes Text (not empty) the text searched,
  // Step searches on within Budget among the clips folded so far, and Found
  // holds the clips found for it so far (valid until the next call of
  // either), a part of Find's answer that only grows until Done.
  void Start(std::string_view Text);
  void Step(const TFindBudget& Budget);
  const std::vector<int>& Found() const;
  // Every clip folded and searched for the text started.
  bool Done() const;
  // Waits for the folding thread to end (and folds what it left undone).
  void WaitFolded();

  // The clips at Indexes (ascending) were removed from the store.
  void Remove(const std::vector<int>& Indexes);
  int Count() const { return FCount; }

private:
  // The folded text of the clips of one block of the store: each followed by
  // a NUL byte, Starts[I] where clip First + I starts, and the end.
  struct TChunk {
    int First = 0;
    int Count = 0;
    std::string Text;
    std::vector<std::size_t> Starts;
  };
  // The answers kept: each text holds the one before it. Every clip below
  // Scanned was searched.
  struct TAnswer {
    std::string Needle;  // folded
    std::vector<int> Found;
    int Scanned = 0;
  };

  static void FoldChunk(const TCaseFolding& Fold, const TListItemStore::TBlockView& Block, TChunk& Chunk);
  void FoldOnThread();
  // The clips folded so far (every clip below it), as the thread says.
  int Folded();
  // The chunk that holds clip I.
  std::size_t ChunkOf(int I) const;
  // Searches A on from A.Scanned, among the clips of Below's answer where
  // it has searched (Below may be null); false once Budget is spent.
  void Advance(TAnswer& A, const TAnswer* Below, const TFindBudget& Budget);

  const TCaseFolding& FFold;
  int FCount = 0;
  std::vector<TChunk> FChunks;
  // Read by the folding thread until it ends; dropped on this thread.
  TListItemStore FSnapshot;
  std::atomic<std::size_t> FReady{0};  // the chunks the thread has folded
  std::atomic<bool> FStop{false};
  std::atomic<bool> FEnded{false};  // the thread has ended, its work done or not
  std::thread FThread;
  std::size_t FChunksFolded = 0;  // FReady as last read
  std::vector<TAnswer> FAnswers;
  std::vector<int> FAll;  // every index, for the empty text
};

class TFindLine {
public:
  // The line takes Caption's place on Caption's parent; List is the list
  // it filters.
  TFindLine(TListBox* List, TLabel* Caption);
  ~TFindLine();
  TFindLine(const TFindLine&) = delete;
  TFindLine& operator=(const TFindLine&) = delete;

  bool IsOpen() const { return FOpen; }
  // Opens the line (the list keeps every clip until a text is typed) and
  // puts the focus in it; when open already, selects its text.
  void Open();
  // Shows every clip again, the focus on the clip that had it among those
  // found.
  void Close();
  // The list shows the clips that hold the line's text.
  void Update();
  // The text typed, or "" while the line is closed.
  std::string Text() const;
  // Opens the line again with Text after a change closed it, the focus on
  // Row of the clips found (the last when fewer) and in the list when
  // FocusList, else in the line.
  void Reopen(const std::string& Text, int Row, bool FocusList);

  // The clip of a row of the list (the row itself while the line is closed).
  int ClipOf(int Row) const;
  // Every clip: the list's items, or while the line is open the store that
  // holds them.
  const TListItemStore& Clips() const;
  TEdit* Edit() const { return FEdit; }

  // How much each go does (the defaults suit a million clips).
  void SetBudget(const TFindBudget& Budget) { FBudget = Budget; }
  // Clips remain to be searched or listed for the text typed (the goes that
  // do it run from a timer of the window).
  bool Searching() const;
  // Searches and lists the rest at once, waiting for the folding.
  void Complete();
  // Waits until every clip is folded (for a caller that measures).
  void WaitFolded();

private:
  // The list shows every clip again (the line stays open).
  void ShowAll();
  // One go: searches on and puts the rows found into the list.
  void Go();

  TListBox* FList;
  TLabel* FCaption;
  TEdit* FEdit = nullptr;    // made at the first opening, owned by the window
  TTimer* FTimer = nullptr;  // runs the goes after the first; made with the edit
  bool FOpen = false;
  bool FFiltered = false;  // the list shows the clips found, FClips holds them all
  TListItemStore FClips;   // while open: every clip
  TFindBudget FBudget;
  // Made at the first opening and kept: setting up the locale's tables
  // costs more than folding a million clips.
  std::unique_ptr<TCaseFolding> FFold;
  std::unique_ptr<TClipMatcher> FMatcher;  // while open
  std::string FShownText;                  // the text the list is filtered by
  std::vector<int> FShown;                 // the clip of each row while filtered
  int FWantedRow = -1;                     // the row to focus once the list holds it
  int FWantedFrom = -1;                    // the focused row then (-1: none yet)
};
