// Moving a window with the pointer, as a desktop does when its caption is
// dragged: the window follows the pointer until the left button is released.
// The window manager moves it where it can; else the window moves itself.
// Either way the move starts where the button went down, so that the motion
// that started the drag is not lost.
#include "vcl/core/Guards.h"
#include "vcl/forms/Forms.h"

void TCustomForm::MoveLoop() {
  TBackend* B = Backend();
  if (!B || !FWindow || !FVisible) return;
  const TPoint Start = FLeftPress ? *FLeftPress : B->CursorPos();
  const TPoint Origin{FLeft, FTop};
  ReleaseCapture();
  if (FLeftPress && B->BeginWindowMove(FWindow, Start)) {
    // The window manager has the pointer now: the button's release goes to it.
    FLeftPress.reset();
    return;
  }
  B->SetCapture(FWindow);
  TScopeGuard Release([this, B] {
    B->SetCapture(0);
    FLeftPress.reset();
  });

  auto Follow = [&](TPoint P) { SetBounds(Origin.X + P.X - Start.X, Origin.Y + P.Y - Start.Y, FWidth, FHeight); };
  for (;;) {
    std::optional<TBackendEvent> E = B->WaitEvent(-1);
    if (!E) continue;
    switch (E->Kind) {
      case TBackendEventKind::MouseMove:
        Follow(TPoint{E->ScreenX, E->ScreenY});
        if (!E->State.Contains(ssLeft)) return;
        break;
      case TBackendEventKind::MouseUp:
        Follow(TPoint{E->ScreenX, E->ScreenY});
        if (E->Button == mbLeft) return;
        break;
      case TBackendEventKind::KeyDown:
        if (E->Key == VK_ESCAPE) {
          SetBounds(Origin.X, Origin.Y, FWidth, FHeight);
          return;
        }
        break;
      case TBackendEventKind::MouseDown:
      case TBackendEventKind::MouseWheel:
      case TBackendEventKind::KeyUp:
      case TBackendEventKind::TextInput:
        break;  // the drag owns the pointer and the keyboard
      default:
        // Window events (exposure, closing, the session ending) go on as usual.
        if (Application) Application->Protect([&] { Application->Dispatch(*E); });
        break;
    }
    if (Application) Application->PaintForms();
  }
}
