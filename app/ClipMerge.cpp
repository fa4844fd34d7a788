#include "app/ClipMerge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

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

constexpr std::uint32_t Untracked = 0xFFFFFFFFu;
constexpr std::size_t None = static_cast<std::size_t>(-1);

// Texts, each once, with their counts: an open addressing table of indices
// into the entries, so that a million lines cost no allocation each.
class TCountTable {
public:
  explicit TCountTable(std::size_t Lines) {
    std::size_t Size = 16;
    while (Size < Lines * 2) Size *= 2;
    FSlots.assign(Size, Untracked);
    FEntries.reserve(Lines / 2 + 16);
  }
  // The text's entry, made when it has none.
  std::uint32_t Find(std::string_view Text) {
    const std::size_t Hash = std::hash<std::string_view>()(Text);
    for (std::size_t Slot = Hash & (FSlots.size() - 1);; Slot = (Slot + 1) & (FSlots.size() - 1)) {
      const std::uint32_t At = FSlots[Slot];
      if (At == Untracked) {
        FSlots[Slot] = static_cast<std::uint32_t>(FEntries.size());
        FEntries.push_back(TEntry{Text, Hash, {}});
        return FSlots[Slot];
      }
      if (FEntries[At].Hash == Hash && FEntries[At].Text == Text) return At;
    }
  }
  // The text's entry, or Untracked.
  std::uint32_t Lookup(std::string_view Text) const {
    const std::size_t Hash = std::hash<std::string_view>()(Text);
    for (std::size_t Slot = Hash & (FSlots.size() - 1);; Slot = (Slot + 1) & (FSlots.size() - 1)) {
      const std::uint32_t At = FSlots[Slot];
      if (At == Untracked || (FEntries[At].Hash == Hash && FEntries[At].Text == Text)) return At;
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
    for (TEntry& E : FEntries) Fn(E.Text, E.Counts);
  }

private:
  struct TEntry {
    std::string_view Text;
    std::size_t Hash;
    TCounts Counts;
  };
  std::vector<std::uint32_t> FSlots;
  std::vector<TEntry> FEntries;
};

// The merge proper, from the counts of the texts that the table tracks.
// A line whose entry is Untracked has a text of which Base, Ours and
// Theirs hold the same number, each occurrence lined up with the same
// occurrence in the other two: every one of them in Ours stays, none of
// Theirs is added, and InOurs(J) gives the line of Ours that line J of
// Theirs is lined up with. Gives nothing when InOurs finds none.
std::optional<TChanges> Assemble(const TLines& Ours, const TLines& Theirs, TCountTable& Counts,
                                 const std::vector<std::uint32_t>& OursAt, const std::vector<std::uint32_t>& TheirsAt,
                                 const std::function<std::size_t(std::size_t J)>& InOurs) {
  Counts.ForEach([](std::string_view, TCounts& C) { C.Result = MergedCount(C); });

  // Which of Ours's lines stay: the first Result occurrences of each text.
  // Those beyond the base's count of their text are Ours's own new lines.
  std::vector<bool> Keep(Ours.size(), true), New(Ours.size(), false);
  for (std::size_t I = 0; I < Ours.size(); ++I) {
    if (OursAt[I] == Untracked) continue;
    TCounts& C = Counts[OursAt[I]];
    New[I] = C.OursSeen++ >= C.Base;
    Keep[I] = C.OursKept < C.Result;
    if (Keep[I] && C.OursKept++ == 0) C.FirstKept = I;
  }
  // Theirs's lines that the result needs beyond the ones Ours keeps (the
  // last occurrences of their text in Theirs), each after the line of
  // Theirs before it that the result holds from Ours: that line's
  // occurrence (text and number) is looked up in Ours.
  std::vector<std::pair<std::size_t, std::string_view>> Added;  // (Ours index or None, text), in Theirs's order
  bool HaveAnchor = false;                                      // none yet: the new line goes first
  std::size_t AnchorJ = 0;                                      // the anchor's line in Theirs
  std::size_t AnchorOccurrence = 0;
  for (std::size_t J = 0; J < Theirs.size(); ++J) {
    if (TheirsAt[J] == Untracked) {
      HaveAnchor = true;
      AnchorJ = J;
      continue;
    }
    TCounts& C = Counts[TheirsAt[J]];
    const std::size_t Extra = C.Result > C.OursKept ? C.Result - C.OursKept : 0;
    const std::size_t Occurrence = C.TheirsSeen++;
    if (Extra > 0 && Occurrence + Extra >= C.Theirs) {
      std::size_t At = None;
      if (HaveAnchor && TheirsAt[AnchorJ] == Untracked) {
        At = InOurs(AnchorJ);
        if (At == None) return std::nullopt;
      } else if (HaveAnchor) {
        // The anchor's occurrence in Ours: the first one at once, a later
        // one (a text held more than once, rare) by a walk from there.
        const std::string_view AnchorText = Theirs[AnchorJ];
        At = Counts[TheirsAt[AnchorJ]].FirstKept;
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
      Added.emplace_back(At, Theirs[J]);
    } else if (C.OursKept > 0) {
      HaveAnchor = true;
      AnchorJ = J;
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
  TChanges Changes;
  std::size_t Place = 0;  // in the merged list
  if (Slot[Ours.size()] != None)
    for (std::string_view T : After[Slot[Ours.size()]]) Changes.Inserted.emplace_back(Place++, T);
  for (std::size_t I = 0; I < Ours.size(); ++I) {
    if (Keep[I])
      ++Place;
    else
      Changes.Dropped.push_back(I);
    if (Slot[I] != None)
      for (std::string_view T : After[Slot[I]]) Changes.Inserted.emplace_back(Place++, T);
  }
  return Changes;
}

// ---- Lining up two versions of a list ----

// A stretch of equal lines: Base[Base + K] == Other[Other + K] for K below
// Length.
struct TRun {
  std::size_t Base = 0, Other = 0, Length = 0;
};

struct TAlignment {
  std::vector<TRun> Runs;                        // in the order of both lists
  std::vector<std::size_t> BaseLeft, OtherLeft;  // the lines of each not lined up
};

// How far ahead a change is looked past for the next equal line.
constexpr std::size_t Window = 64;

// Lines up Other with Base, equal line to equal line in the order of both,
// walking both together and looking a few lines ahead past a change; false
// when a change is too long for that or more than MaxLeft lines stay
// unmatched (the lists are then merged by counting alone).
bool Align(const TLines& Base, const TLines& Other, std::size_t MaxLeft, TAlignment& A) {
  std::size_t I = 0, J = 0;
  const std::size_t NB = Base.size(), NO = Other.size();
  while (I < NB && J < NO) {
    if (Base[I] == Other[J]) {
      if (!A.Runs.empty() && A.Runs.back().Base + A.Runs.back().Length == I &&
          A.Runs.back().Other + A.Runs.back().Length == J)
        ++A.Runs.back().Length;
      else
        A.Runs.push_back(TRun{I, J, 1});
      ++I;
      ++J;
      continue;
    }
    // The nearest pair of equal lines ahead, the fewest lines skipped.
    std::size_t SkipBase = None, SkipOther = None;
    for (std::size_t D = 1; D <= Window && SkipBase == None; ++D)
      for (std::size_t K = 0; K <= D; ++K)
        if (I + K < NB && J + D - K < NO && Base[I + K] == Other[J + D - K]) {
          SkipBase = K;
          SkipOther = D - K;
          break;
        }
    if (SkipBase == None) {
      // No equal pair is left at all (every one was looked at): the rest of
      // both is unmatched. Else the change is too long to look past.
      if ((NB - I - 1) + (NO - J - 1) <= Window) break;
      return false;
    }
    for (std::size_t K = 0; K < SkipBase; ++K) A.BaseLeft.push_back(I + K);
    for (std::size_t K = 0; K < SkipOther; ++K) A.OtherLeft.push_back(J + K);
    I += SkipBase;
    J += SkipOther;
    if (A.BaseLeft.size() + A.OtherLeft.size() > MaxLeft) return false;
  }
  for (; I < NB; ++I) A.BaseLeft.push_back(I);
  for (; J < NO; ++J) A.OtherLeft.push_back(J);
  return A.BaseLeft.size() + A.OtherLeft.size() <= MaxLeft;
}

// The line of Base that line Line of Other is lined up with (From: true, the
// other way round), or None.
std::size_t Across(const TAlignment& A, std::size_t Line, bool FromOther) {
  const auto Start = [FromOther](const TRun& R) { return FromOther ? R.Other : R.Base; };
  auto It = std::upper_bound(A.Runs.begin(), A.Runs.end(), Line,
                             [&Start](std::size_t L, const TRun& R) { return L < Start(R); });
  if (It == A.Runs.begin()) return None;
  const TRun& R = *--It;
  const std::size_t Offset = Line - Start(R);
  if (Offset >= R.Length) return None;
  return (FromOther ? R.Base : R.Other) + Offset;
}

// A cheap first test of whether a text may be one of a few: its length and
// its first and last eight bytes, mixed.
std::uint64_t QuickKey(std::string_view Text) {
  std::uint64_t Head = 0, Tail = 0;
  const std::size_t N = Text.size();
  if (N > 0) std::memcpy(&Head, Text.data(), std::min<std::size_t>(N, 8));
  if (N > 8) std::memcpy(&Tail, Text.data() + N - 8, 8);
  std::uint64_t K = Head * 0x9E3779B97F4A7C15ull ^ Tail * 0xC2B2AE3D27D4EB4Full ^ N * 0x165667B19E3779F9ull;
  K ^= K >> 29;
  return K * 0xBF58476D1CE4E5B9ull;
}

// A bit per quick key for a few texts, about a hundred bits a text (at
// most a megabit, which stays in the processor's cache), so that few
// other lines pass it.
class TQuickFilter {
public:
  explicit TQuickFilter(std::size_t Texts) {
    while (FBits < 20 && (std::size_t{1} << FBits) < Texts * 128) ++FBits;
    FWords.assign((std::size_t{1} << FBits) / 64, 0);
  }
  void Add(std::string_view Text) {
    const std::uint64_t Bit = QuickKey(Text) >> (64 - FBits);
    FWords[Bit / 64] |= std::uint64_t{1} << (Bit % 64);
  }
  bool MayHold(std::string_view Text) const {
    const std::uint64_t Bit = QuickKey(Text) >> (64 - FBits);
    return (FWords[Bit / 64] >> (Bit % 64)) & 1u;
  }

private:
  unsigned FBits = 6;
  std::vector<std::uint64_t> FWords;
};

TChanges ChangesByCounts(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  TCountTable Counts(Base.size() + Ours.size() + Theirs.size());
  for (std::string_view L : Base) ++Counts[Counts.Find(L)].Base;
  const std::vector<std::uint32_t> OursAt = Counts.Index(Ours), TheirsAt = Counts.Index(Theirs);
  for (const std::uint32_t At : OursAt) ++Counts[At].Ours;
  for (const std::uint32_t At : TheirsAt) ++Counts[At].Theirs;
  // Every text is tracked: no line is looked up across.
  return *Assemble(Ours, Theirs, Counts, OursAt, TheirsAt, [](std::size_t) { return None; });
}

std::optional<TChanges> ChangesLinedUp(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  const std::size_t MaxLeft = std::max<std::size_t>(64, Base.size() / 16);
  TAlignment WithOurs, WithTheirs;
  if (!Align(Base, Ours, MaxLeft, WithOurs) || !Align(Base, Theirs, MaxLeft, WithTheirs)) return std::nullopt;
  // Every text of a line not lined up is counted in all three lists; the
  // others are held as often by each, lined up occurrence by occurrence.
  const std::size_t Left =
      WithOurs.BaseLeft.size() + WithOurs.OtherLeft.size() + WithTheirs.BaseLeft.size() + WithTheirs.OtherLeft.size();
  TCountTable Counts(Left);
  TQuickFilter Filter(Left);
  const auto Track = [&](const TLines& Lines, const std::vector<std::size_t>& Left) {
    for (const std::size_t I : Left) {
      Counts.Find(Lines[I]);
      Filter.Add(Lines[I]);
    }
  };
  Track(Base, WithOurs.BaseLeft);
  Track(Ours, WithOurs.OtherLeft);
  Track(Base, WithTheirs.BaseLeft);
  Track(Theirs, WithTheirs.OtherLeft);
  const auto Count = [&](const TLines& Lines, std::size_t TCounts::*Field, std::vector<std::uint32_t>* At) {
    if (At) At->assign(Lines.size(), Untracked);
    for (std::size_t I = 0; I < Lines.size(); ++I) {
      if (!Filter.MayHold(Lines[I])) continue;
      const std::uint32_t E = Counts.Lookup(Lines[I]);
      if (E == Untracked) continue;
      ++(Counts[E].*Field);
      if (At) (*At)[I] = E;
    }
  };
  std::vector<std::uint32_t> OursAt, TheirsAt;
  Count(Base, &TCounts::Base, nullptr);
  Count(Ours, &TCounts::Ours, &OursAt);
  Count(Theirs, &TCounts::Theirs, &TheirsAt);
  return Assemble(Ours, Theirs, Counts, OursAt, TheirsAt, [&](std::size_t J) {
    const std::size_t InBase = Across(WithTheirs, J, true);
    return InBase == None ? None : Across(WithOurs, InBase, false);
  });
}
}  // namespace

TChanges MergeChanges(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  if (std::optional<TChanges> Quick = ChangesLinedUp(Base, Ours, Theirs)) return std::move(*Quick);
  return ChangesByCounts(Base, Ours, Theirs);
}

TLines Apply(const TLines& Ours, const TChanges& Changes) {
  TLines Result;
  Result.reserve(Ours.size() - Changes.Dropped.size() + Changes.Inserted.size());
  auto Dropped = Changes.Dropped.begin();
  auto Inserted = Changes.Inserted.begin();
  const auto InsertDue = [&] {
    while (Inserted != Changes.Inserted.end() && Inserted->first == Result.size())
      Result.push_back((Inserted++)->second);
  };
  for (std::size_t I = 0; I < Ours.size(); ++I) {
    InsertDue();
    if (Dropped != Changes.Dropped.end() && *Dropped == I)
      ++Dropped;
    else
      Result.push_back(Ours[I]);
  }
  InsertDue();
  return Result;
}

TLines Merge(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  return Apply(Ours, MergeChanges(Base, Ours, Theirs));
}

TLines MergeByCounts(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  return Apply(Ours, ChangesByCounts(Base, Ours, Theirs));
}

std::optional<TLines> MergeLinedUp(const TLines& Base, const TLines& Ours, const TLines& Theirs) {
  if (std::optional<TChanges> Changes = ChangesLinedUp(Base, Ours, Theirs)) return Apply(Ours, *Changes);
  return std::nullopt;
}

}  // namespace ClipMerge
