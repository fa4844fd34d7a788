// The registry of published properties: for each class its name, its parent
// class, a factory for components, its published properties in declaration
// order (with their stored defaults) and, for forms, the handlers that stored
// layouts bind events to by name.
//
// A class describes itself once, in a function-local static:
//
//   const TClassInfo& TGradient::StaticClassInfo() {
//     static const TClassInfo Info = TClassInfoBuilder<TGradient>("TGradient", &TPersistent::StaticClassInfo())
//         .Enum("GradientStyle", &TGradient::GradientStyle, &TGradient::SetGradientStyle, GradientStyleIdents)
//         .Integer("LineSize", &TGradient::LineSize, &TGradient::SetLineSize)
//         .Color("Color1", &TGradient::Color1, &TGradient::SetColor1)
//         .Event("OnChange", &TGradient::OnChange)
//         .Build();
//     return Info;
//   }
//
// Getters and setters may be member function pointers, member data pointers
// (read and written directly) or captureless lambdas taking the object; names
// and string defaults are string literals. The template part of the builder
// only keeps the getter and setter and picks the functions that call them;
// the entries are made, kept and looked up out of line (TypInfo.cpp).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vcl/core/Classes.h"

// One name of an enumeration value, a set element or an integer constant
// (colour and character-set names such as clBtnFace or ANSI_CHARSET).
struct TIdentMapEntry {
  std::int64_t Value;
  const char* Name;
};
using TIdentMap = std::vector<TIdentMapEntry>;

std::optional<std::int64_t> IdentToInt(const TIdentMap& Map, const std::string& Name);  // case-insensitive
std::optional<std::string> IntToIdent(const TIdentMap& Map, std::int64_t Value);

// Colour names (clBlack ... clWhite, clNone, the system colours). The graphics
// layer fills it; the registry uses it for properties of kind Color.
const TIdentMap& ColorIdents();
TIdentMap& MutableColorIdents();

enum class TPropKind : std::uint8_t {
  Integer,  // 32-bit integer, optionally with names (Idents)
  Boolean,
  Float,  // double
  String,
  Enum,    // stored by name (Idents)
  Set,     // stored as [name, name] (Idents give the element names)
  Color,   // integer stored by colour name when it has one
  Object,  // a nested persistent object (Font, Gradient, BackObj, Glyph)
  Event,   // stored as the name of the root's handler
};

// The getter and setter of a property, kept by value in its entry: member
// function pointers, member data pointers or captureless lambdas, each
// trivially copyable and at most 16 bytes. An event keeps its accessor as the
// getter; an object property has no setter.
struct TPropAccess {
  alignas(8) unsigned char Getter[16];
  alignas(8) unsigned char Setter[16];
};

// How the entries made for one kind of getter and setter call them: a table
// of functions per template instantiation of the builder, shared by every
// property with the same class, getter type and setter type. Slots that the
// property's kind does not use are null.
struct TPropOps {
  std::int64_t (*GetOrd)(const TPropAccess&, const TPersistent&) = nullptr;
  void (*SetOrd)(const TPropAccess&, TPersistent&, std::int64_t) = nullptr;
  double (*GetFloat)(const TPropAccess&, const TPersistent&) = nullptr;
  void (*SetFloat)(const TPropAccess&, TPersistent&, double) = nullptr;
  std::string (*GetStr)(const TPropAccess&, const TPersistent&) = nullptr;
  void (*SetStr)(const TPropAccess&, TPersistent&, const std::string&) = nullptr;
  TPersistent* (*GetObj)(const TPropAccess&, TPersistent&) = nullptr;
  const std::string& (*GetEventName)(const TPropAccess&, const TPersistent&) = nullptr;
  // Stores the handler bound to a root (a std::function<void(Args...)> in
  // Bound) under the name Handler; false when it has another signature.
  bool (*AssignEvent)(const TPropAccess&, TPersistent&, const std::any& Bound, const std::string& Handler) = nullptr;
};

// One published property. An entry is plain data (copied as bytes, nothing to
// free): the name, the kind, the idents, the getter and setter with the table
// of functions that call them, the default and the Stored predicate. Entries
// are made by TClassInfoBuilder.
class TPropInfo {
public:
  std::string_view Name;  // a string literal
  const TIdentMap* Idents = nullptr;
  TPropKind Kind = TPropKind::Integer;

