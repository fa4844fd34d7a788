/*
 * Keeps a long list of byte strings, each with a selected flag, in blocks that can be changed one
 * at a time. Locate turns a checked index into a block and an offset through FStarts; the block
 * changes its bytes, ends and flags together, and Renumber then puts the later starts right.
 * FCount and FSelCount are totals over the blocks and must change along with them. No block stays
 * in the list without an item, which Locate and SortedPlace count on. SetKeyed must supply the
 * collator before Sort or SortedPlace is called.
 */
#include "vcl/controls/ListItems.h"

#include <algorithm>

#include "vcl/core/Classes.h"

namespace {

// An item above this size gets a block of its own.
constexpr std::size_t BigItem = TListItemStore::MaxBlockBytes / 2;
// A block below both of these is merged with a neighbour where they fit.
constexpr std::size_t SmallBytes = TListItemStore::MaxBlockBytes / 8;
constexpr std::size_t SmallItems = TListItemStore::MaxBlockItems / 8;
// A sort leaves room in every block, so that items added to the sorted list
// rarely split one.
constexpr std::size_t SortedBytes = TListItemStore::MaxBlockBytes * 3 / 4;
constexpr std::size_t SortedItems = TListItemStore::MaxBlockItems * 3 / 4;

}  // namespace

// ---- TBlock ----

void TListItemStore::TBlock::InsertItem(std::size_t At, std::string_view Item, bool Selected) {
  // The start is taken before Ends changes; At may equal Count, for a place after the last item.
  // With Ends {3, 5}, two bytes inserted at 1 add the end 5 and move the old 5 to 7, giving {3, 5,
  // 7}.
  const std::size_t S = Start(At);
  const auto Length = static_cast<std::uint32_t>(Item.size());
  Text.insert(S, Item.data(), Item.size());
  Ends.insert(Ends.begin() + static_cast<std::ptrdiff_t>(At), static_cast<std::uint32_t>(S) + Length);
  for (std::size_t J = At + 1; J < Ends.size(); ++J) Ends[J] += Length;
  Sel.insert(Sel.begin() + static_cast<std::ptrdiff_t>(At), Selected);
  SelCount += Selected ? 1 : 0;
}

// The reverse of InsertItem: erasing item 1 from Ends {3, 5, 7} leaves {3, 5}. Only the block's
// SelCount is lowered; the store's FSelCount is for the caller to keep.
void TListItemStore::TBlock::EraseItem(std::size_t At) {
  const std::size_t S = Start(At);
  const std::uint32_t Length = Ends[At] - static_cast<std::uint32_t>(S);
  Text.erase(S, Length);
  Ends.erase(Ends.begin() + static_cast<std::ptrdiff_t>(At));
  for (std::size_t J = At; J < Ends.size(); ++J) Ends[J] -= Length;
  SelCount -= Sel[At] ? 1 : 0;
  Sel.erase(Sel.begin() + static_cast<std::ptrdiff_t>(At));
  // A block that held a long item gives its room back.
  if (Text.capacity() > MaxBlockBytes && Text.capacity() > 2 * Text.size()) Text.shrink_to_fit();
}

void TListItemStore::TBlock::MoveTail(std::size_t At, TBlock& Other) {
  const std::size_t S = Start(At);
  // Taken before the append, while Other still has its old size. The difference may wrap around in
  // 32 bits and wraps back when added: with S at 100 and 40 bytes in Other, an end at 110 becomes
  // 50.
  const auto Shift = static_cast<std::uint32_t>(Other.Text.size()) - static_cast<std::uint32_t>(S);
  Other.Text.append(Text, S, std::string::npos);
  const std::size_t SelBefore = Other.SelCount;
  for (std::size_t J = At; J < Ends.size(); ++J) {
    Other.Ends.push_back(Ends[J] + Shift);
    Other.Sel.push_back(Sel[J]);
    Other.SelCount += Sel[J] ? 1 : 0;
  }
  SelCount -= Other.SelCount - SelBefore;
  Text.resize(S);
  Ends.resize(At);
  Sel.resize(At);
}

// ---- TListItemStore ----

TListItemStore::TListItemStore() = default;
TListItemStore::~TListItemStore() = default;
TListItemStore::TListItemStore(TListItemStore&&) noexcept = default;
TListItemStore& TListItemStore::operator=(TListItemStore&&) noexcept = default;

