/*
 * Builds and searches the tables that describe classes at run time, and reads or writes a property
 * of an instance through its entry. A builder fills one TClassInfo, adding an entry first and then
 * its default or Stored predicate, and TakeInfo hands the result over. Lookups by name try a
 * class's own entries before going up the Parent chain, so a derived class can redeclare what it
 * inherits. Values travel through the entry's function table, whose missing slots are reported as
 * exceptions or, for nested objects, as null. RegisterClass and FindClass share one map from
 * lower-case class names to these tables.
 */
#include "vcl/core/TypInfo.h"

#include <map>

std::optional<std::int64_t> IdentToInt(const TIdentMap& Map, const std::string& Name) {
  for (const TIdentMapEntry& E : Map)
    if (SameText(E.Name, Name)) return E.Value;
  return std::nullopt;
}

// When several names share a value, the first entry in the map wins, so the order of the map
// decides which name is given back.
std::optional<std::string> IntToIdent(const TIdentMap& Map, std::int64_t Value) {
  for (const TIdentMapEntry& E : Map)
    if (E.Value == Value) return std::string(E.Name);
  return std::nullopt;
}

TIdentMap& MutableColorIdents() {
  // Created on first use, so it can be filled during static initialisation. Color properties keep
  // the address of this map, so names added after a class was described are still found.
  static TIdentMap Map;
  return Map;
}

const TIdentMap& ColorIdents() { return MutableColorIdents(); }

// Entries are copied as bytes when the vectors of the class tables grow or
// are shrunk, and a copy needs nothing freed.
static_assert(std::is_trivially_copyable_v<TPropInfo> && std::is_trivially_destructible_v<TPropInfo>);

template <class F>
F TPropInfo::Op(F TPropOps::*Slot, const char* What) const {
  // What completes the message: calling GetFloat on a String property named Caption throws "the
  // property Caption cannot be read as a number".
  if (!FOps || !(FOps->*Slot)) throw Exception("the property " + std::string(Name) + " cannot be " + What);
  return FOps->*Slot;
}

std::int64_t TPropInfo::GetOrd(const TPersistent& Instance) const {
  return Op(&TPropOps::GetOrd, "read as an ordinal")(FAccess, Instance);
}

void TPropInfo::SetOrd(TPersistent& Instance, std::int64_t Value) const {
  Op(&TPropOps::SetOrd, "set as an ordinal")(FAccess, Instance, Value);
}

double TPropInfo::GetFloat(const TPersistent& Instance) const {
  return Op(&TPropOps::GetFloat, "read as a number")(FAccess, Instance);
}

void TPropInfo::SetFloat(TPersistent& Instance, double Value) const {
  Op(&TPropOps::SetFloat, "set as a number")(FAccess, Instance, Value);
}

std::string TPropInfo::GetStr(const TPersistent& Instance) const {
  return Op(&TPropOps::GetStr, "read as a string")(FAccess, Instance);
}

void TPropInfo::SetStr(TPersistent& Instance, const std::string& Value) const {
  Op(&TPropOps::SetStr, "set as a string")(FAccess, Instance, Value);
}

TPersistent* TPropInfo::GetObj(TPersistent& Instance) const {
  // Unlike the other getters this one does not throw: an entry without an object getter gives
  // null, which callers must check.
  return FOps && FOps->GetObj ? FOps->GetObj(FAccess, Instance) : nullptr;
}

std::string TPropInfo::GetEventName(const TPersistent& Instance) const {
  return Op(&TPropOps::GetEventName, "read as an event")(FAccess, Instance);
}

void TPropInfo::BindEvent(TPersistent& Instance, TComponent& Root, const std::string& Handler) const {
  // Fetched before the handler is looked up, so a property that is not an event fails with its own
  // message, not with a missing method.
  const auto Assign = Op(&TPropOps::AssignEvent, "bound");
  const TMethodInfo* M = Root.ClassInfo().FindMethod(Handler);
  if (!M) throw Exception("Method '" + Handler + "' not found in " + Root.ClassName());
  // The bound function holds a plain pointer to Root, so the event must not be raised after Root
  // is destroyed.
  const std::any Bound = M->Bind(Root);
  if (!Assign(FAccess, Instance, Bound, Handler))
    throw Exception("Method '" + Handler + "' does not match the event " + std::string(Name));
}

bool TPropInfo::CanSet() const {
  if (!FOps) return false;
  switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
    case TPropKind::Color:
      return FOps->SetOrd != nullptr;
    case TPropKind::Float:
      return FOps->SetFloat != nullptr;
    case TPropKind::String:
      return FOps->SetStr != nullptr;
    case TPropKind::Object:
      // A nested object is never replaced as a whole; its values are set through the entries of
      // its own class.
      return false;
    case TPropKind::Event:
      return FOps->AssignEvent != nullptr;
  }
  return false;
}

