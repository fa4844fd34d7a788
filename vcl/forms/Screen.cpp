/*
 * Answers questions about the screen's size and the open forms by asking the backend and the
 * application at each call. Without a backend the size is 1024 x 768.
 */
#include "vcl/forms/Forms.h"

namespace {
TScreen& TheScreen() {
  static TScreen Value(nullptr);
  return Value;
}
}  // namespace

TScreen* Screen = &TheScreen();

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::Width() const { return Backend() ? Backend()->ScreenRect().Width() : 1024; }

int TScreen::Height() const { return Backend() ? Backend()->ScreenRect().Height() : 768; }

int TScreen::FormCount() const { return Application ? static_cast<int>(Application->Forms().size()) : 0; }

// Needs an Application, unlike FormCount; a negative index becomes a huge one and fails the range
// check of at().
TCustomForm* TScreen::Forms(int Index) const { return Application->Forms().at(static_cast<std::size_t>(Index)); }

TCustomForm* TScreen::ActiveForm() const {
  if (!Application) return nullptr;
  for (TCustomForm* F : Application->Forms())
    if (F->Active()) return F;
  return nullptr;
}
