// Objects, events, sets, persistent objects and components: the bottom of the
// platform layer. Everything above (graphics, controls, forms) builds on it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TClassInfo;
class TFiler;
class TComponent;

// The root of every class of the platform layer.
class TObject {
public:
  virtual ~TObject() = default;
};

// An exception of the platform layer. Its message is what the application's
// default handler shows in a message box.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An event: a bound handler plus, when the handler was bound from a stored
// layout, the handler's name (written back when the layout is saved).
template <class... Args>
class TEvent {
public:
  using Signature = void(Args...);
  using Function = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  TEvent(Function Fn, std::string HandlerName = {}) : FFn(std::move(Fn)), FName(std::move(HandlerName)) {}
  // Binds a method of an object, as in `TNotifyEvent(this, &TForm1::ListDblClick)`.
  template <class T>
  TEvent(T* Object, void (T::*Method)(Args...), std::string HandlerName = {})
      : FFn([Object, Method](Args... A) { (Object->*Method)(A...); }), FName(std::move(HandlerName)) {}

  explicit operator bool() const { return static_cast<bool>(FFn); }
  void operator()(Args... A) const {
    if (FFn) FFn(A...);
  }
  const std::string& Name() const { return FName; }
  const Function& Fn() const { return FFn; }

private:
  Function FFn;
  std::string FName;
};

using TNotifyEvent = TEvent<TObject*>;

// A set of up to 64 enumeration values, as the layouts store them ("[fsBold, fsItalic]").
template <class E>
class TSet {
  static_assert(std::is_enum_v<E>);

public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Items) {
    for (E I : Items) FBits |= Bit(I);
  }
  static constexpr TSet FromBits(std::uint64_t Bits) {
    TSet S;
    S.FBits = Bits;
    return S;
  }
  constexpr bool Contains(E I) const { return (FBits & Bit(I)) != 0; }
  constexpr TSet& Include(E I) {
    FBits |= Bit(I);
    return *this;
  }
  constexpr TSet& Exclude(E I) {
    FBits &= ~Bit(I);
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint64_t Bits() const { return FBits; }
  constexpr TSet operator+(TSet O) const { return FromBits(FBits | O.FBits); }
  constexpr TSet operator-(TSet O) const { return FromBits(FBits & ~O.FBits); }
  constexpr TSet operator*(TSet O) const { return FromBits(FBits & O.FBits); }
  constexpr TSet operator+(E I) const { return FromBits(FBits | Bit(I)); }
  constexpr TSet operator-(E I) const { return FromBits(FBits & ~Bit(I)); }
  constexpr bool operator==(const TSet&) const = default;

private:
  static constexpr std::uint64_t Bit(E I) { return std::uint64_t{1} << static_cast<unsigned>(I); }
  std::uint64_t FBits = 0;
};

// An object with published properties that the layout streaming can read and
// write, and that can copy itself from another of its kind.
class TPersistent : public TObject {
public:
  // Copies Source into this object. The default asks Source to AssignTo this;
  // when neither side knows the other it throws "Cannot assign a X to a Y".
  virtual void Assign(const TPersistent* Source);

  // The class's published properties (see TypInfo.h).
  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  const std::string& ClassName() const;

  // Extra stored values that are not published properties (DefineProperty,
  // DefineBinaryProperty of the filer). The default defines none.
  virtual void DefineProperties(TFiler& Filer);

protected:
  virtual void AssignTo(TPersistent* Dest) const;
};

// Reader and writer of the extra stored values of DefineProperties. A value
// is one Boolean, integer or string, or a list of them:
//
//   Reader.ReadListBegin();
//   while (!Reader.EndOfList()) Add(Reader.ReadString());
//   Reader.ReadListEnd();
//
// A value of another kind than the one asked for throws Exception.
class TReader {
public:
  virtual ~TReader() = default;
  virtual bool ReadBoolean() = 0;
  virtual std::int32_t ReadInteger() = 0;
  virtual std::string ReadString() = 0;
  virtual void ReadListBegin() = 0;
  virtual bool EndOfList() = 0;
  virtual void ReadListEnd() = 0;
};