  // Ordinal kinds (Integer, Boolean, Enum, Set bits, Color).
  std::int64_t GetOrd(const TPersistent& Instance) const;
  void SetOrd(TPersistent& Instance, std::int64_t Value) const;
  // Float.
  double GetFloat(const TPersistent& Instance) const;
  void SetFloat(TPersistent& Instance, double Value) const;
  // String.
  std::string GetStr(const TPersistent& Instance) const;
  void SetStr(TPersistent& Instance, const std::string& Value) const;
  // Object: the nested object owned by the instance (null when the entry
  // has none); its own properties are read and written as "Name.Sub".
  TPersistent* GetObj(TPersistent& Instance) const;
  // Event: the bound handler's name (empty when unbound or bound in code), and
  // binding by name to a handler of Root. BindEvent throws Exception when Root
  // has no handler of that name and signature.
  std::string GetEventName(const TPersistent& Instance) const;
  void BindEvent(TPersistent& Instance, TComponent& Root, const std::string& Handler) const;
  // Whether the entry can write a value of its kind (every entry the builder
  // makes can). The getters and setters above throw Exception when the entry
  // has none for them.
  bool CanSet() const;

  // Whether the writer stores the property: the Stored predicate when there
  // is one, else unless it equals its declared default (a property without
  // default is always stored).
  bool IsStored(const TPersistent& Instance) const;

private:
  friend class TClassInfoBuilderBase;
  enum class TDefaultType : std::uint8_t { Absent, Ord, Float, Str };

  template <class F>
  F Op(F TPropOps::*Slot, const char* What) const;

  // Beside Kind, so that the two share one word.
  TDefaultType FDefaultType = TDefaultType::Absent;
  const TPropOps* FOps = nullptr;
  bool (*FStored)(const TPersistent&) = nullptr;
  union {
    std::int64_t Ord;
    double Float;
    const char* Str;
  } FDefault{};
  TPropAccess FAccess{};
};

// A handler of a form that layouts bind events to: the bound function of a
// root instance, kept in a std::any holding std::function<void(Args...)>.
struct TMethodInfo {
  std::string Name;
  std::function<std::any(TComponent& Root)> Bind;
};

// A published component field of a form: when the layout reader creates a
// component of that name under the form, it stores the component in the
// field, so handlers reach the controls as members (`List`, `Edit1`). Set
// returns false when the component is not of the field's class.
struct TFieldInfo {
  std::string Name;
  std::function<bool(TComponent& Root, TComponent* Value)> Set;
};

class TClassInfo {
public:
  using TFactory = TComponent* (*)(TComponent* Owner);

  TClassInfo();
  TClassInfo(TClassInfo&&) noexcept;
  TClassInfo& operator=(TClassInfo&&) noexcept;
  ~TClassInfo();

  std::string ClassName;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> OwnProperties;
  std::vector<TMethodInfo> OwnMethods;
  std::vector<TFieldInfo> OwnFields;
  // Makes a new instance owned by Owner (components only).
  TFactory Factory = nullptr;

  // All published properties: the parent's first, then the class's own. A
  // property that the class declares again under the same name replaces the
  // parent's in place.
  std::vector<const TPropInfo*> Properties() const;
  const TPropInfo* FindProperty(std::string_view Name) const;  // case-insensitive
  const TMethodInfo* FindMethod(const std::string& Name) const;
  const TFieldInfo* FindField(const std::string& Name) const;  // case-insensitive
  bool InheritsFrom(const TClassInfo& Other) const;
};

// The classes that layouts may name. Components register their class before a
// layout naming them is read.
void RegisterClass(const TClassInfo& Info);
const TClassInfo* FindClass(const std::string& ClassName);  // case-insensitive

