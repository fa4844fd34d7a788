#include "app/ClipFind.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Timer.h"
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

TClipMatcher::TClipMatcher(const TListItemStore& Clips, const TCaseFolding& Fold, std::size_t FoldAtOnce)
    : FFold(Fold), FCount(Clips.Count()) {
  // The snapshot shares the store's bytes: nothing is copied here.
  FSnapshot = Clips.SharedCopy();
  FChunks.resize(FSnapshot.BlockCount());
  std::size_t Bytes = 0;
  for (std::size_t C = 0, First = 0; C < FChunks.size(); ++C) {
    const TListItemStore::TBlockView Block = FSnapshot.Block(C);
    FChunks[C].First = static_cast<int>(First);
    FChunks[C].Count = static_cast<int>(Block.Ends.size());
    First += Block.Ends.size();
    Bytes += Block.Text.size();
  }
  if (Bytes <= FoldAtOnce) {
    for (std::size_t C = 0; C < FChunks.size(); ++C) FoldChunk(FFold, FSnapshot.Block(C), FChunks[C]);
    FReady.store(FChunks.size(), std::memory_order_relaxed);
    WaitFolded();
    return;
  }
  FThread = std::thread([this] { FoldOnThread(); });
}

TClipMatcher::~TClipMatcher() {
  FStop.store(true, std::memory_order_relaxed);
  if (FThread.joinable()) FThread.join();
}

void TClipMatcher::FoldChunk(const TCaseFolding& Fold, const TListItemStore::TBlockView& Block, TChunk& Chunk) {
  const std::string_view Text = Block.Text;
  Chunk.Text.reserve(Text.size() + Block.Ends.size());
  Chunk.Starts.reserve(Block.Ends.size() + 1);
  std::size_t From = 0;
  for (const std::uint32_t End : Block.Ends) {
    Chunk.Starts.push_back(Chunk.Text.size());
    Fold.Append(Chunk.Text, Text.substr(From, End - From));
    // A clip holds no NUL byte (it ends a clip file's text), and neither
    // does a typed text: a match never runs from one clip into the next.
    Chunk.Text += '\0';
    From = End;
  }
  Chunk.Starts.push_back(Chunk.Text.size());
}

void TClipMatcher::FoldOnThread() {
  try {
    // A folding of its own: the caller's keeps a cache that is not shared.
    const TCaseFolding Fold;
    for (std::size_t C = 0; C < FChunks.size(); ++C) {
      if (FStop.load(std::memory_order_relaxed)) break;
      FoldChunk(Fold, FSnapshot.Block(C), FChunks[C]);
      // The chunk's text and starts are complete before the count says so.
      FReady.store(C + 1, std::memory_order_release);
    }
  } catch (...) {
    // Out of memory, say: the caller's thread folds the rest (and reports
    // what goes wrong there).
  }
  FEnded.store(true, std::memory_order_release);
}

int TClipMatcher::Folded() {
  if (FChunksFolded < FChunks.size()) {
    FChunksFolded = FReady.load(std::memory_order_acquire);
    if (FChunksFolded == FChunks.size() || FEnded.load(std::memory_order_acquire)) WaitFolded();
  }
  return FChunksFolded < FChunks.size() ? FChunks[FChunksFolded].First : FCount;
}

void TClipMatcher::WaitFolded() {
  if (FThread.joinable()) FThread.join();
  FChunksFolded = FReady.load(std::memory_order_acquire);
  // What the thread left undone (it failed) is folded here.
  for (; FChunksFolded < FChunks.size(); ++FChunksFolded) {
    TChunk& K = FChunks[FChunksFolded];
    K.Text.clear();
    K.Starts.clear();
    FoldChunk(FFold, FSnapshot.Block(FChunksFolded), K);
  }
  FReady.store(FChunksFolded, std::memory_order_relaxed);
  // The store's blocks are its own again: it copies none before a change.
  FSnapshot = TListItemStore();
}

std::size_t TClipMatcher::ChunkOf(int I) const {
  // The last chunk that starts at I or before, past the empty ones.
  auto It = std::upper_bound(FChunks.begin(), FChunks.end(), I, [](int V, const TChunk& C) { return V < C.First; });
  std::size_t C = static_cast<std::size_t>(It - FChunks.begin()) - 1;
  while (C + 1 < FChunks.size() && I >= FChunks[C].First + FChunks[C].Count) ++C;
  return C;
}

