#include "vcl/controls/ListItems.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "vcl/controls/Utf8Text.h"

namespace {

// Blocks are split at MaxBlock items; appending starts a new block instead,
// so a list filled in order keeps full blocks.
constexpr std::size_t MaxBlock = 1024;
constexpr std::size_t MinBlock = MaxBlock / 8;
// A sort leaves room in every block, so that items added to the sorted list
// rarely split one.
constexpr std::size_t SortedFill = MaxBlock * 3 / 4;

}  // namespace

std::size_t TListItemStore::Locate(std::size_t Index, std::size_t& Offset) const {
  const auto It = std::upper_bound(FStarts.begin(), FStarts.end(), Index);
  const std::size_t B = static_cast<std::size_t>(It - FStarts.begin()) - 1;
  Offset = Index - FStarts[B];
  return B;
}

TListItemStore::TItem& TListItemStore::At(int Index) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FCount) throw std::out_of_range("List index out of bounds");
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  return FBlocks[B].Items[Offset];
}

const TListItemStore::TItem& TListItemStore::At(int Index) const {
  return const_cast<TListItemStore*>(this)->At(Index);
}

const std::string& TListItemStore::Get(int Index) const { return At(Index).Text; }

std::string TListItemStore::MakeKey(const std::string& Text) const {
  return FKeyed ? utf8text::CollationKey(Text) : std::string();
}

void TListItemStore::Put(int Index, const std::string& Text) {
  TItem& Item = At(Index);
  Item.Text = Text;
  Item.Key = MakeKey(Text);
}

void TListItemStore::ShiftStarts(std::size_t FromBlock, std::ptrdiff_t By) {
  for (std::size_t B = FromBlock; B < FStarts.size(); ++B)
    FStarts[B] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(FStarts[B]) + By);
}

void TListItemStore::Insert(int Index, const std::string& Text) {
  if (Index < 0 || static_cast<std::size_t>(Index) > FCount) throw std::out_of_range("List index out of bounds");
  const std::size_t I = static_cast<std::size_t>(Index);
  TItem Item{Text, MakeKey(Text), false};
  if (FBlocks.empty() || (I == FCount && FBlocks.back().Items.size() >= MaxBlock)) {
    FBlocks.emplace_back();
    FBlocks.back().Items.reserve(MaxBlock + 1);
    FStarts.push_back(FCount);
  }
  std::size_t B, Offset;
  if (I == FCount) {
    B = FBlocks.size() - 1;
    Offset = FBlocks[B].Items.size();
  } else {
    B = Locate(I, Offset);
  }
  auto& Items = FBlocks[B].Items;
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(Offset), std::move(Item));
  ++FCount;
  ShiftStarts(B + 1, 1);
  if (Items.size() > MaxBlock) {
    // Split the block in two halves.
    TBlock Upper;
    Upper.Items.reserve(MaxBlock + 1);
    const std::size_t Half = Items.size() / 2;
    std::move(Items.begin() + static_cast<std::ptrdiff_t>(Half), Items.end(), std::back_inserter(Upper.Items));
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(Half), Items.end());
    for (const TItem& It : Upper.Items) Upper.SelCount += It.Selected ? 1 : 0;
    FBlocks[B].SelCount -= Upper.SelCount;
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(B) + 1, std::move(Upper));
    FStarts.insert(FStarts.begin() + static_cast<std::ptrdiff_t>(B) + 1, FStarts[B] + Half);
  }
}

void TListItemStore::MergeSmall(std::size_t B) {
  TBlock& Block = FBlocks[B];
  if (Block.Items.empty()) {
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(B));
    FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(B));
    return;
  }
  if (Block.Items.size() >= MinBlock || B + 1 >= FBlocks.size()) return;
  TBlock& Next = FBlocks[B + 1];
  if (Block.Items.size() + Next.Items.size() > MaxBlock) return;
  std::move(Next.Items.begin(), Next.Items.end(), std::back_inserter(Block.Items));
  Block.SelCount += Next.SelCount;
  FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(B) + 1);
  FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(B) + 1);
}

void TListItemStore::Delete(int Index) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= FCount) throw std::out_of_range("List index out of bounds");
  std::size_t Offset;
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  auto& Items = FBlocks[B].Items;
  if (Items[Offset].Selected) {
    --FBlocks[B].SelCount;
    --FSelCount;
  }
  Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(Offset));
  --FCount;
  ShiftStarts(B + 1, -1);
  MergeSmall(B);
}

void TListItemStore::Clear() {
  FBlocks.clear();
  FStarts.clear();
  FCount = 0;
  FSelCount = 0;
}

void TListItemStore::SetKeyed(bool Value) {
  if (FKeyed == Value) return;
  FKeyed = Value;
  for (TBlock& Block : FBlocks)
    for (TItem& Item : Block.Items) {
      if (Value)
        Item.Key = utf8text::CollationKey(Item.Text);
      else
        std::string().swap(Item.Key);
    }
}