void TListItemStore::CheckIndex(int Index, int Limit) const {
  if (Index < 0 || Index >= Limit) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

// Finds the first block that starts after Index and steps back one. With starts {0, 100, 250},
// index 249 gives block 1 and offset 149. The store must not be empty, or the step back would wrap
// around.
std::size_t TListItemStore::Locate(std::size_t Index, std::size_t& Offset) const {
  const auto It = std::upper_bound(FStarts.begin(), FStarts.end(), Index);
  const std::size_t B = static_cast<std::size_t>(It - FStarts.begin()) - 1;
  Offset = Index - FStarts[B];
  return B;
}

std::string_view TListItemStore::View(int Index) const {
  CheckIndex(Index, Count());
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  return FBlocks[B].View(Offset);
}

TSharedText TListItemStore::SharedItem(int Index) const {
  CheckIndex(Index, Count());
  std::size_t Offset;
  const TBlock& B = FBlocks[Locate(static_cast<std::size_t>(Index), Offset)];
  // The string can be handed out whole only when one item covers all of it. While the holder keeps
  // it, a change to the block works on a new copy, so the holder's text stays as it was.
  if (B.Count() == 1 && B.Text.size() == B.Ends[0]) return B.Text.Share();
  return MakeSharedText(std::string(B.View(Offset)));
}

bool TListItemStore::Fits(const TBlock& B, std::size_t Bytes) const {
  return B.Count() < MaxBlockItems && B.Text.size() + Bytes <= MaxBlockBytes;
}

// The insertion may move the blocks in memory, so a reference to a block taken earlier must not be
// used after it. Only the new block's start is set; the caller renumbers those behind it.
TListItemStore::TBlock& TListItemStore::NewBlock(std::size_t B, std::size_t Index, std::size_t Reserve) {
  FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(B), TBlock());
  FStarts.insert(FStarts.begin() + static_cast<std::ptrdiff_t>(B), Index);
  // Never the string's inner buffer, whose bytes would move with the block.
  FBlocks[B].Text.reserve(std::max<std::size_t>(Reserve, 32));
  return FBlocks[B];
}

// Each start is the one before plus that block's count, so the starts before FromBlock must be
// right already. FromBlock is 0 when the first block was removed.
void TListItemStore::Renumber(std::size_t FromBlock) {
  if (!FStarts.empty()) FStarts[0] = 0;
  for (std::size_t B = std::max<std::size_t>(FromBlock, 1); B < FBlocks.size(); ++B)
    FStarts[B] = FStarts[B - 1] + FBlocks[B - 1].Count();
}

void TListItemStore::Split(std::size_t B, std::size_t At) {
  NewBlock(B + 1, FStarts[B] + At, FBlocks[B].Text.size() - FBlocks[B].Start(At));
  FBlocks[B].MoveTail(At, FBlocks[B + 1]);
}

void TListItemStore::Insert(int Index, std::string_view Text) {
  CheckIndex(Index, Count() + 1);
  if (Text.size() > UINT32_MAX - MaxBlockBytes) throw Exception("Unable to insert a line");
  const std::size_t I = static_cast<std::size_t>(Index);
  const std::size_t Length = Text.size();
  if (FBlocks.empty()) {
    NewBlock(0, 0, Length > BigItem ? Length : MaxBlockBytes).InsertItem(0, Text, false);
    ++FCount;
    return;
  }
  std::size_t B, Offset;
  if (I == FCount) {
    B = FBlocks.size() - 1;
    Offset = FBlocks[B].Count();
  } else {
    B = Locate(I, Offset);
  }
  if (Length > BigItem || !Fits(FBlocks[B], Length)) {
    const std::size_t N = FBlocks[B].Count();
    // The place before a block's first item is also the place after the last item of the block
    // before it, so a full block is left whole if that one has room.
    if (Length <= BigItem && Offset == 0 && B > 0 && Fits(FBlocks[B - 1], Length)) {
      --B;
      Offset = FBlocks[B].Count();
    } else if (Length <= BigItem && Offset == N && B + 1 < FBlocks.size() && Fits(FBlocks[B + 1], Length)) {
      ++B;
      Offset = 0;
    } else if (Length > BigItem || Offset == 0 || Offset == N) {
      // A block of its own, split off where the item goes: a long item, or
      // a place between two full blocks.
      if (Offset != 0 && Offset != N) Split(B, Offset);
      // Offset 0 puts the new block before B, anything else behind it; after a split the tail
      // moves on to B + 2.
      const std::size_t At = Offset == 0 ? B : B + 1;
      // A block at the end is likely to take the next items too.
      const std::size_t Reserve = Length > BigItem || I != FCount ? Length : MaxBlockBytes;
      NewBlock(At, I, Reserve).InsertItem(0, Text, false);
      ++FCount;
      Renumber(At + 1);
      return;
    } else {
      // A full block in the middle: split it in halves.
      const std::size_t Half = N / 2;
      // For 4096 items and Offset 3000, the first 2048 stay and the item goes into the new block
      // at offset 952. Offset lies strictly between 0 and N here, so N is at least 2 and neither
      // half is empty.
      Split(B, Half);
      if (Offset >= Half) ++B, Offset -= Half;
    }
  }
  FBlocks[B].InsertItem(Offset, Text, false);
  ++FCount;
  Renumber(B + 1);
}