bool TPropInfo::IsStored(const TPersistent& Instance) const {
  // The predicate overrides the default completely, even when the value equals it.
  if (FStored) return FStored(Instance);
  switch (Kind) {
    case TPropKind::Integer:
    case TPropKind::Boolean:
    case TPropKind::Enum:
    case TPropKind::Set:
    case TPropKind::Color:
      // The tag is tested first, so without a default the property is stored and its getter is not
      // even called. It also guards the union: only the member that was set is read. With a
      // default of 5, a value of 5 is skipped and 6 is stored.
      return FDefaultType != TDefaultType::Ord || GetOrd(Instance) != FDefault.Ord;
    case TPropKind::Float:
      return FDefaultType != TDefaultType::Float || GetFloat(Instance) != FDefault.Float;
    case TPropKind::String:
      // GetStr returns a std::string, so this compares the text and not the pointer to the
      // literal.
      return FDefaultType != TDefaultType::Str || GetStr(Instance) != FDefault.Str;
    case TPropKind::Object:
      return true;
    case TPropKind::Event:
      return !GetEventName(Instance).empty();
  }
  return true;
}

// ---- TClassInfo ----

TClassInfo::TClassInfo() = default;
TClassInfo::TClassInfo(TClassInfo&&) noexcept = default;
TClassInfo& TClassInfo::operator=(TClassInfo&&) noexcept = default;
TClassInfo::~TClassInfo() = default;

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  // Starts from the parent's merged list. With parent properties A, B and own properties b, C the
  // result is A, b, C: the redeclared entry keeps its inherited position. The pointers lead into
  // the OwnProperties vectors and hold only while those stay unchanged.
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

const TPropInfo* TClassInfo::FindProperty(std::string_view Name) const {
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
  // Classes are compared by the address of their table, and a class counts as inheriting from
  // itself.
  for (const TClassInfo* C = this; C; C = C->Parent)
    if (C == &Other) return true;
  return false;
}

namespace {
std::map<std::string, const TClassInfo*>& ClassTable() {
  // A function-local static, so classes can register during static initialisation whatever the
  // order of the source files.
  static std::map<std::string, const TClassInfo*> Table;
  return Table;
}
std::string Lower(std::string S) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a signed char can hold.
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}
}  // namespace

// ---- TClassInfoBuilderBase ----

TClassInfoBuilderBase::TClassInfoBuilderBase(const char* ClassName, const TClassInfo* Parent,
                                             TClassInfo::TFactory Factory) {
  FInfo.ClassName = ClassName;
  FInfo.Parent = Parent;
  FInfo.Factory = Factory;
}

TClassInfoBuilderBase::~TClassInfoBuilderBase() = default;

// The entry is copied, so a default or predicate set afterwards affects this class only and not
// the prepared original.
void TClassInfoBuilderBase::AddProperty(const TPropInfo& P) { FInfo.OwnProperties.push_back(P); }

void TClassInfoBuilderBase::AddProperty(const char* Name, TPropKind Kind, const TIdentMap* Idents, const TPropOps& Ops,
                                        const TPropAccess& Access) {
  TPropInfo& P = FInfo.OwnProperties.emplace_back();
  P.Name = Name;
  P.Kind = Kind;
  P.Idents = Idents;
  // Only the address of the table is kept, so Ops must outlive the entry; the builder passes
  // static constexpr tables.
  P.FOps = &Ops;
  P.FAccess = Access;
}

void TClassInfoBuilderBase::SetDefaultOrd(std::int64_t Default) {
  // Changes the entry added last, so a property must have been added before; on an empty list
  // back() is undefined. The same holds for the other defaults and for SetStored.
  TPropInfo& P = FInfo.OwnProperties.back();
  P.FDefault.Ord = Default;
  P.FDefaultType = TPropInfo::TDefaultType::Ord;
}

void TClassInfoBuilderBase::SetDefaultFloat(double Default) {
  TPropInfo& P = FInfo.OwnProperties.back();
  P.FDefault.Float = Default;
  P.FDefaultType = TPropInfo::TDefaultType::Float;
}

void TClassInfoBuilderBase::SetDefaultStr(const char* Default) {
  TPropInfo& P = FInfo.OwnProperties.back();
  // Keeps the pointer without copying the text, so the string must live as long as the class
  // table.
  P.FDefault.Str = Default;
  P.FDefaultType = TPropInfo::TDefaultType::Str;
}

void TClassInfoBuilderBase::SetStored(bool (*Predicate)(const TPersistent&)) {
  FInfo.OwnProperties.back().FStored = Predicate;
}

void TClassInfoBuilderBase::SetNoFactory() { FInfo.Factory = nullptr; }

void TClassInfoBuilderBase::AddMethod(TMethodInfo Info) { FInfo.OwnMethods.push_back(std::move(Info)); }

void TClassInfoBuilderBase::AddField(TFieldInfo Info) { FInfo.OwnFields.push_back(std::move(Info)); }

TClassInfo TClassInfoBuilderBase::TakeInfo() {
  FInfo.OwnProperties.shrink_to_fit();
  FInfo.OwnMethods.shrink_to_fit();
  FInfo.OwnFields.shrink_to_fit();
  // Moves the table out, which leaves the builder without its entries, so a builder can be built
  // from only once.
  return std::move(FInfo);
}

// ---- The registry ----

void RegisterClass(const TClassInfo& Info) { ClassTable()[Lower(Info.ClassName)] = &Info; }

const TClassInfo* FindClass(const std::string& ClassName) {
  // Uses the same lower-case key as RegisterClass, where a later registration of an equal name
  // replaces the earlier one. An unregistered class gives null.
  auto It = ClassTable().find(Lower(ClassName));
  return It == ClassTable().end() ? nullptr : It->second;
}
