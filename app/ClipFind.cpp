#include "app/ClipFind.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/text/CaseFold.h"
#include "vcl/text/Utf8Text.h"

// ---- TCaseFolding ----

TCaseFolding::TCaseFolding() : FFolded(0x10000, 0) {}

TCaseFolding::~TCaseFolding() = default;

void TCaseFolding::Append(std::string& Out, std::string_view Text) const {
  for (std::size_t Pos = 0; Pos < Text.size();) {
    // A run of ASCII bytes is copied and lowered in one go.
    std::size_t End = Pos;
    while (End < Text.size() && static_cast<unsigned char>(Text[End]) < 0x80) ++End;
    if (End > Pos) {
      const std::size_t From = Out.size();
      Out.append(Text.data() + Pos, End - Pos);
      for (std::size_t I = From; I < Out.size(); ++I)
        if (Out[I] >= 'A' && Out[I] <= 'Z') Out[I] = static_cast<char>(Out[I] - 'A' + 'a');
      Pos = End;
      continue;
    }
    std::size_t Length = 0;
    utf8text::AppendUtf8(Out, Fold(utf8text::DecodeAt(Text, Pos, Length)));
    Pos += Length;
  }
}

char32_t TCaseFolding::Fold(char32_t C) const {
  // The shared case folding is a call into the C library: each character
  // of the first plane is asked once (none folds to 0).
  if (C >= FFolded.size()) return text::FoldCase(C);
  char32_t& Folded = FFolded[C];
  if (Folded == 0) Folded = text::FoldCase(C);
  return Folded;
}

std::string TCaseFolding::operator()(std::string_view Text) const {
  std::string Out;
  Append(Out, Text);
  return Out;
}

// ---- TClipMatcher ----

TClipMatcher::TClipMatcher(const TListItemStore& Clips, const TCaseFolding& Fold) : FFold(Fold) {
  FStarts.reserve(static_cast<std::size_t>(Clips.Count()) + 1);
  Clips.ForEach([this](std::string_view Clip) {
    FStarts.push_back(FFolded.size());
    FFold.Append(FFolded, Clip);
    // A clip holds no NUL byte (it ends a clip file's text), and neither
    // does a typed text: a match never runs from one clip into the next.
    FFolded += '\0';
  });
  FStarts.push_back(FFolded.size());
}

void TClipMatcher::Search(const std::string& Needle, const std::vector<int>* Candidates,
                          std::vector<int>& Found) const {
  const char* Text = FFolded.data();
  if (Candidates) {
    for (const int I : *Candidates) {
      const std::size_t Start = FStarts[static_cast<std::size_t>(I)];
      const std::size_t Length = FStarts[static_cast<std::size_t>(I) + 1] - 1 - Start;
      if (memmem(Text + Start, Length, Needle.data(), Needle.size())) Found.push_back(I);
    }
    return;
  }
  // One pass over all the folded bytes; a hit skips the rest of its clip.
  for (std::size_t Pos = 0; Pos < FFolded.size();) {
    const void* Hit = memmem(Text + Pos, FFolded.size() - Pos, Needle.data(), Needle.size());
    if (!Hit) break;
    const std::size_t At = static_cast<std::size_t>(static_cast<const char*>(Hit) - Text);
    const std::size_t I =
        static_cast<std::size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), At) - FStarts.begin()) - 1;
    Found.push_back(static_cast<int>(I));
    Pos = FStarts[I + 1];
  }
}

const std::vector<int>& TClipMatcher::Find(std::string_view Text) {
  std::string Needle = FFold(Text);
  if (Needle.empty()) {
    if (FAll.size() != static_cast<std::size_t>(Count())) {
      FAll.resize(static_cast<std::size_t>(Count()));
      std::iota(FAll.begin(), FAll.end(), 0);
    }
    return FAll;
  }
  // The answers kept whose text this one holds narrow the search.
  while (!FAnswers.empty() && Needle.find(FAnswers.back().Needle) == std::string::npos) FAnswers.pop_back();
  if (!FAnswers.empty() && FAnswers.back().Needle == Needle) return FAnswers.back().Found;
  TAnswer Answer{std::move(Needle), {}};
  Search(Answer.Needle, FAnswers.empty() ? nullptr : &FAnswers.back().Found, Answer.Found);
  FAnswers.push_back(std::move(Answer));
  return FAnswers.back().Found;
}

void TClipMatcher::Remove(const std::vector<int>& Indexes) {
  if (Indexes.empty()) return;
  // The folded text closes up over the clips removed.
  std::string Folded;
  Folded.reserve(FFolded.size());
  std::vector<std::size_t> Starts;
  Starts.reserve(FStarts.size() - Indexes.size());
  auto Gone = Indexes.begin();
  for (int I = 0; I < Count(); ++I) {
    if (Gone != Indexes.end() && *Gone == I) {
      ++Gone;
      continue;
    }
    Starts.push_back(Folded.size());
    const std::size_t S = FStarts[static_cast<std::size_t>(I)];
    Folded.append(FFolded, S, FStarts[static_cast<std::size_t>(I) + 1] - S);
  }
  Starts.push_back(Folded.size());
  FFolded = std::move(Folded);
  FStarts = std::move(Starts);
  // Each answer kept loses the clips removed; the others move down by the
  // number removed before them.
  for (TAnswer& A : FAnswers) {
    std::vector<int> Kept;
    Kept.reserve(A.Found.size());
    auto Below = Indexes.begin();
    for (const int I : A.Found) {
      while (Below != Indexes.end() && *Below < I) ++Below;
      if (Below != Indexes.end() && *Below == I) continue;
      Kept.push_back(I - static_cast<int>(Below - Indexes.begin()));
    }
    A.Found = std::move(Kept);
  }
  FAll.clear();
}

