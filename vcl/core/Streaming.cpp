/*
 * Applies a layout tree to live components and builds a tree from them. Reading works depth first:
 * a child component is created, named, given its parent and its properties, and only then are its
 * own children read; Loaded is called once the whole tree stands. Writing collects the stored
 * published properties, then the values from DefineProperties, then the children. In both
 * directions a dotted path is a walk through object properties, and small TFiler adapters let one
 * DefineProperties method serve for reading and writing. Errors raised while a tree is applied
 * leave as EReadError with layout, place and path.
 */
#include "vcl/core/Streaming.h"

#include <set>

#include "vcl/core/Guards.h"
#include "vcl/core/LayoutBinary.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Resources.h"
#include "vcl/core/TypInfo.h"

namespace {

std::string Found(const TLayoutValue& V) {
  const char* Name = LayoutValueTypeName(V.Type);
  return std::string(V.Type == TLayoutValueType::Integer || V.Type == TLayoutValueType::Ident ? "an " : "a ") + Name;
}

[[noreturn]] void WrongType(const char* Expected, const TLayoutValue& V) {
  throw Exception(std::string("wrong value type: ") + Expected + " expected but " + Found(V) + " found");
}

// The result has at least one part, even for an empty path, so callers may use back() without a
// check. "Font.Style" gives "Font" and "Style".
std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> Parts;
  std::size_t Start = 0;
  while (true) {
    const std::size_t Dot = Path.find('.', Start);
    Parts.push_back(Path.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start));
    if (Dot == std::string::npos) return Parts;
    Start = Dot + 1;
  }
}

// ---- The values of DefineProperties ----

// Hands one stored value (possibly a list) to a DefineProperty read function.
class TValueReader : public TReader {
public:
  // The single value is framed as if it were a list of one, so Next serves it and list elements
  // alike. Frames point into the layout tree, which must outlive the reader.
  explicit TValueReader(const TLayoutValue& Value) { FStack.push_back({&Value, 1, 0}); }

  bool ReadBoolean() override {
    const TLayoutValue& V = Next();
    if (!V.IsBoolean()) WrongType("True or False", V);
    return SameText(V.Str, "True");
  }
  std::int32_t ReadInteger() override {
    const TLayoutValue& V = Next();
    if (V.Type != TLayoutValueType::Integer) WrongType("an integer", V);
    // The tree holds 64-bit integers; without this check the cast below would silently change a
    // larger number.
    if (V.Int < INT32_MIN || V.Int > INT32_MAX) throw Exception("integer out of range: " + std::to_string(V.Int));
    return static_cast<std::int32_t>(V.Int);
  }
  std::string ReadString() override {
    const TLayoutValue& V = Next();
    if (V.Type != TLayoutValueType::String) WrongType("a string", V);
    return V.Str;
  }
  void ReadListBegin() override {
    const TLayoutValue& V = Next();
    if (V.Type != TLayoutValueType::List) WrongType("a list", V);
    // V lies in the tree and not in FStack, so it stays valid when this push makes the stack
    // reallocate.
    FStack.push_back({V.Items.data(), V.Items.size(), 0});
  }
  // The outermost frame is not a list, so the answer there is false even after its value was
  // taken; a further read then throws in Next.
  bool EndOfList() override { return FStack.size() > 1 && FStack.back().Index == FStack.back().Count; }
  void ReadListEnd() override {
    if (FStack.size() < 2) throw Exception("end of a list read outside a list");
    if (FStack.back().Index != FStack.back().Count) throw Exception("the list holds more values than were read");
    FStack.pop_back();
  }
  // The read function must take the whole value, no less.
  void CheckDone() const {
    // One frame left means that each opened list was closed, and index 1 means that the single
    // stored value was taken.
    if (FStack.size() != 1 || FStack.back().Index != 1) throw Exception("the stored value was not read completely");
  }

private:
  struct TFrame {
    const TLayoutValue* Items;
    std::size_t Count;
    std::size_t Index;
  };
  const TLayoutValue& Next() {
    TFrame& F = FStack.back();
    if (F.Index >= F.Count)
      throw Exception(FStack.size() > 1 ? "more values read than the list holds" : "more values read than were stored");
    // The index moves on before the caller checks the type, so a value of the wrong type counts as
    // taken.
    return F.Items[F.Index++];
  }
  std::vector<TFrame> FStack;
};