void TClipMatcher::Advance(TAnswer& A, const TAnswer* Below, const TFindBudget& Budget) {
  const std::string& Needle = A.Needle;
  const int Limit = Folded();
  std::size_t Bytes = 0, Candidates = 0;
  while (A.Scanned < Limit && Bytes < Budget.Bytes && Candidates < Budget.Candidates) {
    if (Below && A.Scanned < Below->Scanned) {
      // Among the clips the shorter text found, as far as it searched.
      const int To = std::min(Below->Scanned, Limit);
      auto It = std::lower_bound(Below->Found.begin(), Below->Found.end(), A.Scanned);
      std::size_t C = ChunkOf(A.Scanned);
      for (; It != Below->Found.end() && *It < To && Candidates < Budget.Candidates; ++It, ++Candidates) {
        const int I = *It;
        while (I >= FChunks[C].First + FChunks[C].Count) ++C;
        const TChunk& K = FChunks[C];
        const auto J = static_cast<std::size_t>(I - K.First);
        const std::size_t Start = K.Starts[J];
        if (memmem(K.Text.data() + Start, K.Starts[J + 1] - 1 - Start, Needle.data(), Needle.size()))
          A.Found.push_back(I);
      }
      A.Scanned = It != Below->Found.end() && *It < To ? *It : To;
      continue;
    }
    // One pass over the rest of a chunk's folded bytes; a hit skips the rest
    // of its clip.
    const TChunk& K = FChunks[ChunkOf(A.Scanned)];
    const char* Text = K.Text.data();
    auto J = static_cast<std::size_t>(A.Scanned - K.First);
    const std::size_t End = K.Text.size();
    Bytes += End - K.Starts[J];
    for (std::size_t Pos = K.Starts[J]; Pos < End;) {
      const void* Hit = memmem(Text + Pos, End - Pos, Needle.data(), Needle.size());
      if (!Hit) break;
      const auto At = static_cast<std::size_t>(static_cast<const char*>(Hit) - Text);
      while (K.Starts[J + 1] <= At) ++J;
      A.Found.push_back(K.First + static_cast<int>(J));
      Pos = K.Starts[++J];
    }
    A.Scanned = K.First + K.Count;
  }
}

void TClipMatcher::Start(std::string_view Text) {
  std::string Needle = FFold(Text);
  // The answers kept whose text this one holds narrow the search.
  while (!FAnswers.empty() && Needle.find(FAnswers.back().Needle) == std::string::npos) FAnswers.pop_back();
  if (!FAnswers.empty() && FAnswers.back().Needle == Needle) return;
  FAnswers.push_back(TAnswer{std::move(Needle), {}, 0});
}

void TClipMatcher::Step(const TFindBudget& Budget) {
  if (FAnswers.empty()) return;
  Advance(FAnswers.back(), FAnswers.size() > 1 ? &FAnswers[FAnswers.size() - 2] : nullptr, Budget);
}

const std::vector<int>& TClipMatcher::Found() const {
  static const std::vector<int> None;
  return FAnswers.empty() ? None : FAnswers.back().Found;
}

bool TClipMatcher::Done() const {
  return FChunksFolded == FChunks.size() && (FAnswers.empty() || FAnswers.back().Scanned >= FCount);
}

const std::vector<int>& TClipMatcher::Find(std::string_view Text) {
  WaitFolded();
  if (FFold(Text).empty()) {
    if (FAll.size() != static_cast<std::size_t>(FCount)) {
      FAll.resize(static_cast<std::size_t>(FCount));
      std::iota(FAll.begin(), FAll.end(), 0);
    }
    return FAll;
  }
  Start(Text);
  constexpr std::size_t All = std::numeric_limits<std::size_t>::max();
  while (!Done()) Step(TFindBudget{All, All, All, All});
  return Found();
}

void TClipMatcher::Remove(const std::vector<int>& Indexes) {
  if (Indexes.empty()) return;
  WaitFolded();
  // Each chunk's folded text closes up over the clips removed.
  auto Gone = Indexes.begin();
  int First = 0;
  for (TChunk& K : FChunks) {
    TChunk Kept;
    Kept.First = First;
    Kept.Text.reserve(K.Text.size());
    for (int I = 0; I < K.Count; ++I) {
      if (Gone != Indexes.end() && *Gone == K.First + I) {
        ++Gone;
        continue;
      }
      const auto J = static_cast<std::size_t>(I);
      Kept.Starts.push_back(Kept.Text.size());
      Kept.Text.append(K.Text, K.Starts[J], K.Starts[J + 1] - K.Starts[J]);
      ++Kept.Count;
    }
    Kept.Starts.push_back(Kept.Text.size());
    First += Kept.Count;
    K = std::move(Kept);
  }
  FCount = First;
  // Each answer kept loses the clips removed; the others move down by the
  // number removed before them, and so does the end of its search.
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
    A.Scanned -= static_cast<int>(std::lower_bound(Indexes.begin(), Indexes.end(), A.Scanned) - Indexes.begin());
  }
  FAll.clear();
}

// ---- TFindLine ----

TFindLine::TFindLine(TListBox* List, TLabel* Caption) : FList(List), FCaption(Caption) {}