namespace typinfo_detail {
template <class T, class G>
auto Get(const G& Getter, const TPersistent& P) {
  return std::invoke(Getter, static_cast<const T&>(P));
}
template <class T, class S, class V>
void Set(const S& Setter, TPersistent& P, V&& Value) {
  if constexpr (std::is_member_object_pointer_v<S>)
    static_cast<T&>(P).*Setter = std::forward<V>(Value);
  else
    std::invoke(Setter, static_cast<T&>(P), std::forward<V>(Value));
}
template <class E>
struct EventTraits;
template <class... Args>
struct EventTraits<TEvent<Args...>> {
  using Function = std::function<void(Args...)>;
};
template <class M>
struct MethodTraits;
template <class C, class... Args>
struct MethodTraits<void (C::*)(Args...)> {
  using Class = C;
  using Function = std::function<void(Args...)>;
  using Event = TEvent<Args...>;
};

// A getter or setter kept in a slot of TPropAccess.
template <class F, std::size_t N>
void Put(unsigned char (&Slot)[N], const F& Fn) {
  static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= N && alignof(F) <= 8,
                "a property's getter or setter is a member pointer or a captureless lambda");
  ::new (static_cast<void*>(Slot)) F(Fn);
}
template <class F, std::size_t N>
const F& Take(const unsigned char (&Slot)[N]) {
  return *std::launder(reinterpret_cast<const F*>(Slot));
}
template <class G, class S>
TPropAccess MakeAccess(const G& Getter, const S& Setter) {
  TPropAccess A{};
  Put(A.Getter, Getter);
  Put(A.Setter, Setter);
  return A;
}
template <class G>
TPropAccess MakeAccess(const G& Getter) {
  TPropAccess A{};
  Put(A.Getter, Getter);
  return A;
}

// The tables of functions for each kind, per class, getter type and setter type.
template <class T, class G, class S>
struct OrdinalOps {
  using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
  static std::int64_t GetOrd(const TPropAccess& A, const TPersistent& O) {
    return static_cast<std::int64_t>(Get<T>(Take<G>(A.Getter), O));
  }
  static void SetOrd(const TPropAccess& A, TPersistent& O, std::int64_t Value) {
    Set<T>(Take<S>(A.Setter), O, static_cast<V>(Value));
  }
  static constexpr TPropOps Table{.GetOrd = GetOrd, .SetOrd = SetOrd};
};
template <class T, class G, class S>
struct SetOps {
  using SetT = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
  static std::int64_t GetOrd(const TPropAccess& A, const TPersistent& O) {
    return static_cast<std::int64_t>(Get<T>(Take<G>(A.Getter), O).Bits());
  }
  static void SetOrd(const TPropAccess& A, TPersistent& O, std::int64_t Value) {
    Set<T>(Take<S>(A.Setter), O, SetT::FromBits(static_cast<std::uint64_t>(Value)));
  }
  static constexpr TPropOps Table{.GetOrd = GetOrd, .SetOrd = SetOrd};
};
template <class T, class G, class S>
struct FloatOps {
  static double GetFloat(const TPropAccess& A, const TPersistent& O) {
    return static_cast<double>(Get<T>(Take<G>(A.Getter), O));
  }
  static void SetFloat(const TPropAccess& A, TPersistent& O, double Value) { Set<T>(Take<S>(A.Setter), O, Value); }
  static constexpr TPropOps Table{.GetFloat = GetFloat, .SetFloat = SetFloat};
};
template <class T, class G, class S>
struct StringOps {
  static std::string GetStr(const TPropAccess& A, const TPersistent& O) {
    return std::string(Get<T>(Take<G>(A.Getter), O));
  }
  static void SetStr(const TPropAccess& A, TPersistent& O, const std::string& Value) {
    Set<T>(Take<S>(A.Setter), O, Value);
  }
  static constexpr TPropOps Table{.GetStr = GetStr, .SetStr = SetStr};
};
template <class T, class G>
struct ObjectOps {
  static TPersistent* GetObj(const TPropAccess& A, TPersistent& O) {
    return std::invoke(Take<G>(A.Getter), static_cast<T&>(O));
  }
  static constexpr TPropOps Table{.GetObj = GetObj};
};
// Stores the handler in Bound in Event when it has the event's signature;
// one instantiation per kind of event, shared by every class.
template <class Ev>
bool AssignHandler(Ev& Event, const std::any& Bound, const std::string& Handler) {
  using Fn = typename EventTraits<Ev>::Function;
  const Fn* F = std::any_cast<Fn>(&Bound);
  if (!F) return false;
  Event = Ev(*F, Handler);
  return true;
}
template <class T, class A>
struct EventOps {
  static const std::string& GetEventName(const TPropAccess& Access, const TPersistent& O) {
    return std::invoke(Take<A>(Access.Getter), const_cast<T&>(static_cast<const T&>(O))).Name();
  }
  static bool AssignEvent(const TPropAccess& Access, TPersistent& O, const std::any& Bound,
                          const std::string& Handler) {
    return AssignHandler(std::invoke(Take<A>(Access.Getter), static_cast<T&>(O)), Bound, Handler);
  }
  static constexpr TPropOps Table{.GetEventName = GetEventName, .AssignEvent = AssignEvent};
};
}  // namespace typinfo_detail