// Collects the value a DefineProperty write function writes.
class TValueWriter : public TWriter {
public:
  // The bottom level gathers the finished value; each open list adds a level above it.
  TValueWriter() { FStack.emplace_back(); }

  void WriteBoolean(bool Value) override { Add(TLayoutValue::Boolean(Value)); }
  void WriteInteger(std::int32_t Value) override { Add(TLayoutValue::Integer(Value)); }
  void WriteString(const std::string& Value) override { Add(TLayoutValue::String(Value)); }
  void WriteListBegin() override { FStack.emplace_back(); }
  void WriteListEnd() override {
    if (FStack.size() < 2) throw EFilerError("end of a list written outside a list");
    // The items are taken out before the level is popped, and the list is then added to the level
    // below. Begin, 'a', 'b', end thus leaves one list of two strings there.
    std::vector<TLayoutValue> Items = std::move(FStack.back());
    FStack.pop_back();
    Add(TLayoutValue::List(std::move(Items)));
  }
  // The value is moved out, so this can be called only once per writer.
  TLayoutValue Result(const std::string& Name) {
    if (FStack.size() != 1 || FStack.back().size() != 1)
      throw EFilerError("the value '" + Name + "' must be written as exactly one value or list");
    return std::move(FStack.back().front());
  }

private:
  void Add(TLayoutValue V) { FStack.back().push_back(std::move(V)); }
  std::vector<std::vector<TLayoutValue>> FStack;
};

// Gives the stored value of one name to the object's DefineProperties.
class TDefinedPropertyReader : public TFiler {
public:
  // Both arguments are kept as references and must outlive this object, which SetProperty ensures
  // by using it as a local.
  TDefinedPropertyReader(const std::string& Name, const TLayoutValue& Value) : FName(Name), FValue(Value) {}

  void DefineProperty(const std::string& Name, const std::function<void(TReader&)>& ReadData,
                      const std::function<void(TWriter&)>&, bool) override {
    // DefineProperties offers its names one after another; those that do not match are passed
    // over, and after the first match the rest are ignored.
    if (FFound || !SameText(Name, FName)) return;
    FFound = true;
    if (!ReadData) throw Exception("the value '" + Name + "' cannot be read");
    TValueReader Reader(FValue);
    ReadData(Reader);
    Reader.CheckDone();
  }
  void DefineBinaryProperty(const std::string& Name,
                            const std::function<void(const std::vector<std::uint8_t>&)>& ReadData,
                            const std::function<void(std::vector<std::uint8_t>&)>&, bool) override {
    if (FFound || !SameText(Name, FName)) return;
    FFound = true;
    // The bytes are handed over in one piece, so no completeness check like that of DefineProperty
    // is needed.
    if (FValue.Type != TLayoutValueType::Binary) WrongType("a binary value", FValue);
    if (!ReadData) throw Exception("the value '" + Name + "' cannot be read");
    ReadData(FValue.Bytes);
  }
  bool WasFound() const { return FFound; }

private:
  const std::string& FName;
  const TLayoutValue& FValue;
  bool FFound = false;
};

// Appends the values an object's DefineProperties has data for.
class TDefinedPropertyWriter : public TFiler {
public:
  TDefinedPropertyWriter(const std::string& Prefix, std::vector<TLayoutProperty>& Out) : FPrefix(Prefix), FOut(Out) {}

  void DefineProperty(const std::string& Name, const std::function<void(TReader&)>&,
                      const std::function<void(TWriter&)>& WriteData, bool HasData) override {
    // A value without data leaves no property in the tree at all, not an empty one.
    if (!HasData || !WriteData) return;
    TValueWriter Writer;
    WriteData(Writer);
    FOut.push_back({FPrefix + Name, Writer.Result(Name), {}});
  }
  void DefineBinaryProperty(const std::string& Name, const std::function<void(const std::vector<std::uint8_t>&)>&,
                            const std::function<void(std::vector<std::uint8_t>&)>& WriteData, bool HasData) override {
    if (!HasData || !WriteData) return;
    std::vector<std::uint8_t> Bytes;
    WriteData(Bytes);
    FOut.push_back({FPrefix + Name, TLayoutValue::Binary(std::move(Bytes)), {}});
  }

private:
  const std::string& FPrefix;
  std::vector<TLayoutProperty>& FOut;
};

