// The termination signals (SIGTERM, SIGHUP and SIGINT: a desktop logout, a
// closed terminal, Ctrl+C, a service manager stopping us) end the program as
// its close button does, so that the clips are written.
//
// The signals are blocked in every thread and taken by one thread of their
// own with sigwait; that thread only passes them on (the program asks the
// backend to post a Quit event, which wakes the event wait). Nothing runs in
// a signal handler and nothing polls.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

class TTerminationSignals {
public:
  // Blocks the signals in the calling thread and in every thread it starts
  // later. Make it first thing in main, before any thread exists, or a
  // thread that does not block them may still be killed by one.
  TTerminationSignals();
  // Stops the waiting thread. The signals stay blocked: the program is
  // ending, and a late one must not cut its end short.
  ~TTerminationSignals();
  TTerminationSignals(const TTerminationSignals&) = delete;
  TTerminationSignals& operator=(const TTerminationSignals&) = delete;

  // Starts the waiting thread; OnSignal runs on it with the signal's number,
  // once per signal taken.
  void Start(std::function<void(int Signal)> OnSignal);

private:
  sigset_t FSignals;
  std::thread FThread;
  std::function<void(int)> FOnSignal;
  std::atomic<bool> FStopping{false};
};