// What describing a class takes that does not depend on the class, out of
// line: adding entries, setting defaults and Stored, and building the table.
class TClassInfoBuilderBase {
public:
  TClassInfoBuilderBase(const TClassInfoBuilderBase&) = delete;
  TClassInfoBuilderBase& operator=(const TClassInfoBuilderBase&) = delete;

protected:
  TClassInfoBuilderBase(const char* ClassName, const TClassInfo* Parent, TClassInfo::TFactory Factory);
  ~TClassInfoBuilderBase();

  void AddProperty(const TPropInfo& P);
  void AddProperty(const char* Name, TPropKind Kind, const TIdentMap* Idents, const TPropOps& Ops,
                   const TPropAccess& Access);
  // Of the property added last.
  void SetDefaultOrd(std::int64_t Default);
  void SetDefaultFloat(double Default);
  void SetDefaultStr(const char* Default);
  void SetStored(bool (*Predicate)(const TPersistent&));
  void SetNoFactory();
  void AddMethod(TMethodInfo Info);
  void AddField(TFieldInfo Info);
  // Shrinks the lists to fit and hands the table over.
  TClassInfo TakeInfo();

private:
  TClassInfo FInfo;
};

template <class T>
class TClassInfoBuilder : private TClassInfoBuilderBase {
public:
  TClassInfoBuilder(const char* ClassName, const TClassInfo* Parent)
      : TClassInfoBuilderBase(ClassName, Parent, FactoryFor()) {}