// ---- Reading ----

std::int64_t IdentValue(const TPropInfo& Info, const std::string& Name) {
  if (Info.Idents)
    if (auto V = IdentToInt(*Info.Idents, Name)) return *V;
  throw Exception("unknown name '" + Name + "' for the property " + std::string(Info.Name));
}

// The ordinal value of V for a property of an ordinal kind.
std::int64_t OrdValue(const TPropInfo& Info, const TLayoutValue& V) {
  switch (Info.Kind) {
    case TPropKind::Boolean:
      if (!V.IsBoolean()) WrongType("True or False", V);
      return SameText(V.Str, "True") ? 1 : 0;
    case TPropKind::Enum:
      if (V.Type == TLayoutValueType::Ident) return IdentValue(Info, V.Str);
      if (V.Type == TLayoutValueType::Integer) {
        // With a name table, a number is accepted only if the table has a name for it. Without a
        // table, the number passes as it is.
        if (Info.Idents && !IntToIdent(*Info.Idents, V.Int))
          throw Exception("value " + std::to_string(V.Int) + " out of range for the property " +
                          std::string(Info.Name));
        return V.Int;
      }
      // WrongType does not return, so control cannot fall into the next case.
      WrongType("a name", V);
    case TPropKind::Integer:
    case TPropKind::Color: {
      if (V.Type == TLayoutValueType::Ident) return IdentValue(Info, V.Str);
      if (V.Type != TLayoutValueType::Integer) WrongType("an integer or a name", V);
      // A colour is 32 bits, read as signed or unsigned.
      const std::int64_t High = Info.Kind == TPropKind::Color ? std::int64_t{UINT32_MAX} : std::int64_t{INT32_MAX};
      // 4294967295 passes for a colour but not for an integer, whose upper limit is 2147483647.
      // The lower limit is the same for both, and the number is returned unchanged.
      if (V.Int < INT32_MIN || V.Int > High)
        throw Exception("value " + std::to_string(V.Int) + " out of range for the property " + std::string(Info.Name));
      return V.Int;
    }
    case TPropKind::Set: {
      if (V.Type != TLayoutValueType::Set) WrongType("a set", V);
      // Element n becomes bit n: elements 0 and 2 give 1 + 4 = 5. A repeated name sets the same
      // bit again, and an empty set gives 0.
      std::uint64_t Bits = 0;
      for (const std::string& N : V.Names) {
        const std::int64_t Element = IdentValue(Info, N);
        // The mask has 64 bits, and shifting by a negative count or by 64 and more would be
        // undefined.
        if (Element < 0 || Element > 63) throw Exception("set element '" + N + "' out of range");
        Bits |= std::uint64_t{1} << Element;
      }
      return static_cast<std::int64_t>(Bits);
    }
    default:
      throw Exception("not an ordinal property");
  }
}

// One reader serves one layout. FRead keeps pointers into the layout tree and to the components,
// so both must outlive the reader.
class TLayoutReader {
public:
  TLayoutReader(TComponent& Root, const std::string& LayoutName) : FRoot(Root), FLayoutName(LayoutName) {}

  // Ends the loading state also when reading stops with an exception, for the components added so
  // far.
  ~TLayoutReader() {
    for (const TRead& R : FRead) R.Component->SetLoading(false);
  }

  void Read(const TLayoutObject& Layout) {
    Add(FRoot, Layout);
    // A layout without a name leaves the root's present name alone.
    if (!Layout.Name.empty()) Guard(Layout.Pos, Layout.Name, [&] { FRoot.SetName(Layout.Name); });
    ReadProperties(FRoot, Layout);
    for (const TLayoutObject& Child : Layout.Children) ReadChild(Child, FRoot);
    // Loaded waits until all components and properties are in place, so it can rely on the others
    // being there. The calls follow the order of creation, a parent before its children.
    for (const TRead& R : FRead) Guard(R.Layout->Pos, PathOf(*R.Layout), [&] { R.Component->Loaded(); });
  }

private:
  struct TRead {
    TComponent* Component;
    const TLayoutObject* Layout;
  };

