// The clipboard's transfers in steps end in every way a requestor can leave
// them, and share the text instead of copying it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "vcl/backend/x11/SelectionTransfers.h"

namespace {

using namespace std::chrono_literals;
using TClock = TSelectionTransfers::TClock;
using TXid = TSelectionTransfers::TXid;

// Drives TSelectionTransfers with made-up window and property numbers and a clock passed in by
// hand, so the time limits are tested without waiting. Start registers a text for a requestor and
// property, and each Step hands out its next chunk. A transfer ends with its empty last chunk or
// through EndWindow, EndRequest or Expire. Step doubles as the probe for whether a transfer still
// runs, since it gives nothing once the transfer has ended.
constexpr TXid Type = 31;

// Neighbouring characters differ, so a chunk read from a wrong offset, say 3 instead of 4, brings
// 'd' for 'e' and fails the comparison.
TSelectionTransfers::TData Text(std::size_t Size) {
  std::string S(Size, 'x');
  for (std::size_t I = 0; I < Size; ++I) S[I] = static_cast<char>('a' + I % 26);
  return std::make_shared<const std::string>(std::move(S));
}

TEST(SelectionTransfersTest, ChunksFollowEachOtherAndAnEmptyOneEnds) {
  const TClock::time_point T0{};
  TSelectionTransfers Transfers(4, 5s);
  const auto Data = Text(10);
  Transfers.Start(7, 100, Type, Data, T0);
  std::string Received;
  std::vector<std::size_t> Sizes;
  while (auto C = Transfers.Step(7, 100, T0)) {
    EXPECT_EQ(C->Type, Type);
    Received.append(*C->Data, C->Offset, C->Size);
    Sizes.push_back(C->Size);
    // Leaving only after the size is noted puts the empty chunk in Sizes: 10 characters in chunks
    // of 4 give 4, 4, 2 and 0.
    if (C->Last()) break;
  }
  EXPECT_EQ(Received, *Data);
  EXPECT_EQ(Sizes, (std::vector<std::size_t>{4, 4, 2, 0}));
  EXPECT_TRUE(Transfers.Empty());
  EXPECT_FALSE(Transfers.Step(7, 100, T0)) << "a step after the end";
  EXPECT_FALSE(Transfers.Step(8, 100, T0)) << "a window that asked for nothing";
}

TEST(SelectionTransfersTest, EveryAbandonedTransferEnds) {
  const TClock::time_point T0{};
  struct Case {
    const char* Name;
    std::function<void(TSelectionTransfers&)> Act;
    std::vector<std::pair<TXid, TXid>> Left;  // (requestor, property) still running
  };
  const Case Cases[] = {
      {"the requestor's window is destroyed", [](TSelectionTransfers& T) { T.EndWindow(1); }, {{2, 200}}},
      {"a request of the last step failed",
       [](TSelectionTransfers& T) { EXPECT_EQ(T.EndRequest(25), 1u); },
       {{1, 100}, {2, 200}}},
      {"a failed request that was no transfer's",
       [](TSelectionTransfers& T) { EXPECT_EQ(T.EndRequest(30), 0u); },
       {{1, 100}, {1, 101}, {2, 200}}},
      {"no step for the idle limit",
       [&](TSelectionTransfers& T) {
         // This one may now idle until 8 s, while both transfers of window 1 still count from 0 s
         // and fall due at exactly 5 s.
         T.Step(2, 200, T0 + 3s);  // the only one that moves on
         EXPECT_EQ(T.Expire(T0 + 5s - 1ms), std::vector<TXid>{});
         // One entry for each ended transfer, so window 1 is named twice.
         EXPECT_EQ(T.Expire(T0 + 5s), (std::vector<TXid>{1, 1}));
       },
       {{2, 200}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSelectionTransfers Transfers(4, 5s);
    const auto Data = Text(100);
    Transfers.Start(1, 100, Type, Data, T0);
    Transfers.Start(1, 101, Type, Data, T0);
    Transfers.Start(2, 200, Type, Data, T0);
    // Only 1/101 has request numbers noted: 25 lies between 20 and 26 and ends it, 30 lies outside
    // and ends nothing.
    Transfers.SetRequests(1, 101, 20, 26);
    C.Act(Transfers);
    // Pairs that were never started, such as 1/200, are probed too and must give nothing.
    for (TXid Requestor : {1, 2})
      for (TXid Property : {100, 101, 200}) {
        const bool Expected =
            std::find(C.Left.begin(), C.Left.end(), std::make_pair(Requestor, Property)) != C.Left.end();
        EXPECT_EQ(Transfers.Step(Requestor, Property, T0 + 4s).has_value(), Expected) << Requestor << "/" << Property;
      }
  }
}

TEST(SelectionTransfersTest, NextExpiryFollowsTheOldestStep) {
  const TClock::time_point T0{};
  TSelectionTransfers Transfers(4, 5s);
  EXPECT_FALSE(Transfers.NextExpiry());
  Transfers.Start(1, 100, Type, Text(100), T0);
  Transfers.Start(2, 200, Type, Text(100), T0 + 1s);
  EXPECT_EQ(Transfers.NextExpiry(), T0 + 5s);
  Transfers.Step(1, 100, T0 + 2s);
  // The first transfer moved on to 7 s, which leaves the second, due at 1 s + 5 s, as the next.
  EXPECT_EQ(Transfers.NextExpiry(), T0 + 6s);
  // A second request to the same property starts that transfer afresh.
  Transfers.Start(2, 200, Type, Text(100), T0 + 3s);
  // The restarted transfer is due at 8 s, so the first one's 7 s comes next.
  EXPECT_EQ(Transfers.NextExpiry(), T0 + 7s);
}

TEST(SelectionTransfersTest, AbandonedTransfersShareTheText) {
  const TClock::time_point T0{};
  TSelectionTransfers Transfers(65536, 5s);
  auto Data = Text(1 << 20);
  const std::string* Bytes = Data.get();
  for (TXid Requestor = 1; Requestor <= 200; ++Requestor) {
    Transfers.Start(Requestor, 100, Type, Data, T0);
    const auto C = Transfers.Step(Requestor, 100, T0);
    ASSERT_TRUE(C);
    EXPECT_EQ(C->Data.get(), Bytes);
  }
  // The text outlives its owner's new text while transfers of it run, and
  // goes with the last of them.
  std::weak_ptr<const std::string> Watch = Data;
  // Drops the test's own reference; each C went with its loop pass, so only the transfers hold the
  // text now.
  Data = Text(10);
  EXPECT_FALSE(Watch.expired());
  Transfers.Expire(T0 + 5s);
  EXPECT_TRUE(Watch.expired());
}

}  // namespace
