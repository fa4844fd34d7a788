// The item store of the list box: byte strings in display order, each with
// its selection flag and, while the list is sorted, its collation key.
//
// Items live in blocks of at most a few thousand, so inserting or deleting
// anywhere moves one block's worth of items, not the whole list, and the
// index of an item is found by a binary search over the blocks' first
// indices. A million items stay interactive: every single-item operation
// costs O(sqrt n) at worst, reading an item O(log n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TListItemStore {
public:
  int Count() const { return static_cast<int>(FCount); }
  const std::string& Get(int Index) const;
  void Put(int Index, const std::string& Text);
  // Inserts at Index (0..Count).
  void Insert(int Index, const std::string& Text);
  void Append(const std::string& Text) { Insert(Count(), Text); }
  void Delete(int Index);
  void Clear();

  // Whether items carry collation keys (needed while the list is sorted).
  bool Keyed() const { return FKeyed; }
  void SetKeyed(bool Value);
  // The index at which Text goes in a sorted list: after every item that
  // sorts before it or equal to it. Needs Keyed.
  int SortedPlace(const std::string& Text) const;
  // Sorts all items by their keys; equal items keep their order. Needs Keyed.
  void Sort();

  bool Selected(int Index) const;
  void SetSelected(int Index, bool Value);
  int SelCount() const { return static_cast<int>(FSelCount); }
  // Selects or deselects First..Last (in either order, both included).
  void SelectRange(int First, int Last, bool Value);
  void ClearSelection();

private:
  struct TItem {
    std::string Text;
    std::string Key;
    bool Selected = false;
  };
  struct TBlock {
    std::vector<TItem> Items;
    std::size_t SelCount = 0;
  };
  // The block holding Index and the index within it.
  std::size_t Locate(std::size_t Index, std::size_t& Offset) const;
  TItem& At(int Index);
  const TItem& At(int Index) const;
  void ShiftStarts(std::size_t FromBlock, std::ptrdiff_t By);
  void MergeSmall(std::size_t Block);
  std::string MakeKey(const std::string& Text) const;

  std::vector<TBlock> FBlocks;
  std::vector<std::size_t> FStarts;  // index of each block's first item
  std::size_t FCount = 0;
  std::size_t FSelCount = 0;
  bool FKeyed = false;
};
