/*
 * Holds a list of strings and raises OnChange when it is modified. Each modification ends in
 * Changed, which raises the event at once or, while an update is open, only sets a flag that the
 * outermost EndUpdate turns into one event. Loading from text or from a layout opens such an
 * update around Clear and repeated Add.
 */
#include "vcl/core/StringList.h"

#include <algorithm>

#include "vcl/core/TypInfo.h"

const TClassInfo& TStringList::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TStringList>("TStringList", &TPersistent::StaticClassInfo()).Build();
  return Info;
}

void TStringList::Assign(const TPersistent* Source) {
  if (const auto* Other = dynamic_cast<const TStringList*>(Source)) {
    // Assigning a list to itself ends here, without raising OnChange.
    if (Other == this) return;
    FStrings = Other->FStrings;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TStringList::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Strings",
      [this](TReader& Reader) {
        // The old strings go first, so a layout replaces the list instead of appending to it; the
        // update merges the Clear and Add calls into one OnChange.
        BeginUpdate();
        Clear();
        Reader.ReadListBegin();
        while (!Reader.EndOfList()) Add(Reader.ReadString());
        Reader.ReadListEnd();
        EndUpdate();
      },
      [this](TWriter& Writer) {
        Writer.WriteListBegin();
        for (const std::string& S : FStrings) Writer.WriteString(S);
        Writer.WriteListEnd();
      },
      !FStrings.empty());
}

void TStringList::CheckIndex(int Index, int Limit) const {
  // Limit is inclusive. Callers that need an existing element pass Count() - 1, which is -1 for an
  // empty list and so rejects every index; Insert passes Count() to allow appending.
  if (Index < 0 || Index > Limit) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index, Count() - 1);
  return FStrings[static_cast<std::size_t>(Index)];
}

void TStringList::Put(int Index, const std::string& S) {
  CheckIndex(Index, Count() - 1);
  FStrings[static_cast<std::size_t>(Index)] = S;
  Changed();
}

int TStringList::Add(const std::string& S) {
  FStrings.push_back(S);
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S) {
  CheckIndex(Index, Count());
  FStrings.insert(FStrings.begin() + Index, S);
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count() - 1);
  FStrings.erase(FStrings.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (FStrings.empty()) return;
  FStrings.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count() - 1);
  CheckIndex(Index2, Count() - 1);
  std::swap(FStrings[static_cast<std::size_t>(Index1)], FStrings[static_cast<std::size_t>(Index2)]);
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  for (std::size_t I = 0; I < FStrings.size(); ++I)
    if (SameText(FStrings[I], S)) return static_cast<int>(I);
  return -1;
}

std::string TStringList::Text() const {
  std::string Result;
  for (const std::string& S : FStrings) {
    Result += S;
    Result += "\r\n";
  }
  return Result;
}

void TStringList::SetText(const std::string& Value) {
  BeginUpdate();
  Clear();
  std::size_t Start = 0;
  while (Start < Value.size()) {
    std::size_t End = Value.find_first_of("\r\n", Start);
    if (End == std::string::npos) {
      Add(Value.substr(Start));
      break;
    }
    Add(Value.substr(Start, End - Start));
    Start = End + 1;
    // CR LF counts as one break: in "a\r\nb" End is 1, Start becomes 2 and then 3, so no empty
    // line appears between a and b. Two LFs in a row do give an empty line.
    if (Value[End] == '\r' && Start < Value.size() && Value[Start] == '\n') ++Start;
  }
  EndUpdate();
}

void TStringList::CustomSort(const std::function<int(const std::string&, const std::string&)>& Compare) {
  std::stable_sort(FStrings.begin(), FStrings.end(),
                   [&](const std::string& A, const std::string& B) { return Compare(A, B) < 0; });
  Changed();
}

void TStringList::BeginUpdate() { ++FUpdateCount; }

void TStringList::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the count never goes negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    // Cleared before the event, so a handler that opens and closes an update without changing
    // anything does not raise OnChange again.
    FChangedInUpdate = false;
    OnChange(this);
  }
}

void TStringList::Changed() {
  if (FUpdateCount > 0)
    FChangedInUpdate = true;
  else
    OnChange(this);
}