  void Add(TComponent& C, const TLayoutObject& Layout) {
    C.SetLoading(true);
    FRead.push_back({&C, &Layout});
  }

  static std::string PathOf(const TLayoutObject& Obj) { return Obj.Name.empty() ? Obj.ClassName : Obj.Name; }

  // Runs Step, giving any exception but an EReadError the layout's name, the
  // place and the path.
  template <class F>
  void Guard(const TLayoutPos& Pos, const std::string& Path, F&& Step) {
    try {
      Step();
    } catch (const EReadError&) {
      // Such an error already has its message in full; wrapping it again would put a second layout
      // name and place in front.
      throw;
    } catch (const std::exception& E) {
      throw EReadError(LayoutErrorMessage(FLayoutName, Pos, Path, E.what()));
    }
  }

  // The guarded step covers creation and linking only. Properties and children are read after it,
  // under guards of their own, so that their errors name their own places.
  void ReadChild(const TLayoutObject& Obj, TComponent& Parent) {
    TComponent* C = nullptr;
    Guard(Obj.Pos, PathOf(Obj), [&] {
      const TClassInfo* Info = FindClass(Obj.ClassName);
      if (!Info) throw Exception("class " + Obj.ClassName + " not found");
      if (!Info->Factory) throw Exception("class " + Obj.ClassName + " cannot be created");
      C = Info->Factory(&FRoot);
      if (!C) throw Exception("class " + Obj.ClassName + " made no component");
      // The root owns the components of the layout at any depth; nesting is expressed by the
      // parent alone. The component is inserted only if the factory did not already make the root
      // its owner.
      if (C->Owner() != &FRoot) FRoot.InsertComponent(C);
      // Done before naming and parenting, so that those steps already run in the loading state and
      // the destructor clears it if one of them throws.
      Add(*C, Obj);
      C->SetName(Obj.Name);
      // A field of the root's class with the component's name is pointed at the new component.
      // Having no such field is no error, but a field that refuses the component stops the
      // reading.
      if (const TFieldInfo* Field = FRoot.ClassInfo().FindField(Obj.Name))
        if (!Field->Set(FRoot, C))
          throw Exception("the field " + Field->Name + " of " + FRoot.ClassName() + " cannot hold a " + Obj.ClassName);
      C->SetParentComponent(&Parent);
    });
    ReadProperties(*C, Obj);
    for (const TLayoutObject& Child : Obj.Children) ReadChild(Child, *C);
  }

  void ReadProperties(TComponent& C, const TLayoutObject& Obj) {
    for (const TLayoutProperty& P : Obj.Properties)
      Guard(P.Pos, PathOf(Obj) + "." + P.Name, [&] { SetProperty(C, P); });
  }

  // For "Font.Style" the loop steps from the instance to its Font object, and the last part,
  // Style, is then set on that object. A path with one part skips the loop.
  void SetProperty(TPersistent& Instance, const TLayoutProperty& P) {
    const std::vector<std::string> Parts = SplitPath(P.Name);
    TPersistent* Target = &Instance;
    for (std::size_t I = 0; I + 1 < Parts.size(); ++I) {
      const TPropInfo* Info = Target->ClassInfo().FindProperty(Parts[I]);
      if (!Info) throw Exception("unknown property " + Parts[I] + " of " + Target->ClassName());
      if (Info->Kind != TPropKind::Object) throw Exception("the property " + Parts[I] + " holds no object");
      Target = Info->GetObj(*Target);
      if (!Target) throw Exception("the property " + Parts[I] + " holds no object");
    }
    // Published properties come first, so a published name hides a value of the same name in
    // DefineProperties.
    if (const TPropInfo* Info = Target->ClassInfo().FindProperty(Parts.back())) {
      SetPublished(*Target, *Info, P.Value);
      return;
    }
    TDefinedPropertyReader Filer(Parts.back(), P.Value);
    Target->DefineProperties(Filer);
    if (!Filer.WasFound()) throw Exception("unknown property " + Parts.back() + " of " + Target->ClassName());
  }

