#include "app/TerminationSignals.h"

#include <pthread.h>

TTerminationSignals::TTerminationSignals() {
  sigemptyset(&FSignals);
  sigaddset(&FSignals, SIGTERM);
  sigaddset(&FSignals, SIGHUP);
  sigaddset(&FSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &FSignals, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
  if (!FThread.joinable()) return;
  // A signal aimed at the waiting thread itself ends its wait; the flag tells
  // it that this one is ours.
  FStopping = true;
  pthread_kill(FThread.native_handle(), SIGTERM);
  FThread.join();
}

void TTerminationSignals::Start(std::function<void(int Signal)> OnSignal) {
  if (FThread.joinable()) return;
  FOnSignal = std::move(OnSignal);
  FThread = std::thread([this] {
    for (;;) {
      int Signal = 0;
      if (sigwait(&FSignals, &Signal) != 0) continue;
      if (FStopping) return;
      if (FOnSignal) FOnSignal(Signal);
    }
  });
}