class TWriter {
public:
  virtual ~TWriter() = default;
  virtual void WriteBoolean(bool Value) = 0;
  virtual void WriteInteger(std::int32_t Value) = 0;
  virtual void WriteString(const std::string& Value) = 0;
  virtual void WriteListBegin() = 0;
  virtual void WriteListEnd() = 0;
};

// What DefineProperties talks to: the layout reader (which calls the Read
// function of a name it finds in the stream) or the writer (which calls the
// Write function when HasData is true).
class TFiler {
public:
  virtual ~TFiler() = default;
  virtual void DefineProperty(const std::string& Name, const std::function<void(TReader&)>& ReadData,
                              const std::function<void(TWriter&)>& WriteData, bool HasData) = 0;
  virtual void DefineBinaryProperty(const std::string& Name,
                                    const std::function<void(const std::vector<std::uint8_t>&)>& ReadData,
                                    const std::function<void(std::vector<std::uint8_t>&)>& WriteData, bool HasData) = 0;
};

enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

// A component: a persistent object with an owner, a name and a loading state.
// An owner frees the components it owns when it is destroyed, last created
// first; creating a component with an owner hands its ownership to that owner.
class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(static_cast<std::size_t>(Index)); }
  TComponent* FindComponent(const std::string& AName) const;  // case-insensitive

  int ComponentIndex() const;  // the place among the owner's components, -1 without owner

  // The name: empty, or an identifier (a letter or '_', then letters, digits
  // and '_') that no other component of the same owner has, compared without
  // regard to case. Anything else throws Exception and keeps the old name.
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& NewName);

  TComponentState ComponentState() const { return FComponentState; }
  bool Loading() const { return FComponentState.Contains(csLoading); }
  bool Designing() const { return FComponentState.Contains(csDesigning); }
  bool Destroying() const { return FComponentState.Contains(csDestroying); }

  // The layout reader calls SetLoading(true) on every component it creates or
  // fills (csLoading and csReading), sets their properties, then calls Loaded
  // on each (the root first, then the others in the order read) and finally
  // SetLoading(false) on each. TComponent::Loaded leaves csLoading, so during
  // the root's Loaded the other components are still loading; overrides call
  // the inherited Loaded first.
  void SetLoading(bool Value);
  void SetDesigning(bool Value);
  void SetWriting(bool Value);
  virtual void Loaded();

  // Right after creating a component of a layout the reader calls this with
  // the component of the enclosing object (the root for the top-level ones).
  // Controls override it to take that component as their parent; the default
  // does nothing.
  virtual void SetParentComponent(TComponent* Value);

  // The components the layout writer stores as objects inside this one, in
  // order; Root is the component whose layout is written. The default gives,
  // when this is Root, every component Root owns in creation order, and
  // nothing otherwise. An override must give each component of the layout
  // exactly once over the whole tree (e.g. a container giving the controls it
  // holds that Root owns, and Root giving only the others).
  virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);

  // Called on the owner (and on every component that asked for free
  // notification) when a component is inserted or is about to be removed.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Frees the owned components, last created first. ~TComponent does it too,
  // but a derived class whose components refer back to it (a form and its
  // controls) calls it at the start of its own destructor, while it is whole.
  void DestroyComponents();

protected:
  // Marks the component as being destroyed; derived destructors may call it
  // early so that notifications during teardown see the state.
  void Destroying_();

private:
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  std::string FName;
  TComponentState FComponentState;
};

// Case-insensitive comparison of ASCII names (component, class and property names).
bool SameText(std::string_view A, std::string_view B);
// A letter or '_', then letters, digits and '_' (ASCII).
bool IsValidIdent(const std::string& Ident);
