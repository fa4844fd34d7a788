#include "app/ClipMerge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ClipMerge {

namespace {

struct TCounts {
  std::size_t Base = 0, Ours = 0, Theirs = 0;
  std::size_t Result = 0;
  std::size_t OursKept = 0;    // occurrences of Ours taken so far
  std::size_t TheirsSeen = 0;  // occurrences of Theirs walked so far
  std::size_t FirstKept = 0;   // the index in Ours of the first occurrence kept
  std::size_t OursSeen = 0;    // occurrences of Ours walked so far
};

// The count the merge gives a text.
std::size_t MergedCount(const TCounts& C) {
  const long long B = static_cast<long long>(C.Base);
  const long long DO = static_cast<long long>(C.Ours) - B;
  const long long DT = static_cast<long long>(C.Theirs) - B;
  long long Change = 0;
  if ((DO >= 0) == (DT >= 0) || DO == 0 || DT == 0)
    Change = (DO >= 0 && DT >= 0) ? std::max(DO, DT) : std::min(DO, DT);
  else
    Change = DO + DT;
  const long long R = B + Change;
  return R < 0 ? 0 : static_cast<std::size_t>(R);
}

// The texts of the three lists, each once, with its counts: an open
// addressing table of indices into the entries, so that a million lines
// cost no allocation each. Every line is looked up once; later passes go
// by the entry index kept per line.
class TCountTable {
public:
  explicit TCountTable(std::size_t Lines) {
    std::size_t Size = 16;
    while (Size < Lines * 2) Size *= 2;
    FSlots.assign(Size, Empty);
    FEntries.reserve(Lines / 2 + 16);
  }
  std::uint32_t Find(std::string_view Text) {
    const std::size_t Hash = std::hash<std::string_view>()(Text);
    for (std::size_t Slot = Hash & (FSlots.size() - 1);; Slot = (Slot + 1) & (FSlots.size() - 1)) {
      const std::uint32_t At = FSlots[Slot];
      if (At == Empty) {
        FSlots[Slot] = static_cast<std::uint32_t>(FEntries.size());
        FEntries.push_back(TEntry{Text, Hash, {}});
        return FSlots[Slot];
      }
      if (FEntries[At].Hash == Hash && FEntries[At].Text == Text) return At;
    }
  }
  TCounts& operator[](std::uint32_t At) { return FEntries[At].Counts; }
  std::vector<std::uint32_t> Index(const TLines& Lines) {
    std::vector<std::uint32_t> At(Lines.size());
    for (std::size_t I = 0; I < Lines.size(); ++I) At[I] = Find(Lines[I]);
    return At;
  }
  template <class TFn>
  void ForEach(TFn&& Fn) {
    for (TEntry& E : FEntries) Fn(E.Counts);
  }

private:
  static constexpr std::uint32_t Empty = 0xFFFFFFFFu;
  struct TEntry {
    std::string_view Text;
    std::size_t Hash;
    TCounts Counts;
  };
  std::vector<std::uint32_t> FSlots;
  std::vector<TEntry> FEntries;
};

}  // namespace

TLines Merge(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  TCountTable Counts(Base.size() + Ours.size() + Theirs.size());
  for (std::string_view L : Base) ++Counts[Counts.Find(L)].Base;
  const std::vector<std::uint32_t> OursAt = Counts.Index(Ours), TheirsAt = Counts.Index(Theirs);
  for (const std::uint32_t At : OursAt) ++Counts[At].Ours;
  for (const std::uint32_t At : TheirsAt) ++Counts[At].Theirs;
  Counts.ForEach([](TCounts& C) { C.Result = MergedCount(C); });

  // Which of Ours's lines stay: the first Result occurrences of each text.
  // Those beyond the base's count of their text are Ours's own new lines.
  std::vector<bool> Keep(Ours.size()), New(Ours.size());
  for (std::size_t I = 0; I < Ours.size(); ++I) {
    TCounts& C = Counts[OursAt[I]];
    New[I] = C.OursSeen++ >= C.Base;
    Keep[I] = C.OursKept < C.Result;
    if (Keep[I] && C.OursKept++ == 0) C.FirstKept = I;
  }
  // Theirs's lines that the result needs beyond the ones Ours keeps (the
  // last occurrences of their text in Theirs), each after the line of
  // Theirs before it that the result holds from Ours: that line's
  // occurrence (text and number) is looked up in Ours.
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  std::vector<std::pair<std::size_t, std::string_view>> Added;  // (Ours index or None, text), in Theirs's order
  std::string_view AnchorText;
  std::uint32_t AnchorEntry = 0;
  std::size_t AnchorOccurrence = None;  // None: no anchor yet (the new line goes first)
  for (std::size_t J = 0; J < Theirs.size(); ++J) {
    const std::string_view L = Theirs[J];
    TCounts& C = Counts[TheirsAt[J]];
    const std::size_t Extra = C.Result > C.OursKept ? C.Result - C.OursKept : 0;
    const std::size_t Occurrence = C.TheirsSeen++;
    if (Extra > 0 && Occurrence + Extra >= C.Theirs) {
      std::size_t At = None;
      if (AnchorOccurrence != None) {
        // The anchor's occurrence in Ours: the first one at once, a later
        // one (a text held more than once, rare) by a walk from there.
        At = Counts[AnchorEntry].FirstKept;
        for (std::size_t Left = AnchorOccurrence; Left > 0;) {
          ++At;
          if (Keep[At] && Ours[At] == AnchorText) --Left;
        }
      }
      // After Ours's own new lines that follow the anchor: what each side
      // added after the same line keeps Ours's first, then Theirs's.
      std::size_t Next = At == None ? 0 : At + 1;
      while (Next < Ours.size() && (!Keep[Next] || New[Next])) ++Next;
      At = Next == 0 ? None : Next - 1;
      Added.emplace_back(At, L);
    } else if (C.OursKept > 0) {
      AnchorText = L;
      AnchorEntry = TheirsAt[J];
      AnchorOccurrence = std::min(Occurrence, C.OursKept - 1);
    }
  }

  // Ours's kept lines with the new lines after their anchors, in order.
  std::vector<std::vector<std::string_view>> After;
  std::vector<std::size_t> Slot(Ours.size() + 1, None);
  for (const auto& [At, Text] : Added) {
    const std::size_t Key = At == None ? Ours.size() : At;
    if (Slot[Key] == None) {
      Slot[Key] = After.size();
      After.emplace_back();
    }
    After[Slot[Key]].push_back(Text);
  }
  TLines Result;
  Result.reserve(Ours.size() + Added.size());
  if (Slot[Ours.size()] != None)
    for (std::string_view T : After[Slot[Ours.size()]]) Result.push_back(T);
  for (std::size_t I = 0; I < Ours.size(); ++I) {
    if (Keep[I]) Result.push_back(Ours[I]);
    if (Slot[I] != None)
      for (std::string_view T : After[Slot[I]]) Result.push_back(T);
  }
  return Result;
}

}  // namespace ClipMerge
