// The item store of the list box: byte strings in display order, each with
// its selection flag.
//
// Items live in blocks. A block keeps its items' bytes one after the other
// in one buffer of at most MaxBlockBytes, with the end offset of each item
// beside it, so a million short items make a few thousand allocations, not
// millions, and cost little more than their bytes. Inserting or deleting
// moves the bytes of one block only; the block of an item is found by a
// binary search over the blocks' first indices. An item longer than half a
// block has a block of its own, so it is never moved by its neighbours'
// changes.
//
// A block's bytes can be shared: an item that fills its block alone (a long
// one) is handed out as the block's own string, uncopied (SharedItem), and
// the block makes a string of its own again before it next changes.
//
// While the list is sorted the store holds a collator (see Collation.h);
// sorting makes a short key per item for the duration of the sort only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/core/SharedText.h"
#include "vcl/text/Collation.h"

class TListItemStore {
public:
  TListItemStore();
  ~TListItemStore();
  TListItemStore(TListItemStore&&) noexcept;
  TListItemStore& operator=(TListItemStore&&) noexcept;

  int Count() const { return static_cast<int>(FCount); }
  std::string Get(int Index) const { return std::string(View(Index)); }
  // The item's bytes as a shared text: the block's own string when the item
  // fills its block alone, else a copy.
  TSharedText SharedItem(int Index) const;
  // The item's bytes, valid until the store changes.
  std::string_view View(int Index) const;
  void Put(int Index, std::string_view Text);
  // Inserts at Index (0..Count). Text must not be a view into this store.
  void Insert(int Index, std::string_view Text);
  void Append(std::string_view Text) { Insert(Count(), Text); }
  void Delete(int Index);
  void Clear();
  // Deletes the items from Count on.
  void Truncate(int Count);
  // Exchanges all items (and their selection) with Other; each keeps its
  // collator.
  void SwapItems(TListItemStore& Other) noexcept;
  // A copy whose blocks share their bytes with this store's until either
  // side changes a block (that block is copied then): it costs the items'
  // offsets alone, and may be read on another thread while this store
  // changes. Its items are unselected and it holds no collator.
  TListItemStore SharedCopy() const;
  // Moves every item of Other (left empty) after the last of this store's,
  // block by block: nothing is copied.
  void AppendItems(TListItemStore& Other);

  // The items block by block, for work done a block at a time (a thread
  // going through a SharedCopy): the block's bytes and the end of each of
  // its items in them, valid until the store changes.
  struct TBlockView {
    std::string_view Text;
    const std::vector<std::uint32_t>& Ends;
  };
  std::size_t BlockCount() const { return FBlocks.size(); }
  TBlockView Block(std::size_t B) const;

  // Calls Fn with every item's bytes, in order.
  template <class TFn>
  void ForEach(TFn&& Fn) const {
    for (const TBlock& B : FBlocks)
      for (std::size_t I = 0; I < B.Ends.size(); ++I) Fn(B.View(I));
  }

  // The index of the first item from First on, going round to the first
  // item after the last, whose bytes satisfy Pred; -1 when none does.
  // First is in 0..Count-1.
  template <class TPred>
  int FindFrom(int First, TPred&& Pred) const {
    if (FCount == 0) return -1;
    std::size_t Offset;
    std::size_t B = Locate(static_cast<std::size_t>(First), Offset);
    for (std::size_t Left = FCount; Left > 0; --Left) {
      while (Offset >= FBlocks[B].Count()) {
        Offset = 0;
        B = B + 1 < FBlocks.size() ? B + 1 : 0;
      }
      if (Pred(FBlocks[B].View(Offset))) return static_cast<int>(FStarts[B] + Offset);
      ++Offset;
    }
    return -1;
  }

  // Whether the store holds a collator (needed while the list is sorted).
  bool Keyed() const { return FCollator != nullptr; }
  void SetKeyed(bool Value);
  // The index at which Text goes in a sorted list: after every item that
  // sorts before it or equal to it. Needs Keyed.
  int SortedPlace(std::string_view Text) const;
  // Sorts all items; equal items keep their order. Each index of Track is
  // replaced by the new index of the item it named (negative ones stay).
  // Needs Keyed.
  void Sort(std::initializer_list<int*> Track = {});