  template <class G, class S>
  TClassInfoBuilder& Integer(const char* Name, G Getter, S Setter, std::optional<std::int64_t> Default = {},
                             const TIdentMap* Idents = nullptr) {
    return Ordinal(Name, TPropKind::Integer, Getter, Setter, Default, Idents);
  }
  template <class G, class S>
  TClassInfoBuilder& Boolean(const char* Name, G Getter, S Setter, std::optional<bool> Default = {}) {
    std::optional<std::int64_t> D;
    if (Default) D = *Default ? 1 : 0;
    return Ordinal(Name, TPropKind::Boolean, Getter, Setter, D, nullptr);
  }
  template <class G, class S>
  TClassInfoBuilder& Color(const char* Name, G Getter, S Setter, std::optional<std::int64_t> Default = {}) {
    return Ordinal(Name, TPropKind::Color, Getter, Setter, Default, &ColorIdents());
  }
  template <class G, class S, class E = std::remove_cvref_t<std::invoke_result_t<G, const T&>>>
  TClassInfoBuilder& Enum(const char* Name, G Getter, S Setter, const TIdentMap& Idents,
                          std::optional<std::type_identity_t<E>> Default = {}) {
    std::optional<std::int64_t> D;
    if (Default) D = static_cast<std::int64_t>(*Default);
    return Ordinal(Name, TPropKind::Enum, Getter, Setter, D, &Idents);
  }
  template <class G, class S, class SetT = std::remove_cvref_t<std::invoke_result_t<G, const T&>>>
  TClassInfoBuilder& Set(const char* Name, G Getter, S Setter, const TIdentMap& Idents,
                         std::optional<std::type_identity_t<SetT>> Default = {}) {
    AddProperty(Name, TPropKind::Set, &Idents, typinfo_detail::SetOps<T, G, S>::Table,
                typinfo_detail::MakeAccess(Getter, Setter));
    if (Default) SetDefaultOrd(static_cast<std::int64_t>(Default->Bits()));
    return *this;
  }
  template <class G, class S>
  TClassInfoBuilder& Float(const char* Name, G Getter, S Setter, std::optional<double> Default = {}) {
    AddProperty(Name, TPropKind::Float, nullptr, typinfo_detail::FloatOps<T, G, S>::Table,
                typinfo_detail::MakeAccess(Getter, Setter));
    if (Default) SetDefaultFloat(*Default);
    return *this;
  }
  // Default: a string literal, or null for none.
  template <class G, class S>
  TClassInfoBuilder& String(const char* Name, G Getter, S Setter, const char* Default = nullptr) {
    AddProperty(Name, TPropKind::String, nullptr, typinfo_detail::StringOps<T, G, S>::Table,
                typinfo_detail::MakeAccess(Getter, Setter));
    if (Default) SetDefaultStr(Default);
    return *this;
  }
  // A nested object owned by the instance. Getter takes T& and returns a
  // pointer to a TPersistent (or derived) object.
  template <class G>
  TClassInfoBuilder& Object(const char* Name, G Getter) {
    AddProperty(Name, TPropKind::Object, nullptr, typinfo_detail::ObjectOps<T, G>::Table,
                typinfo_detail::MakeAccess(Getter));
    return *this;
  }
  // An event. Accessor gives the TEvent<...>& of an instance: a member data
  // pointer or a captureless lambda taking T&.
  template <class A>
  TClassInfoBuilder& Event(const char* Name, A Accessor) {
    AddProperty(Name, TPropKind::Event, nullptr, typinfo_detail::EventOps<T, A>::Table,
                typinfo_detail::MakeAccess(Accessor));
    return *this;
  }
  // A handler of a form, for layouts to bind by name: .Method("ListDblClick", &TForm1::ListDblClick).
  template <class M>
  TClassInfoBuilder& Method(const char* Name, M MethodPtr) {
    using Traits = typinfo_detail::MethodTraits<M>;
    using C = typename Traits::Class;
    TMethodInfo Info;
    Info.Name = Name;
    Info.Bind = [MethodPtr](TComponent& Root) -> std::any {
      C* Object = static_cast<C*>(&Root);
      return typename Traits::Function([Object, MethodPtr](auto... A) { (Object->*MethodPtr)(A...); });
    };
    AddMethod(std::move(Info));
    return *this;
  }
  // A published component field of a form, filled by the layout reader with
  // the component of that name: .Field("List", &TForm1::List), where List is
  // a TListBox* member.
  template <class C, class F>
  TClassInfoBuilder& Field(const char* Name, F* C::*Member) {
    static_assert(std::is_base_of_v<TComponent, F>);
    TFieldInfo Info;
    Info.Name = Name;
    Info.Set = [Member](TComponent& Root, TComponent* Value) {
      F* Typed = dynamic_cast<F*>(Value);
      if (Value && !Typed) return false;
      static_cast<C&>(Root).*Member = Typed;
      return true;
    };
    AddField(std::move(Info));
    return *this;
  }
  // A prepared property, such as the common control properties of Controls.h.
  TClassInfoBuilder& Add(const TPropInfo& P) {
    AddProperty(P);
    return *this;
  }
  // Overrides when the last added property is stored. Predicate takes a
  // const T& and keeps no state (a captureless lambda).
  template <class F>
  TClassInfoBuilder& Stored(F) {
    static_assert(std::is_empty_v<F> && std::is_default_constructible_v<F>,
                  "a Stored predicate is a captureless lambda");
    SetStored([](const TPersistent& O) -> bool { return std::invoke(F{}, static_cast<const T&>(O)); });
    return *this;
  }
  TClassInfoBuilder& NoFactory() {
    SetNoFactory();
    return *this;
  }
  TClassInfo Build() { return TakeInfo(); }

private:
  static constexpr TClassInfo::TFactory FactoryFor() {
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>)
      return [](TComponent* Owner) -> TComponent* { return new T(Owner); };
    else
      return nullptr;
  }

  template <class G, class S>
  TClassInfoBuilder& Ordinal(const char* Name, TPropKind Kind, G Getter, S Setter, std::optional<std::int64_t> Default,
                             const TIdentMap* Idents) {
    AddProperty(Name, Kind, Idents, typinfo_detail::OrdinalOps<T, G, S>::Table,
                typinfo_detail::MakeAccess(Getter, Setter));
    if (Default) SetDefaultOrd(*Default);
    return *this;
  }
};