  void SetPublished(TPersistent& Target, const TPropInfo& Info, const TLayoutValue& V) {
    // A case that has set its value returns. One that breaks out has no setter and ends at the
    // common error below the switch.
    switch (Info.Kind) {
      case TPropKind::Integer:
      case TPropKind::Boolean:
      case TPropKind::Enum:
      case TPropKind::Set:
      case TPropKind::Color:
        if (!Info.CanSet()) break;
        Info.SetOrd(Target, OrdValue(Info, V));
        return;
      case TPropKind::Float:
        if (!Info.CanSet()) break;
        // Integers are taken too, so a layout may say 1 for 1.0; beyond 2 to the power of 53 the
        // conversion may round.
        if (V.Type == TLayoutValueType::Float)
          Info.SetFloat(Target, V.Float);
        else if (V.Type == TLayoutValueType::Integer)
          Info.SetFloat(Target, static_cast<double>(V.Int));
        else
          WrongType("a number", V);
        return;
      case TPropKind::String:
        if (!Info.CanSet()) break;
        if (V.Type != TLayoutValueType::String) WrongType("a string", V);
        Info.SetStr(Target, V.Str);
        return;
      case TPropKind::Object:
        throw Exception("the property " + std::string(Info.Name) + " is an object: its own properties are stored as " +
                        std::string(Info.Name) + ".Name");
      case TPropKind::Event:
        if (!Info.CanSet()) break;
        if (V.Type != TLayoutValueType::Ident || !IsValidIdent(V.Str)) WrongType("a handler name", V);
        // The handler name is resolved against the root, not against the component or sub-object
        // that holds the event.
        Info.BindEvent(Target, FRoot, V.Str);
        return;
    }
    throw Exception("the property " + std::string(Info.Name) + " cannot be set");
  }

  TComponent& FRoot;
  const std::string& FLayoutName;
  std::vector<TRead> FRead;
};

// ---- Writing ----

void WriteProperties(TPersistent& Instance, const std::string& Prefix, std::vector<TLayoutProperty>& Out, int Depth) {
  // Depth counts object properties within one component and starts at 0 for each. Objects that
  // lead back to themselves thus end in an error instead of endless recursion.
  if (Depth > MaxLayoutDepth) throw EFilerError("objects nested too deeply under " + Prefix);
  for (const TPropInfo* Info : Instance.ClassInfo().Properties()) {
    if (!Info->IsStored(Instance)) continue;
    const std::string Path = Prefix + std::string(Info->Name);
    switch (Info->Kind) {
      case TPropKind::Object: {
        TPersistent* Sub = Info->GetObj(Instance);
        // FIXME: a property referring to another component (a popup menu)
        // would be written as that component's name; no layout needs one yet.
        if (!Sub || dynamic_cast<TComponent*>(Sub)) break;
        // The dot makes the prefix, so Style below Font is written as "Font.Style", the path
        // SetProperty takes apart again. The object gets no entry itself, since the reader refuses
        // a value for it.
        WriteProperties(*Sub, Path + ".", Out, Depth + 1);
        break;
      }
      case TPropKind::Event: {
        const std::string Handler = Info->GetEventName(Instance);
        // An event without a handler is left out, because the reader accepts only a valid
        // identifier.
        if (!Handler.empty()) Out.push_back({Path, TLayoutValue::Ident(Handler), {}});
        break;
      }
      case TPropKind::Boolean:
        Out.push_back({Path, TLayoutValue::Boolean(Info->GetOrd(Instance) != 0), {}});
        break;
      case TPropKind::Integer:
      case TPropKind::Color:
      case TPropKind::Enum: {
        const std::int64_t V = Info->GetOrd(Instance);
        // A name is preferred when the table has one; otherwise the plain number is written.
        std::optional<std::string> Name = Info->Idents ? IntToIdent(*Info->Idents, V) : std::nullopt;
        Out.push_back({Path, Name ? TLayoutValue::Ident(*Name) : TLayoutValue::Integer(V), {}});
        break;
      }
      case TPropKind::Set: {
        // Taken as unsigned so that element 63, the sign bit, is handled like the others. A value
        // of 5 gives the names of elements 0 and 2, in ascending order.
        const auto Bits = static_cast<std::uint64_t>(Info->GetOrd(Instance));
        std::vector<std::string> Names;
        for (int I = 0; I < 64; ++I) {
          if (!(Bits & (std::uint64_t{1} << I))) continue;
          std::optional<std::string> Name = Info->Idents ? IntToIdent(*Info->Idents, I) : std::nullopt;
          // A set in the tree consists of names only, so an element without one cannot be written
          // as a number and must fail.
          if (!Name)
            throw EFilerError("the set property " + Path + " holds element " + std::to_string(I) +
                              ", which has no name");
          Names.push_back(*Name);
        }
        Out.push_back({Path, TLayoutValue::Set(std::move(Names)), {}});
        break;
      }
      case TPropKind::Float:
        Out.push_back({Path, TLayoutValue::FloatValue(Info->GetFloat(Instance)), {}});
        break;
      case TPropKind::String:
        Out.push_back({Path, TLayoutValue::String(Info->GetStr(Instance)), {}});
        break;
    }
  }
  // The same prefix is used here, so values defined by a sub-object also get its path, after its
  // published properties.
  TDefinedPropertyWriter Filer(Prefix, Out);
  Instance.DefineProperties(Filer);
}

