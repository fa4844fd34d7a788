// Finding clips by a piece of their text, without regard to letter case.
//
// TClipMatcher is the search: it folds every clip once (the collation's
// case folding, every alphabet) into one buffer, and answers each text
// typed with the indexes of the clips that contain it. A text that contains
// the one before (a letter typed on) looks only among the clips found for
// that one; going back (a letter erased) returns the answer kept for the
// shorter text. So a key costs at most one pass over the folded bytes.
//
// FIXME: at a million clips the first letter typed costs about 0.3 s (the
// folding of every clip and one search), above the 50 ms a key should take;
// a folded copy kept in step with the list, made ahead of the first key,
// would leave only the search.
//
// TFindLine is the find line of the main window: while it is open the list
// box shows only the clips found, and every clip lives in the find line's
// store; ClipOf maps a row of the list to its clip in that store.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/controls/ListItems.h"

class TEdit;
class TLabel;
class TListBox;

// Letter case folded for matching, through the collation's folding. Made
// once per search: it opens the locale's tables.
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

class TClipMatcher {
public:
  // Folds every clip of Clips with Fold, which must outlive the matcher;
  // the store may change afterwards only through Remove.
  TClipMatcher(const TListItemStore& Clips, const TCaseFolding& Fold);

  // The indexes of the clips that contain Text (any case), in the store's
  // order; every clip for an empty text. Valid until the next call.
  const std::vector<int>& Find(std::string_view Text);
  // The clips at Indexes (ascending) were removed from the store.
  void Remove(const std::vector<int>& Indexes);
  int Count() const { return static_cast<int>(FStarts.size()) - 1; }

private:
  // Appends to Found the clips from Candidates (all when null) whose folded
  // text holds Needle.
  void Search(const std::string& Needle, const std::vector<int>* Candidates, std::vector<int>& Found) const;

  const TCaseFolding& FFold;
  std::string FFolded;               // every clip folded, each followed by a NUL byte
  std::vector<std::size_t> FStarts;  // where each clip starts in FFolded, and the end
  // The answers kept: each text holds the one before it.
  struct TAnswer {
    std::string Needle;  // folded
    std::vector<int> Found;
  };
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
  // Removes the clips shown at Rows (ascending) from the store and the list.
  void RemoveRows(const std::vector<int>& Rows);
  TEdit* Edit() const { return FEdit; }

private:
  void Show(const std::vector<int>& Found);

  TListBox* FList;
  TLabel* FCaption;
  TEdit* FEdit = nullptr;  // made at the first opening, owned by the window
  bool FOpen = false;
  bool FFiltered = false;  // the list shows the clips found, FClips holds them all
  TListItemStore FClips;   // while open: every clip
  // Made at the first opening and kept: setting up the locale's tables
  // costs more than folding a million clips.
  std::unique_ptr<TCaseFolding> FFold;
  std::unique_ptr<TClipMatcher> FMatcher;
  std::vector<int> FShown;  // the clip of each row while open
};