void TListItemStore::Put(int Index, std::string_view Text) {
  CheckIndex(Index, Count());
  if (Text.size() > UINT32_MAX - MaxBlockBytes) throw Exception("Unable to insert a line");
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  TBlock& K = FBlocks[B];
  const std::size_t Old = K.View(Offset).size();
  // Changed in place if the block stays within its limit; an item alone in its block may grow past
  // it. Otherwise the item is deleted and inserted again, so Text must not point into this store.
  if (K.Count() == 1 || (Text.size() <= BigItem && K.Text.size() - Old + Text.size() <= MaxBlockBytes)) {
    const std::size_t S = K.Start(Offset);
    K.Text.replace(S, Old, Text.data(), Text.size());
    const auto Delta = static_cast<std::uint32_t>(Text.size() - Old);  // wraps around for a shorter text
    for (std::size_t J = Offset; J < K.Ends.size(); ++J) K.Ends[J] += Delta;
    if (K.Text.capacity() > MaxBlockBytes && K.Text.capacity() > 2 * K.Text.size()) K.Text.shrink_to_fit();
    return;
  }
  // Saved first, since Insert adds the item unselected and K may no longer be a valid reference
  // after Delete.
  const bool WasSelected = K.Sel[Offset];
  Delete(Index);
  Insert(Index, Text);
  if (WasSelected) SetSelected(Index, true);
}

void TListItemStore::MergeSmall(std::size_t B) {
  // The smaller of a small block and a neighbour goes into the other.
  auto Small = [this](std::size_t K) { return FBlocks[K].Count() < SmallItems && FBlocks[K].Text.size() < SmallBytes; };
  // The right block is appended to the left one, whose start does not change, so removing the
  // right block's entry is enough to keep FStarts correct.
  auto Merge = [this](std::size_t Into) {
    TBlock& A = FBlocks[Into];
    TBlock& Next = FBlocks[Into + 1];
    if (A.Count() + Next.Count() > MaxBlockItems || A.Text.size() + Next.Text.size() > MaxBlockBytes) return false;
    Next.MoveTail(0, A);
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(Into) + 1);
    FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(Into) + 1);
    return true;
  };
  // Both limits have to be undercut: a block of 10 items with 20000 bytes is left alone.
  if (B >= FBlocks.size() || !Small(B)) return;
  if (B + 1 < FBlocks.size() && Merge(B)) return;
  if (B > 0) Merge(B - 1);
}

void TListItemStore::Delete(int Index) {
  CheckIndex(Index, Count());
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  TBlock& K = FBlocks[B];
  if (K.Sel[Offset]) --FSelCount;
  --FCount;
  // The last item takes its block with it, so that no empty block remains. Position B then holds
  // the next block, which is why the numbering starts at B.
  if (K.Count() == 1) {
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(B));
    FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(B));
    Renumber(B);
    return;
  }
  K.EraseItem(Offset);
  Renumber(B + 1);
  MergeSmall(B);
}

void TListItemStore::Clear() {
  std::vector<TBlock>().swap(FBlocks);
  std::vector<std::size_t>().swap(FStarts);
  FCount = 0;
  FSelCount = 0;
}

