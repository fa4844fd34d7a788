/*
 * Tests how components own, name and notify each other, and how the property tables built by
 * TClassInfoBuilder reach the members of an object. Small components publish getters, setters,
 * events and methods in a static TClassInfo; the tests find an entry by name, read, write or bind
 * through it, and compare the result with the object itself. TRoot plays the owner and also
 * supplies the published methods that events are bound to by name. The later tests cover refusals:
 * values of another kind, entries without accessors, and a layout text that tries to set such an
 * entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Streaming.h"
#include "vcl/core/TypInfo.h"

namespace {

enum TShape { shRound, shSquare };
const TIdentMap ShapeIdents{{shRound, "shRound"}, {shSquare, "shSquare"}};

// The destructor writes the component's name to a log, which makes the order of destruction
// visible to a test.
class TThing : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    // Built on the first call and shared by all instances. The trailing 3 and shRound are defaults
    // and repeat the initial FSize and FShape, so a fresh object counts as not stored; once Size
    // is 7 the entry is stored. Changing one side without the other would break that.
    static const TClassInfo Info = TClassInfoBuilder<TThing>("TThing", &TComponent::StaticClassInfo())
                                       .Integer("Size", &TThing::Size, &TThing::SetSize, 3)
                                       .Enum("Shape", &TThing::Shape, &TThing::SetShape, ShapeIdents, shRound)
                                       .Event("OnPoke", &TThing::OnPoke)
                                       .Build();
    return Info;
  }
  // Virtual, so code that holds a plain TComponent still reaches the table of the actual class.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Size() const { return FSize; }
  void SetSize(int V) { FSize = V; }
  TShape Shape() const { return FShape; }
  void SetShape(TShape V) { FShape = V; }
  TNotifyEvent OnPoke;
  // Borrowed, not owned. It must outlive the component because the destructor writes through it;
  // null turns the recording off.
  std::vector<std::string>* Log = nullptr;
  ~TThing() override {
    // Name() still works here because the TComponent part is destroyed after this body has run.
    if (Log) Log->push_back(Name());
  }

private:
  int FSize = 3;
  TShape FShape = shRound;
};

class TRoot : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    // Methods are published under a name so that BindEvent can look them up in the root object.
    static const TClassInfo Info = TClassInfoBuilder<TRoot>("TRoot", &TComponent::StaticClassInfo())
                                       .Method("ThingPoke", &TRoot::ThingPoke)
                                       .Method("ThingMoved", &TRoot::ThingMoved)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void ThingPoke(TObject* Sender) { Poked = Sender; }
  // The extra int makes this fit an event of type TEvent<TObject*, int> but not a TNotifyEvent,
  // which the mismatch test relies on.
  void ThingMoved(TObject*, int) {}
  TObject* Poked = nullptr;
};

TEST(Component, OwnerFreesOwnedComponentsLastFirst) {
  // Declared outside the inner block so that it is still alive when Root frees the things that
  // write to it.
  std::vector<std::string> Log;
  {
    TRoot Root(nullptr);
    for (const char* N : {"A", "B", "C"}) {
      // Passing the owner hands over the ownership, so the test never deletes T.
      auto* T = new TThing(&Root);
      T->SetName(N);
      T->Log = &Log;
    }
    EXPECT_EQ(Root.ComponentCount(), 3);
    // The lookup ignores case: "b" finds the component named "B", which was inserted second and
    // has index 1.
    EXPECT_EQ(Root.FindComponent("b"), Root.Components(1));
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"C", "B", "A"}));
}

// Records the notifications it receives, by the other component's name.
class TWatcher : public TComponent {
public:
  using TComponent::TComponent;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // A watcher is skipped as the subject of its own notifications. The name is read at once,
    // because a component being removed is gone soon afterwards.
    if (AComponent != this) Seen.push_back((Operation == opInsert ? "+" : "-") + AComponent->Name());
  }
  std::vector<std::string> Seen;
};

TEST(Component, OwnerAndFreeNotificationsReachTheWatchers) {
  TRoot Root(nullptr);
  // W has to belong to Root before A is inserted, or it would miss the "+A".
  auto* W = new TWatcher(&Root);
  // Created without an owner and named first, so that the insertion is logged as "+A" and not as a
  // bare "+".
  auto* A = new TThing(nullptr);
  A->SetName("A");
  Root.InsertComponent(A);  // siblings hear of the insertion through the owner
  {
    TRoot Elsewhere(nullptr);
    auto* B = new TThing(&Elsewhere);
    B->SetName("B");
    B->FreeNotification(W);  // W asks to hear of B's end, across owners
    // A is deleted while Root owns it, so it has to leave Root's list or Root would free it a
    // second time. B follows when Elsewhere goes out of scope, hence "-A" before "-B".
    delete A;
  }
  EXPECT_EQ(W->Seen, (std::vector<std::string>{"+A", "-A", "-B"}));
  // A watcher that goes first leaves nothing behind to notify.
  auto* C = new TThing(&Root);
  C->FreeNotification(W);
  delete W;
  delete C;
}

TEST(TypInfo, PropertiesDefaultsAndEventsByName) {
  TRoot Root(nullptr);
  auto* T = new TThing(&Root);
  const TPropInfo* Size = T->ClassInfo().FindProperty("size");
  ASSERT_NE(Size, nullptr);
  EXPECT_FALSE(Size->IsStored(*T));
  Size->SetOrd(*T, 7);
  EXPECT_EQ(T->Size(), 7);
  EXPECT_TRUE(Size->IsStored(*T));

  const TPropInfo* Shape = T->ClassInfo().FindProperty("Shape");
  // SetOrd takes a number, so the name is first translated through the entry's own table:
  // "shSquare" becomes 1.
  Shape->SetOrd(*T, *IdentToInt(*Shape->Idents, "shSquare"));
  EXPECT_EQ(T->Shape(), shSquare);

  const TPropInfo* Poke = T->ClassInfo().FindProperty("OnPoke");
  // Binding looks the method up in Root's table and keeps its name with the event, which is what
  // GetEventName returns afterwards.
  Poke->BindEvent(*T, Root, "ThingPoke");
  EXPECT_EQ(Poke->GetEventName(*T), "ThingPoke");
  T->OnPoke(T);
  EXPECT_EQ(Root.Poked, T);
  EXPECT_THROW(Poke->BindEvent(*T, Root, "Missing"), Exception);
}

// Every form of getter and setter, of every kind, in one class: the entries
// keep them by value, and the table is copied as it grows.
enum TGrade { grLow, grMid, grHigh };
const TIdentMap GradeIdents{{grLow, "grLow"}, {grMid, "grMid"}, {grHigh, "grHigh"}};
enum TMark { mkA, mkB, mkC };
using TMarks = TSet<TMark>;
const TIdentMap MarkIdents{{mkA, "mkA"}, {mkB, "mkB"}, {mkC, "mkC"}};

class TSample : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    // Mixes the accessor forms: member functions, pointers to data members, and lambdas. IntLambda
    // stores the value less 1000 and adds it again on reading, so a path that bypassed the lambdas
    // would give a different number. The OnPoke lambda spells out its reference return type, since
    // a deduced one would return a copy and the binding would be lost. Inner has a getter alone
    // and so cannot be set.
    static const TClassInfo Info = TClassInfoBuilder<TSample>("TSample", &TComponent::StaticClassInfo())
                                       .Integer("IntMethod", &TSample::Int, &TSample::SetInt)
                                       .Integer("IntField", &TSample::IntField, &TSample::IntField)
                                       .Integer(
                                           "IntLambda", [](const TSample& S) { return S.Offset + 1000; },
                                           [](TSample& S, int V) { S.Offset = V - 1000; })
                                       .Boolean("Flag", &TSample::Flag, &TSample::Flag)
                                       .Enum("Grade", &TSample::Grade, &TSample::SetGrade, GradeIdents)
                                       .Set("Marks", &TSample::Marks, &TSample::Marks, MarkIdents)
                                       .Color("Color", &TSample::Color, &TSample::Color)
                                       .Float("Ratio", &TSample::Ratio, &TSample::SetRatio)
                                       .String("Text", &TSample::Text, &TSample::SetText)
                                       .String("Note", &TSample::Note, &TSample::Note)
                                       .Object("Inner", [](TSample& S) { return &S.Inner; })
                                       .Event("OnMove", &TSample::OnMove)
                                       .Event("OnPoke", [](TSample& S) -> TNotifyEvent& { return S.OnPoke; })
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Int() const { return FInt; }
  void SetInt(int V) { FInt = V; }
  TGrade Grade() const { return FGrade; }
  void SetGrade(TGrade V) { FGrade = V; }
  double Ratio() const { return FRatio; }
  void SetRatio(double V) { FRatio = V; }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& V) { FText = V; }

  int IntField = 0;
  int Offset = 0;
  bool Flag = false;
  TMarks Marks;
  std::uint32_t Color = 0;
  std::string Note;
  TPersistent Inner;
  TEvent<TObject*, int> OnMove;
  TNotifyEvent OnPoke;

private:
  int FInt = 0;
  TGrade FGrade = grLow;
  double FRatio = 0;
  std::string FText;
};

TEST(TypInfo, EveryFormOfGetterAndSetterReadsAndWritesItsOwnValue) {
  struct TCase {
    const char* Name;
    std::int64_t Value;
  };
  // Values at the edges of their types: the largest int, both outer bits of the set (0b101 is mkA
  // and mkC), and 0xFFFFFFFF, which fits the 64-bit Value but not a signed 32-bit one.
  const std::vector<TCase> Ordinals{{"IntMethod", -7}, {"IntField", 2147483647}, {"IntLambda", 42},    {"Flag", 1},
                                    {"Grade", grHigh}, {"Marks", 0b101},         {"Color", 0xFFFFFFFF}};
  // The entries are read through a copy of the table, as a class that adds
  // the common control properties copies them.
  const std::vector<TPropInfo> Copy = TSample::StaticClassInfo().OwnProperties;
  // Matches the name exactly and throws if there is none. The returned reference points into Copy,
  // which must not change or go away while it is used.
  auto Find = [&](std::string_view Name) -> const TPropInfo& {
    for (const TPropInfo& P : Copy)
      if (P.Name == Name) return P;
    throw Exception("no property " + std::string(Name));
  };
  TSample S(nullptr);
  // All values are written before the first is read back, so an entry that wrote into a
  // neighbour's member would be noticed.
  for (const TCase& C : Ordinals) Find(C.Name).SetOrd(S, C.Value);
  for (const TCase& C : Ordinals) EXPECT_EQ(Find(C.Name).GetOrd(S), C.Value) << C.Name;
  // The object is also checked directly, because a getter and a setter sharing the same wrong
  // member would still agree with each other.
  EXPECT_EQ(S.Int(), -7);
  EXPECT_EQ(S.IntField, 2147483647);
  EXPECT_EQ(S.Offset, 42 - 1000);
  EXPECT_EQ(S.Grade(), grHigh);
  EXPECT_EQ(S.Marks, (TMarks{mkA, mkC}));
  EXPECT_EQ(S.Color, 0xFFFFFFFFu);

  Find("Ratio").SetFloat(S, 0.25);
  EXPECT_EQ(Find("Ratio").GetFloat(S), 0.25);
  Find("Text").SetStr(S, "text");
  Find("Note").SetStr(S, "note");
  EXPECT_EQ(Find("Text").GetStr(S), "text");
  EXPECT_EQ(Find("Note").GetStr(S), "note");
  EXPECT_EQ(Find("Inner").GetObj(S), &S.Inner);

  TRoot Root(nullptr);
  Find("OnPoke").BindEvent(S, Root, "ThingPoke");
  Find("OnMove").BindEvent(S, Root, "ThingMoved");
  EXPECT_EQ(Find("OnPoke").GetEventName(S), "ThingPoke");
  EXPECT_EQ(Find("OnMove").GetEventName(S), "ThingMoved");
  S.OnPoke(&S);
  EXPECT_EQ(Root.Poked, &S);
}

// Runs the step and returns the text of the Exception it throws. The fixed text for a step that
// succeeds makes the comparison fail with a readable message; exceptions of other types pass
// through.
std::string MessageOf(auto&& Step) {
  try {
    Step();
  } catch (const Exception& E) {
    return E.what();
  }
  return "no exception";
}

TEST(TypInfo, EventsBoundByNameSayWhatIsWrong) {
  TRoot Root(nullptr);
  TSample S(nullptr);
  const TPropInfo& OnPoke = *S.ClassInfo().FindProperty("OnPoke");
  EXPECT_EQ(MessageOf([&] { OnPoke.BindEvent(S, Root, "Missing"); }), "Method 'Missing' not found in TRoot");
  EXPECT_EQ(MessageOf([&] { OnPoke.BindEvent(S, Root, "ThingMoved"); }),
            "Method 'ThingMoved' does not match the event OnPoke");
  // A refused binding leaves the event empty, with no half-set name or handler.
  EXPECT_FALSE(S.OnPoke);
  EXPECT_EQ(OnPoke.GetEventName(S), "");
}

// An entry asked for a value of another kind, or one without accessors,
// refuses instead of calling a getter of the wrong type.
TEST(TypInfo, AccessorsOfAnotherKindAreRefused) {
  TSample S(nullptr);
  const TClassInfo& Info = S.ClassInfo();
  const TPropInfo& Ratio = *Info.FindProperty("Ratio");
  EXPECT_THROW(Ratio.GetOrd(S), Exception);
  EXPECT_THROW(Ratio.SetStr(S, "1"), Exception);
  EXPECT_THROW(Info.FindProperty("Text")->GetFloat(S), Exception);
  // GetObj differs from the other getters: for an entry that is not an object it returns null
  // instead of throwing.
  EXPECT_EQ(Info.FindProperty("Text")->GetObj(S), nullptr);
  TRoot Root(nullptr);
  EXPECT_THROW(Info.FindProperty("IntMethod")->BindEvent(S, Root, "ThingPoke"), Exception);

  // The kind now says String while the accessors still handle an int. A check of Kind alone would
  // let this through, so the refusal has to come from the accessors' own type.
  TPropInfo Relabelled = *Info.FindProperty("IntMethod");
  Relabelled.Kind = TPropKind::String;
  EXPECT_THROW(Relabelled.GetStr(S), Exception);

  TPropInfo Bare;
  Bare.Name = "Bare";
  EXPECT_FALSE(Bare.CanSet());
  EXPECT_EQ(Bare.GetObj(S), nullptr);
  EXPECT_EQ(MessageOf([&] { Bare.GetOrd(S); }), "the property Bare cannot be read as an ordinal");
  EXPECT_TRUE(Info.FindProperty("IntMethod")->CanSet());
  EXPECT_FALSE(Info.FindProperty("Inner")->CanSet());
}

// A class that publishes an entry without accessors: the layout reader says
// it cannot be set, before looking at the value.
class TBareHolder : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    // A lambda called on the spot, because the entry needs its name before it goes into the
    // builder. It runs once, with the initialisation of Info.
    static const TClassInfo Info = [] {
      TPropInfo Bare;
      Bare.Name = "Bare";
      return TClassInfoBuilder<TBareHolder>("TBareHolder", &TComponent::StaticClassInfo()).Add(Bare).Build();
    }();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

TEST(TypInfo, LayoutsCannotSetAnEntryWithoutSetter) {
  // An integer and a string must give the same message, which shows that the missing setter is
  // noticed before the value's type.
  for (const char* Value : {"1", "'text'"}) {
    TBareHolder Holder(nullptr);
    const std::string Text = std::string("object H: TBareHolder\n  Bare = ") + Value + "\nend\n";
    EXPECT_EQ(MessageOf([&] { ReadComponent(ParseLayoutText(Text, "BARE"), Holder, "BARE"); }),
              "Layout BARE, line 2, H.Bare: the property Bare cannot be set")
        << Value;
  }
}

}  // namespace
