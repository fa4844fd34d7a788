// The clipboard's transfers in steps: a program that asks for a text too
// large for one request gets it in chunks, the next one each time it deletes
// the property that holds the last (the INCR protocol). Kept apart from
// Xlib so that the bookkeeping can be tested alone.
//
// Every transfer ends: with its empty last chunk, when its requestor's
// window goes, when a request of its last step fails, or when the requestor
// has not asked for a step for IdleLimit. The text is shared by all the
// transfers of it, so that requestors that abandon theirs cost no copy each.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSelectionTransfers {
public:
  using TClock = std::chrono::steady_clock;
  using TData = std::shared_ptr<const std::string>;
  // X identifiers (windows, atoms) and request numbers, as Xlib has them.
  using TXid = unsigned long;

  struct TChunk {
    TData Data;  // keeps the text alive while the chunk is written
    std::size_t Offset = 0, Size = 0;
    TXid Type = 0;
    bool Last() const { return Size == 0; }
  };

  TSelectionTransfers(std::size_t MaxChunk, TClock::duration IdleLimit) : FMaxChunk(MaxChunk), FIdleLimit(IdleLimit) {}

  // A transfer of Data to Requestor's Property begins (its INCR property is
  // written); one already running there is replaced.
  void Start(TXid Requestor, TXid Property, TXid Type, TData Data, TClock::time_point Now);
  // The requestor deleted Property: the next chunk, or nothing when no
  // transfer runs there. The empty last chunk ends the transfer.
  std::optional<TChunk> Step(TXid Requestor, TXid Property, TClock::time_point Now);
  // The request numbers that the last step of Requestor's transfer to
  // Property used (inclusive); a failure of one of them ends the transfer.
  void SetRequests(TXid Requestor, TXid Property, unsigned long First, unsigned long Last);

  // Ends every transfer to Requestor's window (it was destroyed).
  void EndWindow(TXid Requestor);
  // Ends the transfer whose last step made request Serial; its requestor,
  // or 0 when the request was no transfer's.
  TXid EndRequest(unsigned long Serial);
  // Ends the transfers that waited IdleLimit or longer; their requestors.
  std::vector<TXid> Expire(TClock::time_point Now);
  // When the next transfer expires, if any runs.
  std::optional<TClock::time_point> NextExpiry() const;

  void Clear() { FTransfers.clear(); }
  bool Involves(TXid Requestor) const;
  bool Empty() const { return FTransfers.empty(); }

private:
  struct TTransfer {
    TXid Requestor, Property, Type;
    TData Data;
    std::size_t Offset = 0;
    TClock::time_point LastStep;
    unsigned long FirstRequest = 0, LastRequest = 0;
  };
  std::vector<TTransfer>::iterator Find(TXid Requestor, TXid Property);

  std::size_t FMaxChunk;
  TClock::duration FIdleLimit;
  std::vector<TTransfer> FTransfers;
};
