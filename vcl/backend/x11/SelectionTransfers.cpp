/*
 * Keeps a flat list of running transfers, at most one for each pair of requestor and property, and
 * says what to write next without writing it. The caller begins with Start, calls Step at each
 * deletion and then records the request numbers with SetRequests, so that EndRequest can match a
 * failure to its transfer. Times are passed in by the caller.
 */
#include "vcl/backend/x11/SelectionTransfers.h"

#include <algorithm>

std::vector<TSelectionTransfers::TTransfer>::iterator TSelectionTransfers::Find(TXid Requestor, TXid Property) {
  return std::find_if(FTransfers.begin(), FTransfers.end(),
                      [&](const TTransfer& T) { return T.Requestor == Requestor && T.Property == Property; });
}

void TSelectionTransfers::Start(TXid Requestor, TXid Property, TXid Type, TData Data, TClock::time_point Now) {
  // A replacement starts afresh at offset 0 with no request numbers, so a late failure of the old
  // transfer's requests does not end it.
  TTransfer T{Requestor, Property, Type, std::move(Data), 0, Now, 0, 0};
  auto It = Find(Requestor, Property);
  if (It != FTransfers.end())
    *It = std::move(T);
  else
    FTransfers.push_back(std::move(T));
}

std::optional<TSelectionTransfers::TChunk> TSelectionTransfers::Step(TXid Requestor, TXid Property,
                                                                     TClock::time_point Now) {
  auto It = Find(Requestor, Property);
  if (It == FTransfers.end()) return std::nullopt;
  // The chunk shares ownership of the text, so it stays valid even when the entry is erased below.
  TChunk C{It->Data, It->Offset, std::min(FMaxChunk, It->Data->size() - It->Offset), It->Type};
  It->Offset += C.Size;
  It->LastStep = Now;
  if (C.Last()) FTransfers.erase(It);
  return C;
}

void TSelectionTransfers::SetRequests(TXid Requestor, TXid Property, unsigned long First, unsigned long Last) {
  auto It = Find(Requestor, Property);
  if (It == FTransfers.end()) return;
  It->FirstRequest = First;
  It->LastRequest = Last;
}

void TSelectionTransfers::EndWindow(TXid Requestor) {
  std::erase_if(FTransfers, [&](const TTransfer& T) { return T.Requestor == Requestor; });
}

TSelectionTransfers::TXid TSelectionTransfers::EndRequest(unsigned long Serial) {
  auto It = std::find_if(FTransfers.begin(), FTransfers.end(), [&](const TTransfer& T) {
    // A FirstRequest of 0 means that no numbers have been recorded yet.
    return T.FirstRequest != 0 && Serial >= T.FirstRequest && Serial <= T.LastRequest;
  });
  if (It == FTransfers.end()) return 0;
  const TXid Requestor = It->Requestor;
  FTransfers.erase(It);
  return Requestor;
}

std::vector<TSelectionTransfers::TXid> TSelectionTransfers::Expire(TClock::time_point Now) {
  std::vector<TXid> Ended;
  std::erase_if(FTransfers, [&](const TTransfer& T) {
    if (Now - T.LastStep < FIdleLimit) return false;
    // A requestor with two expired transfers is listed twice.
    Ended.push_back(T.Requestor);
    return true;
  });
  return Ended;
}

std::optional<TSelectionTransfers::TClock::time_point> TSelectionTransfers::NextExpiry() const {
  std::optional<TClock::time_point> Next;
  for (const TTransfer& T : FTransfers)
    if (!Next || T.LastStep + FIdleLimit < *Next) Next = T.LastStep + FIdleLimit;
  return Next;
}

bool TSelectionTransfers::Involves(TXid Requestor) const {
  return std::any_of(FTransfers.begin(), FTransfers.end(),
                     [&](const TTransfer& T) { return T.Requestor == Requestor; });
}