void TListItemStore::Truncate(int Count) {
  if (Count <= 0) return Clear();
  if (static_cast<std::size_t>(Count) >= FCount) return;
  std::size_t Offset;
  std::size_t B = Locate(static_cast<std::size_t>(Count), Offset);
  // The cut falls inside block B: its first Offset items stay and the rest are dropped with Tail.
  // With starts {0, 100, 250} and Count 120, block 1 keeps 20 items and the blocks from 2 on are
  // erased.
  if (Offset > 0) {
    TBlock Tail;
    FBlocks[B].MoveTail(Offset, Tail);
    ++B;
  }
  FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(B), FBlocks.end());
  FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(B), FStarts.end());
  FCount = static_cast<std::size_t>(Count);
  FSelCount = 0;
  for (const TBlock& K : FBlocks) FSelCount += K.SelCount;
}

void TListItemStore::SwapItems(TListItemStore& Other) noexcept {
  FBlocks.swap(Other.FBlocks);
  FStarts.swap(Other.FStarts);
  std::swap(FCount, Other.FCount);
  std::swap(FSelCount, Other.FSelCount);
}

TListItemStore TListItemStore::SharedCopy() const {
  TListItemStore Copy;
  Copy.FBlocks.reserve(FBlocks.size());
  for (const TBlock& B : FBlocks) {
    TBlock& C = Copy.FBlocks.emplace_back();
    C.Text = B.Text;  // shared, copied on the first change of either
    C.Ends = B.Ends;
    C.Sel.assign(B.Ends.size(), false);
  }
  Copy.FStarts = FStarts;
  Copy.FCount = FCount;
  return Copy;
}

void TListItemStore::AppendItems(TListItemStore& Other) {
  if (Other.FBlocks.empty()) return;
  FBlocks.reserve(FBlocks.size() + Other.FBlocks.size());
  for (TBlock& B : Other.FBlocks) {
    // FCount is the index of this block's first item only until the block's own count is added.
    FStarts.push_back(FCount);
    FCount += B.Count();
    FSelCount += B.SelCount;
    FBlocks.push_back(std::move(B));
  }
  Other.Clear();
}

TListItemStore::TBlockView TListItemStore::Block(std::size_t B) const {
  return TBlockView{FBlocks[B].Text, FBlocks[B].Ends};
}

void TListItemStore::SetKeyed(bool Value) {
  if (Value == Keyed()) return;
  FCollator = Value ? std::make_unique<TCollator>() : nullptr;
}

// Searches by halves over the blocks' last items, then inside the block found. Both searches step
// past equal items: with a, b, b, c in that order, the place for b is 3. The items must already be
// in the collator's order.
int TListItemStore::SortedPlace(std::string_view Text) const {
  if (!FCollator) throw Exception("The list is not sorted");
  TCollator& C = *FCollator;
  // The first block whose last item sorts after Text, then the place in it.
  const auto BlockIt =
      std::upper_bound(FBlocks.begin(), FBlocks.end(), Text,
                       [&C](std::string_view T, const TBlock& B) { return C.Compare(T, B.View(B.Count() - 1)) < 0; });
  if (BlockIt == FBlocks.end()) return Count();
  const TBlock& K = *BlockIt;
  std::size_t Lo = 0, Hi = K.Count();
  while (Lo < Hi) {
    const std::size_t Mid = (Lo + Hi) / 2;
    if (C.Compare(Text, K.View(Mid)) < 0)
      Hi = Mid;
    else
      Lo = Mid + 1;
  }
  return static_cast<int>(FStarts[static_cast<std::size_t>(BlockIt - FBlocks.begin())] + Lo);
}