class TLayoutWriter {
public:
  explicit TLayoutWriter(TComponent& Root) : FRoot(Root) {}

  TLayoutObject Write() {
    // The root is marked first, so a component that lists the root among its children is caught as
    // well.
    FSeen.insert(&FRoot);
    return WriteObject(FRoot, 0);
  }

private:
  TLayoutObject WriteObject(TComponent& C, int Depth) {
    if (Depth > MaxLayoutDepth) throw EFilerError("components nested too deeply");
    C.SetWriting(true);
    // The guard ends the writing state on each way out, including an exception from a child, and
    // only after the children were written.
    TScopeGuard Writing([&C] { C.SetWriting(false); });
    TLayoutObject Obj;
    Obj.ClassName = C.ClassName();
    Obj.Name = C.Name();
    WriteProperties(C, "", Obj.Properties, 0);
    C.GetChildren(
        [&](TComponent* Child) {
          if (!Child) return;
          // A component reached twice, through two parents or a cycle, would otherwise be stored
          // twice or recurse up to the depth limit.
          if (!FSeen.insert(Child).second)
            throw EFilerError("the component " + Child->Name() + " is given twice to the layout writer");
          Obj.Children.push_back(WriteObject(*Child, Depth + 1));
        },
        &FRoot);
    return Obj;
  }

  TComponent& FRoot;
  std::set<TComponent*> FSeen;
};

}  // namespace

void ReadComponent(const TLayoutObject& Layout, TComponent& Root, const std::string& LayoutName) {
  // The reader is a temporary, so its destructor has ended the loading state by the time this
  // function returns.
  TLayoutReader(Root, LayoutName).Read(Layout);
}

TLayoutObject WriteComponent(TComponent& Root) { return TLayoutWriter(Root).Write(); }

TLayoutObject ParseLayout(std::span<const std::uint8_t> Data, const std::string& LayoutName) {
  // Whatever is not recognised as binary goes to the text parser, so errors about unknown data
  // come from there.
  if (IsBinaryLayout(Data)) return ParseLayoutBinary(Data, LayoutName);
  return ParseLayoutText(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()), LayoutName);
}

void ReadComponentRes(const std::string& ResName, TComponent& Root) {
  const auto Data = FindResource(ResName);
  // A missing resource is reported as EResNotFound before the root is touched. The resource name
  // then also serves as the layout name in later errors.
  if (!Data) throw EResNotFound("Resource " + ResName + " not found");
  ReadComponent(ParseLayout(*Data, ResName), Root, ResName);
}