int TListItemStore::SortedPlace(const std::string& Text) const {
  const std::string Key = utf8text::CollationKey(Text);
  // The first block whose last item sorts after Key, then the place in it.
  const auto BlockIt = std::upper_bound(FBlocks.begin(), FBlocks.end(), Key,
                                        [](const std::string& K, const TBlock& B) { return K < B.Items.back().Key; });
  if (BlockIt == FBlocks.end()) return Count();
  const auto& Items = BlockIt->Items;
  const auto It = std::upper_bound(Items.begin(), Items.end(), Key,
                                   [](const std::string& K, const TItem& I) { return K < I.Key; });
  const std::size_t B = static_cast<std::size_t>(BlockIt - FBlocks.begin());
  return static_cast<int>(FStarts[B] + static_cast<std::size_t>(It - Items.begin()));
}

void TListItemStore::Sort() {
  std::vector<TItem> All;
  All.reserve(FCount);
  for (TBlock& Block : FBlocks)
    for (TItem& Item : Block.Items) All.push_back(std::move(Item));
  // Sort small records: the key's first eight bytes as a big-endian number
  // decide most comparisons without touching the strings.
  struct TRef {
    std::uint64_t Prefix;
    std::uint32_t Index;
  };
  std::vector<TRef> Refs(All.size());
  for (std::size_t I = 0; I < All.size(); ++I) {
    std::uint64_t P = 0;
    const std::string& K = All[I].Key;
    for (std::size_t J = 0; J < 8; ++J)
      P = (P << 8) | (J < K.size() ? static_cast<unsigned char>(K[J]) : 0u);
    Refs[I] = {P, static_cast<std::uint32_t>(I)};
  }
  std::sort(Refs.begin(), Refs.end(), [&All](const TRef& A, const TRef& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
    const std::string& KA = All[A.Index].Key;
    const std::string& KB = All[B.Index].Key;
    if (KA.size() > 8 || KB.size() > 8) {
      const int C = KA.compare(KB);
      if (C != 0) return C < 0;
    } else if (KA.size() != KB.size()) {
      return KA.size() < KB.size();
    }
    return A.Index < B.Index;  // equal keys keep their order
  });
  Clear();
  FBlocks.reserve(Refs.size() / SortedFill + 1);
  FStarts.reserve(Refs.size() / SortedFill + 1);
  for (const TRef& R : Refs) {
    if (FBlocks.empty() || FBlocks.back().Items.size() >= SortedFill) {
      FBlocks.emplace_back();
      FBlocks.back().Items.reserve(MaxBlock + 1);
      FStarts.push_back(FCount);
    }
    TItem& Item = All[R.Index];
    if (Item.Selected) ++FBlocks.back().SelCount, ++FSelCount;
    FBlocks.back().Items.push_back(std::move(Item));
    ++FCount;
  }
}

bool TListItemStore::Selected(int Index) const { return At(Index).Selected; }

void TListItemStore::SetSelected(int Index, bool Value) {
  std::size_t Offset;
  if (Index < 0 || static_cast<std::size_t>(Index) >= FCount) throw std::out_of_range("List index out of bounds");
  const std::size_t B = Locate(static_cast<std::size_t>(Index), Offset);
  TItem& Item = FBlocks[B].Items[Offset];
  if (Item.Selected == Value) return;
  Item.Selected = Value;
  if (Value)
    ++FBlocks[B].SelCount, ++FSelCount;
  else
    --FBlocks[B].SelCount, --FSelCount;
}

void TListItemStore::SelectRange(int First, int Last, bool Value) {
  if (First > Last) std::swap(First, Last);
  First = std::max(First, 0);
  Last = std::min(Last, Count() - 1);
  if (First > Last) return;
  std::size_t Offset;
  std::size_t B = Locate(static_cast<std::size_t>(First), Offset);
  std::size_t Left = static_cast<std::size_t>(Last - First) + 1;
  for (; Left > 0 && B < FBlocks.size(); ++B, Offset = 0) {
    TBlock& Block = FBlocks[B];
    for (; Offset < Block.Items.size() && Left > 0; ++Offset, --Left) {
      TItem& Item = Block.Items[Offset];
      if (Item.Selected == Value) continue;
      Item.Selected = Value;
      if (Value)
        ++Block.SelCount, ++FSelCount;
      else
        --Block.SelCount, --FSelCount;
    }
  }
}

void TListItemStore::ClearSelection() {
  if (FSelCount == 0) return;
  // Only blocks that hold selected items are visited.
  for (TBlock& Block : FBlocks) {
    if (Block.SelCount == 0) continue;
    for (TItem& Item : Block.Items) Item.Selected = false;
    Block.SelCount = 0;
  }
  FSelCount = 0;
}