void TListItemStore::Sort(std::initializer_list<int*> Track) {
  if (!FCollator) throw Exception("The list is not sorted");
  if (FCount < 2) return;
  TCollator& C = *FCollator;
  // Small records: a short key decides most comparisons without touching
  // the texts.
  struct TRef {
    std::uint64_t Prefix;
    // Points into the old blocks, which must stay unchanged until the items are copied out below.
    const char* Data;
    std::uint32_t Size;
    std::uint32_t Index;
    std::string_view Text() const { return {Data, Size}; }
  };
  ForEach([&C](std::string_view S) { C.Survey(S); });
  std::vector<TRef> Refs;
  Refs.reserve(FCount);
  ForEach([&](std::string_view S) {
    Refs.push_back(
        {C.Prefix(S), S.data(), static_cast<std::uint32_t>(S.size()), static_cast<std::uint32_t>(Refs.size())});
  });
  // std::sort may reorder equal elements, so the old index serves as the last key. Where two
  // prefixes differ they must agree with Compare, because the texts are not looked at then.
  std::sort(Refs.begin(), Refs.end(), [&C](const TRef& A, const TRef& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
    const int Order = C.Compare(A.Text(), B.Text());
    if (Order != 0) return Order < 0;
    return A.Index < B.Index;  // equal items keep their order
  });
  // The selection of each item, by its old index.
  std::vector<bool> WasSelected;
  if (FSelCount > 0) {
    WasSelected.reserve(FCount);
    for (const TBlock& K : FBlocks) WasSelected.insert(WasSelected.end(), K.Sel.begin(), K.Sel.end());
  }

  // The items again, in their new order, with room left in every block.
  std::vector<TBlock> Sorted;
  Sorted.reserve(FBlocks.size() * 4 / 3 + 1);
  // The old indices are copied out, so that a new index written through one pointer is not
  // mistaken for an old one later.
  std::vector<std::pair<int, int*>> Tracked;
  for (int* T : Track)
    if (T && *T >= 0) Tracked.emplace_back(*T, T);
  for (std::size_t N = 0; N < Refs.size(); ++N) {
    const TRef& R = Refs[N];
    const std::string_view S = R.Text();
    // A block at 48000 bytes refuses an item of 2000, since 50000 is over 49152. An empty block
    // takes its first item whatever the size.
    if (Sorted.empty() || Sorted.back().Count() >= SortedItems || Sorted.back().Text.size() + S.size() > SortedBytes) {
      Sorted.emplace_back();
      Sorted.back().Text.reserve(std::max<std::size_t>(S.size() > BigItem ? S.size() : MaxBlockBytes, 32));
    }
    TBlock& K = Sorted.back();
    const bool Selected = !WasSelected.empty() && WasSelected[R.Index];
    K.Text.append(S);
    K.Ends.push_back(static_cast<std::uint32_t>(K.Text.size()));
    K.Sel.push_back(Selected);
    K.SelCount += Selected ? 1 : 0;
    for (auto& [Old, Where] : Tracked)
      if (static_cast<std::uint32_t>(Old) == R.Index) *Where = static_cast<int>(N);
  }
  // The old blocks, and the texts Refs points to, live on in Sorted until the method returns.
  // FCount and FSelCount still hold, as the same items and flags are kept.
  FBlocks.swap(Sorted);
  FStarts.assign(FBlocks.size(), 0);
  Renumber(1);
}

bool TListItemStore::Selected(int Index) const {
  CheckIndex(Index, Count());
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  return FBlocks[B].Sel[Offset];
}

void TListItemStore::SetSelected(int Index, bool Value) {
  CheckIndex(Index, Count());
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  TBlock& K = FBlocks[B];
  if (K.Sel[Offset] == Value) return;
  K.Sel[Offset] = Value;
  if (Value)
    ++K.SelCount, ++FSelCount;
  else
    --K.SelCount, --FSelCount;
}

void TListItemStore::SelectRange(int First, int Last, bool Value) {
  if (First > Last) std::swap(First, Last);
  First = std::max(First, 0);
  Last = std::min(Last, Count() - 1);
  // An empty list gives Last = -1 and returns here, before Locate, which needs an item.
  if (First > Last) return;
  std::size_t Offset;
  std::size_t B = Locate(static_cast<std::size_t>(First), Offset);
  // Both ends count: 2 to 5 is four items. Offset matters for the first block only and is 0 for
  // those after it.
  std::size_t Left = static_cast<std::size_t>(Last - First) + 1;
  for (; Left > 0 && B < FBlocks.size(); ++B, Offset = 0) {
    TBlock& K = FBlocks[B];
    for (; Offset < K.Count() && Left > 0; ++Offset, --Left) {
      if (K.Sel[Offset] == Value) continue;
      K.Sel[Offset] = Value;
      if (Value)
        ++K.SelCount, ++FSelCount;
      else
        --K.SelCount, --FSelCount;
    }
  }
}

void TListItemStore::ClearSelection() {
  if (FSelCount == 0) return;
  // Only blocks that hold selected items are visited.
  for (TBlock& K : FBlocks) {
    if (K.SelCount == 0) continue;
    K.Sel.assign(K.Sel.size(), false);
    K.SelCount = 0;
  }
  FSelCount = 0;
}
