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
// (read and written directly) or any callable taking the object.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

enum class TPropKind {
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

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  const TIdentMap* Idents = nullptr;

  // Ordinal kinds (Integer, Boolean, Enum, Set bits, Color).
  std::function<std::int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, std::int64_t)> SetOrd;
  std::optional<std::int64_t> DefaultOrd;
  // Float.
  std::function<double(const TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::optional<double> DefaultFloat;
  // String.
  std::function<std::string(const TPersistent&)> GetStr;
  std::function<void(TPersistent&, const std::string&)> SetStr;
  std::optional<std::string> DefaultStr;
  // Object: the nested object owned by the instance; its own properties are
  // read and written as "Name.Sub".
  std::function<TPersistent*(TPersistent&)> GetObj;
  // Event: the bound handler's name (empty when unbound or bound in code), and
  // binding by name to a handler of Root. Bind throws Exception when Root has
  // no handler of that name and signature.
  std::function<std::string(const TPersistent&)> GetEventName;
  std::function<void(TPersistent&, TComponent& Root, const std::string& Handler)> BindEvent;

  // Whether the writer stores the property. Unset: stored unless it equals
  // its declared default (a property without default is always stored).
  std::function<bool(const TPersistent&)> Stored;

  bool IsStored(const TPersistent& Instance) const;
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
  std::string ClassName;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> OwnProperties;
  std::vector<TMethodInfo> OwnMethods;
  std::vector<TFieldInfo> OwnFields;
  // Makes a new instance owned by Owner (components only).
  std::function<TComponent*(TComponent* Owner)> Factory;

  // All published properties: the parent's first, then the class's own. A
  // property that the class declares again under the same name replaces the
  // parent's in place.
  std::vector<const TPropInfo*> Properties() const;
  const TPropInfo* FindProperty(const std::string& Name) const;  // case-insensitive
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
}  // namespace typinfo_detail

template <class T>
class TClassInfoBuilder {
public:
  TClassInfoBuilder(std::string ClassName, const TClassInfo* Parent) {
    FInfo.ClassName = std::move(ClassName);
    FInfo.Parent = Parent;
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>)
      FInfo.Factory = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
  }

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
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::Set;
    P.Idents = &Idents;
    P.GetOrd = [Getter](const TPersistent& O) {
      return static_cast<std::int64_t>(typinfo_detail::Get<T>(Getter, O).Bits());
    };
    P.SetOrd = [Setter](TPersistent& O, std::int64_t V) {
      typinfo_detail::Set<T>(Setter, O, SetT::FromBits(static_cast<std::uint64_t>(V)));
    };
    if (Default) P.DefaultOrd = static_cast<std::int64_t>(Default->Bits());
    return Add(std::move(P));
  }
  template <class G, class S>
  TClassInfoBuilder& Float(const char* Name, G Getter, S Setter, std::optional<double> Default = {}) {
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::Float;
    P.GetFloat = [Getter](const TPersistent& O) { return static_cast<double>(typinfo_detail::Get<T>(Getter, O)); };
    P.SetFloat = [Setter](TPersistent& O, double V) { typinfo_detail::Set<T>(Setter, O, V); };
    P.DefaultFloat = Default;
    return Add(std::move(P));
  }
  template <class G, class S>
  TClassInfoBuilder& String(const char* Name, G Getter, S Setter, std::optional<std::string> Default = {}) {
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::String;
    P.GetStr = [Getter](const TPersistent& O) { return std::string(typinfo_detail::Get<T>(Getter, O)); };
    P.SetStr = [Setter](TPersistent& O, const std::string& V) { typinfo_detail::Set<T>(Setter, O, V); };
    P.DefaultStr = std::move(Default);
    return Add(std::move(P));
  }
  // A nested object owned by the instance. Getter takes T& and returns a
  // pointer to a TPersistent (or derived) object.
  template <class G>
  TClassInfoBuilder& Object(const char* Name, G Getter) {
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::Object;
    P.GetObj = [Getter](TPersistent& O) -> TPersistent* { return std::invoke(Getter, static_cast<T&>(O)); };
    return Add(std::move(P));
  }
  // An event. Accessor gives the TEvent<...>& of an instance: a member data
  // pointer or a callable taking T&.
  template <class A>
  TClassInfoBuilder& Event(const char* Name, A Accessor) {
    using Ev = std::remove_cvref_t<std::invoke_result_t<A, T&>>;
    using Fn = typename typinfo_detail::EventTraits<Ev>::Function;
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::Event;
    P.GetEventName = [Accessor](const TPersistent& O) {
      return std::invoke(Accessor, const_cast<T&>(static_cast<const T&>(O))).Name();
    };
    P.BindEvent = [Accessor, Name = std::string(Name)](TPersistent& O, TComponent& Root, const std::string& H) {
      const TMethodInfo* M = Root.ClassInfo().FindMethod(H);
      if (!M) throw Exception("Method '" + H + "' not found in " + Root.ClassName());
      std::any Bound = M->Bind(Root);
      const Fn* F = std::any_cast<Fn>(&Bound);
      if (!F) throw Exception("Method '" + H + "' does not match the event " + Name);
      std::invoke(Accessor, static_cast<T&>(O)) = Ev(*F, H);
    };
    return Add(std::move(P));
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
    FInfo.OwnMethods.push_back(std::move(Info));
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
    FInfo.OwnFields.push_back(std::move(Info));
    return *this;
  }
  // A prepared property, such as the common control properties of Controls.h.
  TClassInfoBuilder& Add(TPropInfo P) {
    FInfo.OwnProperties.push_back(std::move(P));
    return *this;
  }
  // Overrides when the last added property is stored.
  template <class F>
  TClassInfoBuilder& Stored(F Predicate) {
    FInfo.OwnProperties.back().Stored = [Predicate](const TPersistent& O) {
      return std::invoke(Predicate, static_cast<const T&>(O));
    };
    return *this;
  }
  TClassInfoBuilder& NoFactory() {
    FInfo.Factory = nullptr;
    return *this;
  }
  TClassInfo Build() { return std::move(FInfo); }

private:
  template <class G, class S>
  TClassInfoBuilder& Ordinal(const char* Name, TPropKind Kind, G Getter, S Setter, std::optional<std::int64_t> Default,
                             const TIdentMap* Idents) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    TPropInfo P;
    P.Name = Name;
    P.Kind = Kind;
    P.Idents = Idents;
    P.GetOrd = [Getter](const TPersistent& O) { return static_cast<std::int64_t>(typinfo_detail::Get<T>(Getter, O)); };
    P.SetOrd = [Setter](TPersistent& O, std::int64_t Value) {
      typinfo_detail::Set<T>(Setter, O, static_cast<V>(Value));
    };
    P.DefaultOrd = Default;
    return Add(std::move(P));
  }

  TClassInfo FInfo;
};