// The edit and the timer belong to the window and go with it.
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
    FTimer = new TTimer(Parent);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1);
    FTimer->OnTimer = TNotifyEvent([this](TObject*) { Go(); });
  }
  if (!FFold) FFold = std::make_unique<TCaseFolding>();
  if (!FOpen) {
    FOpen = true;
    // The folding starts now, while the user types the first letter.
    FMatcher = std::make_unique<TClipMatcher>(FList->Store(), *FFold, FBudget.FoldAtOnce);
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
  ShowAll();
  FMatcher.reset();
  FOpen = false;
  FEdit->SetVisible(false);
  FCaption->SetVisible(true);
  FList->SetFocus();
  if (Focused >= 0) FList->SetItemIndex(Focused);
}

void TFindLine::ShowAll() {
  FTimer->SetEnabled(false);
  FWantedRow = -1;
  if (!FFiltered) return;
  FList->Items()->ExchangeInOrder(FClips);
  FClips.Clear();
  FShown.clear();
  FShownText.clear();
  FFiltered = false;
}

void TFindLine::Update() {
  if (!FOpen) return;
  const std::string Text = FEdit->Text();
  if (Text.empty()) {
    // Every clip again, with the focus where it was.
    const int Focused = ClipOf(FList->ItemIndex());
    const bool Filtered = FFiltered;
    ShowAll();
    if (Filtered && Focused >= 0) FList->SetItemIndex(Focused);
    return;
  }
  if (FFiltered && Text == FShownText) return;
  if (!FFiltered) {
    // The list's items become the store, at the cost of a swap; they are
    // what the matcher folded (every change of the list closes the line).
    FList->Items()->ExchangeInOrder(FClips);
    FFiltered = true;
  }
  FShownText = Text;
  FWantedRow = -1;
  FMatcher->Start(Text);
  TListItemStore None;
  FList->Items()->ExchangeInOrder(None);
  FShown.clear();
  Go();
}

void TFindLine::Go() {
  if (!FFiltered || !FMatcher) {
    FTimer->SetEnabled(false);
    return;
  }
  FMatcher->Step(FBudget);
  const std::vector<int>& Found = FMatcher->Found();
  // The rows found since the last go, after those shown.
  const std::size_t From = FShown.size();
  const std::size_t To = From + std::min(Found.size() - From, FBudget.Rows);
  if (To > From) {
    TListItemStore Rows;
    for (std::size_t R = From; R < To; ++R) Rows.Append(FClips.View(Found[R]));
    FList->Items()->AppendInOrder(Rows);
    FShown.insert(FShown.end(), Found.begin() + static_cast<std::ptrdiff_t>(From),
                  Found.begin() + static_cast<std::ptrdiff_t>(To));
  }
  const bool More = Searching();
  const int Count = FList->Items()->Count();
  // A focus the user moved meanwhile stays where it is.
  if (FWantedRow >= 0 && FList->ItemIndex() != (FWantedFrom < 0 && Count > 0 ? 0 : FWantedFrom)) FWantedRow = -1;
  if (FWantedRow >= 0 && (FWantedRow < Count || (!More && Count > 0))) {
    FList->SetItemIndex(std::min(FWantedRow, Count - 1));
    FWantedRow = -1;
  }
  if (!More) FWantedRow = -1;
  FTimer->SetEnabled(More);
}

bool TFindLine::Searching() const {
  return FFiltered && FMatcher && (!FMatcher->Done() || FShown.size() < FMatcher->Found().size());
}

void TFindLine::Complete() {
  if (!Searching()) return;
  FMatcher->WaitFolded();
  const TFindBudget Budget = FBudget;
  constexpr std::size_t All = std::numeric_limits<std::size_t>::max();
  FBudget.Bytes = FBudget.Candidates = FBudget.Rows = All;
  Go();
  FBudget = Budget;
}

void TFindLine::WaitFolded() {
  if (FMatcher) FMatcher->WaitFolded();
}

std::string TFindLine::Text() const { return FOpen && FEdit ? FEdit->Text() : std::string(); }

void TFindLine::Reopen(const std::string& Text, int Row, bool FocusList) {
  Open();
  FEdit->SetText(Text);
  Update();
  if (FocusList) FList->SetFocus();
  if (Row < 0) return;
  // The row may come with a later go.
  const int Count = FList->Items()->Count();
  if (Row < Count || (!Searching() && Count > 0))
    FList->SetItemIndex(std::min(Row, Count - 1));
  else if (Searching()) {
    FWantedRow = Row;
    FWantedFrom = FList->ItemIndex();
  }
}

int TFindLine::ClipOf(int Row) const {
  if (!FFiltered) return Row;
  return Row >= 0 && static_cast<std::size_t>(Row) < FShown.size() ? FShown[static_cast<std::size_t>(Row)] : -1;
}

const TListItemStore& TFindLine::Clips() const { return FFiltered ? FClips : FList->Store(); }
