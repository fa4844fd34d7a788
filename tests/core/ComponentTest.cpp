#include <gtest/gtest.h>

#include "vcl/core/Classes.h"
#include "vcl/core/TypInfo.h"

namespace {

enum TShape { shRound, shSquare };
const TIdentMap ShapeIdents{{shRound, "shRound"}, {shSquare, "shSquare"}};

class TThing : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo Info = TClassInfoBuilder<TThing>("TThing", &TComponent::StaticClassInfo())
                                       .Integer("Size", &TThing::Size, &TThing::SetSize, 3)
                                       .Enum("Shape", &TThing::Shape, &TThing::SetShape, ShapeIdents, shRound)
                                       .Event("OnPoke", &TThing::OnPoke)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  int Size() const { return FSize; }
  void SetSize(int V) { FSize = V; }
  TShape Shape() const { return FShape; }
  void SetShape(TShape V) { FShape = V; }
  TNotifyEvent OnPoke;
  std::vector<std::string>* Log = nullptr;
  ~TThing() override {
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
    static const TClassInfo Info = TClassInfoBuilder<TRoot>("TRoot", &TComponent::StaticClassInfo())
                                       .Method("ThingPoke", &TRoot::ThingPoke)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  void ThingPoke(TObject* Sender) { Poked = Sender; }
  TObject* Poked = nullptr;
};

TEST(Component, OwnerFreesOwnedComponentsLastFirst) {
  std::vector<std::string> Log;
  {
    TRoot Root(nullptr);
    for (const char* N : {"A", "B", "C"}) {
      auto* T = new TThing(&Root);
      T->SetName(N);
      T->Log = &Log;
    }
    EXPECT_EQ(Root.ComponentCount(), 3);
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
    if (AComponent != this) Seen.push_back((Operation == opInsert ? "+" : "-") + AComponent->Name());
  }
  std::vector<std::string> Seen;
};

TEST(Component, OwnerAndFreeNotificationsReachTheWatchers) {
  TRoot Root(nullptr);
  auto* W = new TWatcher(&Root);
  auto* A = new TThing(nullptr);
  A->SetName("A");
  Root.InsertComponent(A);  // siblings hear of the insertion through the owner
  {
    TRoot Elsewhere(nullptr);
    auto* B = new TThing(&Elsewhere);
    B->SetName("B");
    B->FreeNotification(W);  // W asks to hear of B's end, across owners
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
  Shape->SetOrd(*T, *IdentToInt(*Shape->Idents, "shSquare"));
  EXPECT_EQ(T->Shape(), shSquare);

  const TPropInfo* Poke = T->ClassInfo().FindProperty("OnPoke");
  Poke->BindEvent(*T, Root, "ThingPoke");
  EXPECT_EQ(Poke->GetEventName(*T), "ThingPoke");
  T->OnPoke(T);
  EXPECT_EQ(Root.Poked, T);
  EXPECT_THROW(Poke->BindEvent(*T, Root, "Missing"), Exception);
}

}  // namespace
