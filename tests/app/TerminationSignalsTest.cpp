// The termination signals reach the program's thread that waits for them,
// one call each, and never the default action that would kill the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/TerminationSignals.h"

namespace {

TEST(TerminationSignalsTest, EachSignalIsPassedOnOnce) {
  std::mutex Lock;
  std::condition_variable Arrived;
  std::vector<int> Taken;
  {
    TTerminationSignals Signals;
    Signals.Start([&](int Signal) {
      std::lock_guard<std::mutex> Guard(Lock);
      Taken.push_back(Signal);
      Arrived.notify_one();
    });
    for (int Signal : {SIGTERM, SIGHUP, SIGINT}) {
      // To the process, as a desktop or a terminal sends it.
      ASSERT_EQ(kill(getpid(), Signal), 0);
      std::unique_lock<std::mutex> Guard(Lock);
      Arrived.wait(Guard, [&] { return !Taken.empty() && Taken.back() == Signal; });
    }
  }
  EXPECT_EQ(Taken, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
}

}  // namespace
