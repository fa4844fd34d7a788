#include "vcl/core/TypInfo.h"

#include <map>

std::optional<std::int64_t> IdentToInt(const TIdentMap& Map, const std::string& Name) {
  for (const TIdentMapEntry& E : Map)
    if (SameText(E.Name, Name)) return E.Value;
  return std::nullopt;
}

std::optional<std::string> IntToIdent(const TIdentMap& Map, std::int64_t Value) {
  for (const TIdentMapEntry& E : Map)
    if (E.Value == Value) return std::string(E.Name);
  return std::nullopt;
}

TIdentMap& MutableColorIdents() {
  static TIdentMap Map;
  return Map;
}

const TIdentMap& ColorIdents() { return MutableColorIdents(); }

bool TPropInfo::IsStored(const TPersistent& Instance) const {
  if (Stored) return Stored(Instance);
  switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
    case TPropKind::Color:
      return !DefaultOrd || GetOrd(Instance) != *DefaultOrd;
    case TPropKind::Float:
      return !DefaultFloat || GetFloat(Instance) != *DefaultFloat;
    case TPropKind::String:
      return !DefaultStr || GetStr(Instance) != *DefaultStr;
    case TPropKind::Object:
      return true;
    case TPropKind::Event:
      return !GetEventName(Instance).empty();
  }
  return true;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  std::vector<const TPropInfo*> All = Parent ? Parent->Properties() : std::vector<const TPropInfo*>{};
  for (const TPropInfo& P : OwnProperties) {
    bool Replaced = false;
    for (const TPropInfo*& Q : All)
      if (SameText(Q->Name, P.Name)) {
        Q = &P;
        Replaced = true;
        break;
      }
    if (!Replaced) All.push_back(&P);
  }
  return All;
}

const TPropInfo* TClassInfo::FindProperty(const std::string& Name) const {
  for (const TPropInfo& P : OwnProperties)
    if (SameText(P.Name, Name)) return &P;
  return Parent ? Parent->FindProperty(Name) : nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(const std::string& Name) const {
  for (const TMethodInfo& M : OwnMethods)
    if (SameText(M.Name, Name)) return &M;
  return Parent ? Parent->FindMethod(Name) : nullptr;
}

const TFieldInfo* TClassInfo::FindField(const std::string& Name) const {
  for (const TFieldInfo& F : OwnFields)
    if (SameText(F.Name, Name)) return &F;
  return Parent ? Parent->FindField(Name) : nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
  for (const TClassInfo* C = this; C; C = C->Parent)
    if (C == &Other) return true;
  return false;
}

namespace {
std::map<std::string, const TClassInfo*>& ClassTable() {
  static std::map<std::string, const TClassInfo*> Table;
  return Table;
}
std::string Lower(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}
}  // namespace

void RegisterClass(const TClassInfo& Info) { ClassTable()[Lower(Info.ClassName)] = &Info; }

const TClassInfo* FindClass(const std::string& ClassName) {
  auto It = ClassTable().find(Lower(ClassName));
  return It == ClassTable().end() ? nullptr : It->second;
}