// ---- TFindLine ----

namespace {

// Removes the items at Indexes (ascending) from Store: one by one when they
// are few, else by copying those that stay, so that removing many of a long
// list costs one pass.
void RemoveItems(TListItemStore& Store, const std::vector<int>& Indexes) {
  if (Indexes.size() <= 64) {
    for (auto I = Indexes.rbegin(); I != Indexes.rend(); ++I) Store.Delete(*I);
    return;
  }
  TListItemStore Kept;
  auto Gone = Indexes.begin();
  int I = 0;
  Store.ForEach([&](std::string_view Item) {
    if (Gone != Indexes.end() && *Gone == I)
      ++Gone;
    else
      Kept.Append(Item);
    ++I;
  });
  Store.SwapItems(Kept);
}

}  // namespace

TFindLine::TFindLine(TListBox* List, TLabel* Caption) : FList(List), FCaption(Caption) {}

// The edit belongs to the window and goes with it.
TFindLine::~TFindLine() = default;

void TFindLine::Open() {
  if (!FEdit) {
    TWinControl* Parent = FList->Parent();
    FEdit = new TEdit(Parent);
    FEdit->SetVisible(false);
    FEdit->SetParent(Parent);
    // Over the caption's row, as wide as the list below it.
    FEdit->SetBounds(FList->Left(), FCaption->Top(), FList->Width(), FList->Top() - FCaption->Top() - 4);
    FEdit->SetColor(clBlack);
    FEdit->Font()->SetName(FList->Font()->Name());
    FEdit->Font()->SetHeight(FList->Font()->Height());
    FEdit->Font()->SetColor(clWhite);
    FEdit->SetTabStop(false);
    FEdit->OnChange = TNotifyEvent([this](TObject*) { Update(); });
  }
  if (!FFold) FFold = std::make_unique<TCaseFolding>();
  if (!FOpen) {
    FOpen = true;
    FEdit->SetText("");
    FCaption->SetVisible(false);
    FEdit->SetVisible(true);
  }
  FEdit->SetFocus();
  FEdit->SelectAll();
}

void TFindLine::Close() {
  if (!FOpen) return;
  const int Focused = ClipOf(FList->ItemIndex());
  if (FFiltered) {
    FList->Items()->ExchangeInOrder(FClips);
    FClips.Clear();
    FMatcher.reset();
    FShown.clear();
    FFiltered = false;
  }
  FOpen = false;
  FEdit->SetVisible(false);
  FCaption->SetVisible(true);
  FList->SetFocus();
  if (Focused >= 0) FList->SetItemIndex(Focused);
}

void TFindLine::Update() {
  if (!FOpen) return;
  const std::string Text = FEdit->Text();
  if (Text.empty()) {
    // Every clip again, with the focus where it was.
    if (!FFiltered) return;
    const int Focused = ClipOf(FList->ItemIndex());
    FList->Items()->ExchangeInOrder(FClips);
    FClips.Clear();
    FShown.clear();
    // The list may change now: the folded clips would no longer match it.
    FMatcher.reset();
    FFiltered = false;
    if (Focused >= 0) FList->SetItemIndex(Focused);
    return;
  }
  if (!FFiltered) {
    // The list's items become the store, at the cost of a swap.
    FList->Items()->ExchangeInOrder(FClips);
    FFiltered = true;
    FMatcher = std::make_unique<TClipMatcher>(FClips, *FFold);
  }
  Show(FMatcher->Find(Text));
}

void TFindLine::Show(const std::vector<int>& Found) {
  TListItemStore Rows;
  for (const int I : Found) Rows.Append(FClips.View(I));
  FList->Items()->ExchangeInOrder(Rows);
  FShown = Found;
}

std::string TFindLine::Text() const { return FOpen && FEdit ? FEdit->Text() : std::string(); }

void TFindLine::Reopen(const std::string& Text, int Row, bool FocusList) {
  Open();
  FEdit->SetText(Text);
  Update();
  if (FocusList) FList->SetFocus();
  const int Count = FList->Items()->Count();
  if (Count > 0 && Row >= 0) FList->SetItemIndex(std::min(Row, Count - 1));
}

int TFindLine::ClipOf(int Row) const {
  if (!FFiltered) return Row;
  return Row >= 0 && static_cast<std::size_t>(Row) < FShown.size() ? FShown[static_cast<std::size_t>(Row)] : -1;
}

const TListItemStore& TFindLine::Clips() const { return FFiltered ? FClips : FList->Store(); }

void TFindLine::RemoveRows(const std::vector<int>& Rows) {
  if (Rows.empty()) return;
  const int Row = Rows.front();
  if (!FFiltered) {
    if (Rows.size() <= 64) {
      for (auto I = Rows.rbegin(); I != Rows.rend(); ++I) FList->Items()->Delete(*I);
    } else {
      TListItemStore Kept;
      FList->Items()->ExchangeInOrder(Kept);
      RemoveItems(Kept, Rows);
      FList->Items()->ExchangeInOrder(Kept);
    }
  } else {
    std::vector<int> Gone;
    Gone.reserve(Rows.size());
    for (const int R : Rows) Gone.push_back(ClipOf(R));
    RemoveItems(FClips, Gone);
    FMatcher->Remove(Gone);
    Show(FMatcher->Find(FEdit->Text()));
  }
  // The focus on the row that took the first removed one's place.
  const int Count = FList->Items()->Count();
  if (Count > 0) FList->SetItemIndex(std::min(Row, Count - 1));
}
