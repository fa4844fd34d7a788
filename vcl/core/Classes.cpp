/*
 * Gives persistent objects their class names and default copying, and components their ownership,
 * naming, state flags and removal notices. An owner holds raw pointers to its components and
 * deletes them in DestroyComponents, and InsertComponent and RemoveComponent keep that list and
 * the component's FOwner in step. Outside the owner tree, two components can link through
 * FreeNotification, which records the link on both sides so that either may go first. A removal is
 * announced through Notification before the pointer leaves the list.
 */
#include "vcl/core/Classes.h"

#include <algorithm>
#include <cctype>

#include "vcl/core/TypInfo.h"

bool SameText(std::string_view A, std::string_view B) {
  // The sizes are compared first because std::equal reads as many characters from B as A has. The
  // casts matter too: tolower is undefined for a negative char.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

// ---- TPersistent ----

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TPersistent>("TPersistent", nullptr).Build();
  return Info;
}

const std::string& TPersistent::ClassName() const { return ClassInfo().ClassName; }

void TPersistent::Assign(const TPersistent* Source) {
  if (Source) {
    // The source decides how to copy itself, so a class can support a new target by overriding
    // AssignTo alone.
    Source->AssignTo(this);
    return;
  }
  throw Exception("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  throw Exception("Cannot assign a " + ClassName() + " to a " + (Dest ? Dest->ClassName() : std::string("nil")));
}

void TPersistent::DefineProperties(TFiler&) {}

// ---- TComponent ----

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo Info =
      TClassInfoBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo()).NoFactory().Build();
  return Info;
}

TComponent::TComponent(TComponent* AOwner) {
  // Runs before any derived constructor body, so the owner's Notification sees a component without
  // a name and not yet complete.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying_();
  // Tell everyone who asked that this component goes away.
  while (!FFreeNotifies.empty()) {
    TComponent* C = FFreeNotifies.back();
    // Popped first, so that the call back from C's RemoveFreeNotification finds nothing left to
    // erase and the loop ends.
    FFreeNotifies.pop_back();
    C->RemoveFreeNotification(this);
    C->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  Destroying_();
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    // Detaching before the delete lets the notices reach C while it is still whole, and leaves its
    // FOwner null, so its destructor does not remove it a second time.
    RemoveComponent(C);
    delete C;
  }
}

void TComponent::Destroying_() { FComponentState.Include(csDestroying); }

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameText(C->FName, AName)) return C;
  return nullptr;
}

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  auto Alpha = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
  if (!Alpha(Ident[0])) return false;
  return std::all_of(Ident.begin() + 1, Ident.end(), [&](char C) { return Alpha(C) || (C >= '0' && C <= '9'); });
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto It = std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this);
  return It == FOwner->FComponents.end() ? -1 : static_cast<int>(It - FOwner->FComponents.begin());
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  if (!NewName.empty() && !IsValidIdent(NewName)) throw Exception("'" + NewName + "' is not a valid component name");
  if (FOwner && !NewName.empty()) {
    TComponent* Other = FOwner->FindComponent(NewName);
    // Finding itself is allowed, so a rename from "Edit1" to "edit1" passes.
    if (Other && Other != this) throw Exception("A component named " + NewName + " already exists");
  }
  FName = NewName;
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  if (Root != this) return;
  // A copy: Proc may not change the list, but a copy keeps the walk sound if it does.
  const std::vector<TComponent*> Owned = FComponents;
  for (TComponent* C : Owned) Proc(C);
}

void TComponent::SetLoading(bool Value) {
  if (Value)
    FComponentState.Include(csLoading).Include(csReading);
  else
    FComponentState.Exclude(csLoading).Exclude(csReading);
}

void TComponent::SetWriting(bool Value) {
  if (Value)
    FComponentState.Include(csWriting);
  else
    FComponentState.Exclude(csWriting);
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
}

// csReading stays set until SetLoading(false).
void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Drops the link on both sides, so the destructor of AComponent does not notify this component
  // again.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  for (TComponent* C : FComponents) C->Notification(AComponent, Operation);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(AComponent);
    // The mutual call stops at the third step, where the entry is already present.
    AComponent->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  auto It = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (It != FFreeNotifies.end()) {
    FFreeNotifies.erase(It);
    AComponent->RemoveFreeNotification(this);
  }
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  // Set before the notice, so handlers already see the new owner.
  AComponent->FOwner = this;
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (It == FComponents.end()) return;
  Notification(AComponent, opRemove);
  // Searched again because a Notification override may have changed the list and made the iterator
  // invalid.
  It = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (It != FComponents.end()) FComponents.erase(It);
  AComponent->FOwner = nullptr;
}