  bool Selected(int Index) const;
  void SetSelected(int Index, bool Value);
  int SelCount() const { return static_cast<int>(FSelCount); }
  // Selects or deselects First..Last (in either order, both included).
  void SelectRange(int First, int Last, bool Value);
  void ClearSelection();

  // A block's bytes are at most this many, unless it holds one item.
  static constexpr std::size_t MaxBlockBytes = 64 * 1024;
  static constexpr std::size_t MaxBlockItems = 4096;

private:
  // A block's bytes: a string that the block may share with holders of a
  // shared item, copied before it changes while they hold it. The string
  // itself never moves, so views into it stay valid when blocks move.
  class TBlockText {
  public:
    std::size_t size() const { return Read().size(); }
    std::size_t capacity() const { return Read().capacity(); }
    operator std::string_view() const { return Read(); }
    void reserve(std::size_t N) { Write().reserve(N); }
    void resize(std::size_t N) { Write().resize(N); }
    void shrink_to_fit() { Write().shrink_to_fit(); }
    void insert(std::size_t Pos, const char* S, std::size_t N) { Write().insert(Pos, S, N); }
    void erase(std::size_t Pos, std::size_t N) { Write().erase(Pos, N); }
    void replace(std::size_t Pos, std::size_t N, const char* S, std::size_t M) { Write().replace(Pos, N, S, M); }
    void append(std::string_view S) { Write().append(S); }
    void append(const TBlockText& Other, std::size_t Pos, std::size_t N) { Write().append(Other.Read(), Pos, N); }
    // The string, shared as it is now.
    TSharedText Share() const { return FText ? TSharedText(FText) : EmptySharedText(); }

  private:
    const std::string& Read() const { return FText ? *FText : *EmptySharedText(); }
    std::string& Write() {
      if (!FText)
        FText = std::make_shared<std::string>();
      else if (FText.use_count() > 1)
        FText = std::make_shared<std::string>(*FText);
      else
        // The last other holder (a shared copy read on another thread) may
        // just have let go: its reads happen before the writes that follow.
        std::atomic_thread_fence(std::memory_order_acquire);
      return *FText;
    }
    std::shared_ptr<std::string> FText;
  };

  struct TBlock {
    TBlockText Text;                  // the items' bytes, one after the other
    std::vector<std::uint32_t> Ends;  // where each item ends in Text
    std::vector<bool> Sel;
    std::size_t SelCount = 0;

    std::size_t Count() const { return Ends.size(); }
    std::size_t Start(std::size_t I) const { return I == 0 ? 0 : Ends[I - 1]; }
    std::string_view View(std::size_t I) const {
      const std::size_t S = Start(I);
      return std::string_view(Text).substr(S, Ends[I] - S);
    }
    void InsertItem(std::size_t At, std::string_view Item, bool Selected);
    void EraseItem(std::size_t At);
    // Moves the items from At on to the end of Other.
    void MoveTail(std::size_t At, TBlock& Other);
  };
  // The block holding Index and the index within it.
  std::size_t Locate(std::size_t Index, std::size_t& Offset) const;
  void CheckIndex(int Index, int Limit) const;
  bool Fits(const TBlock& B, std::size_t Bytes) const;
  // Inserts a new empty block at position B, whose first item is Index.
  TBlock& NewBlock(std::size_t B, std::size_t Index, std::size_t Reserve);
  void Split(std::size_t B, std::size_t At);
  void Renumber(std::size_t FromBlock);
  void MergeSmall(std::size_t B);

  std::vector<TBlock> FBlocks;
  std::vector<std::size_t> FStarts;  // index of each block's first item
  std::size_t FCount = 0;
  std::size_t FSelCount = 0;
  std::unique_ptr<TCollator> FCollator;
};
