/*
 * Splits text into lines and joins lines into text, and builds the bulk operations of a string
 * list on a few virtual ones. SetText, Assign and loading all clear the list and add strings one
 * by one between BeginUpdate and EndUpdate. TStringList keeps its strings in a vector and turns
 * the changes made in between into a single OnChange.
 */
#include "vcl/controls/Strings.h"

#include "vcl/core/TypInfo.h"

namespace {

Exception IndexError(int Index) { return Exception("List index out of bounds (" + std::to_string(Index) + ")"); }

}  // namespace

// "a" CR LF LF "b" gives "a", "" and "b"; "a" CR LF gives just "a", and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C != '\r' && C != '\n') continue;
    Lines.push_back(Text.substr(Start, I - Start));
    // CR LF counts as one line end; without this step the LF would add an empty line.
    if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  if (Start < Text.size()) Lines.push_back(Text.substr(Start));
  return Lines;
}

// ---- TStrings ----

const TClassInfo& TStrings::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TStrings>("TStrings", &TPersistent::StaticClassInfo()).Build();
  return Info;
}

// Deleting first lowers the count by one, yet Index stays valid for Insert, which takes 0..Count.
void TStrings::Put(int Index, const std::string& S) {
  Delete(Index);
  Insert(Index, S);
}

int TStrings::Add(const std::string& S) {
  const int Index = Count();
  Insert(Index, S);
  return Index;
}

int TStrings::IndexOf(const std::string& S) const {
  for (int I = 0, N = Count(); I < N; ++I)
    if (Get(I) == S) return I;
  return -1;
}

std::string TStrings::Text() const {
  std::string Result;
  for (int I = 0, N = Count(); I < N; ++I) {
    Result += Get(I);
    Result += "\r\n";
  }
  return Result;
}

void TStrings::SetText(const std::string& Value) {
  BeginUpdate();
  try {
    Clear();
    for (const std::string& Line : SplitLines(Value)) Add(Line);
  } catch (...) {
    // Without this the update count would stay raised, and a plain list would hold back its
    // OnChange from then on. Strings added before the failure stay in the list.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TStrings*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  std::vector<std::string> Copy;  // Source may be a view of this list's owner
  for (int I = 0, N = S->Count(); I < N; ++I) Copy.push_back(S->Get(I));
  BeginUpdate();
  try {
    Clear();
    for (const std::string& Line : Copy) Add(Line);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Strings",
      [this](TReader& Reader) {
        BeginUpdate();
        try {
          Clear();
          Reader.ReadListBegin();
          while (!Reader.EndOfList()) Add(Reader.ReadString());
          Reader.ReadListEnd();
        } catch (...) {
          EndUpdate();
          throw;
        }
        EndUpdate();
      },
      [this](TWriter& Writer) {
        Writer.WriteListBegin();
        for (int I = 0, N = Count(); I < N; ++I) Writer.WriteString(Get(I));
        Writer.WriteListEnd();
      },
      Count() > 0);
}

void TStrings::BeginUpdate() {
  // Nested pairs only move the count, so SetUpdateState runs just for the outermost pair.
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // An EndUpdate without its BeginUpdate does nothing, so the count can't go below zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

// ---- TStringList ----

const TClassInfo& TStringList::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TStringList>("TStringList", &TStrings::StaticClassInfo()).Build();
  return Info;
}

std::string TStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) throw IndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

void TStringList::Put(int Index, const std::string& S) {
  if (Index < 0 || Index >= Count()) throw IndexError(Index);
  FItems[static_cast<std::size_t>(Index)] = S;
  Changed();
}

void TStringList::Insert(int Index, const std::string& S) {
  // Index may equal Count, which appends; Add relies on this.
  if (Index < 0 || Index > Count()) throw IndexError(Index);
  FItems.insert(FItems.begin() + Index, S);
  Changed();
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw IndexError(Index);
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no OnChange.
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TStringList::Changed() {
  if (UpdateCount() > 0)
    FChangedInUpdate = true;
  else
    OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating) {
    FChangedInUpdate = false;
  } else if (FChangedInUpdate) {
    FChangedInUpdate = false;
    // EndUpdate has already brought the count to zero, so a change made by the handler raises
    // OnChange again at once.
    OnChange(this);
  }
}
