// The three-way merge of two versions of the clip list against the version
// both started from (the base: what the clip file held when it was last read
// or written).
//
// Lines are compared as whole byte strings and counted per text, so that a
// list of a million clips merges in time proportional to its size:
//   - a text whose count changed on one side only takes that side's count;
//   - changed on both sides in the same direction (both added it, both
//     removed it), the larger change wins: a line both sides added is kept
//     once, not twice;
//   - changed in opposite directions, both changes apply (one side's added
//     copy stays beside the other side's removal).
// Nothing either side added is ever dropped. The order is Ours's; a line
// that only Theirs has goes after the line it followed in Theirs (the
// nearest one before it that the result keeps), or first when none did.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ClipMerge {

using TLines = std::vector<std::string_view>;

// The merge as changes of Ours: the lines of Ours it drops (their indexes
// in Ours, ascending), then the lines of Theirs it inserts, each with its
// index in the merged list (ascending), so that inserting them in order
// into Ours without the dropped lines makes the merged list.
struct TChanges {
  std::vector<std::size_t> Dropped;
  std::vector<std::pair<std::size_t, std::string_view>> Inserted;
};
TChanges MergeChanges(const TLines& Base, const TLines& Ours, const TLines& Theirs);
// Ours with the changes made.
TLines Apply(const TLines& Ours, const TChanges& Changes);

// The merged list, as views into the three inputs. Lists that are mostly
// the base with changes here and there are first lined up with it, line by
// line, and only the texts of the lines that differ are counted; others are
// merged by MergeByCounts. Both give the same list.
TLines Merge(const TLines& Base, const TLines& Ours, const TLines& Theirs);

// The same merge with every text counted.
TLines MergeByCounts(const TLines& Base, const TLines& Ours, const TLines& Theirs);

// The same merge of lists lined up with the base: nothing when a change is
// too long (over 64 lines in one place) or the changes too many (over a
// sixteenth of the base) to line them up.
std::optional<TLines> MergeLinedUp(const TLines& Base, const TLines& Ours, const TLines& Theirs);

}  // namespace ClipMerge
