// A bare top-level windowed control for tests: it keeps the frame the
// controls paint into and the keyboard focus, as a form does, without a
// native window.
#pragma once

#include <memory>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/Controls.h"

class TTestWindow : public TWinControl {
public:
  explicit TTestWindow(int W = 300, int H = 200) : TWinControl(nullptr), Frame(W, H) { SetBounds(0, 0, W, H); }
  ~TTestWindow() override {
    FFocus = nullptr;
    DestroyComponents();
  }

  TWinControl* FocusedControl() override { return FFocus; }
  void FocusControl(TWinControl* Control) override {
    if (FFocus == Control) return;
    TWinControl* Old = FFocus;
    FFocus = Control;
    if (Old) Old->DoExit();
    if (Control) Control->DoEnter();
  }
  TBitmap* WindowFrame(TPoint& Origin) override {
    Origin = TPoint{};
    return &Frame;
  }
  void InvalidateRect(const TRect&) override {}
  void PresentRect(const TRect&) override {}
  void UpdateWindow() override {}

  void PaintAll() { PaintTo(&Frame, TPoint{}, Rect(0, 0, Frame.Width(), Frame.Height())); }
  using TWinControl::Click;
  void Click(int X, int Y, TShiftState Shift = {}) {
    MouseInput(WM_LBUTTONDOWN, Point(X, Y), Shift + ssLeft);
    MouseInput(WM_LBUTTONUP, Point(X, Y), Shift);
  }
  void Key(std::uint16_t K, TShiftState Shift = {}) {
    KeyInput(true, K, Shift);
    KeyInput(false, K, Shift);
  }

  TBitmap Frame;

private:
  TWinControl* FFocus = nullptr;
};

// Installs a headless backend for the life of a test and puts the previous one back.
class TBackendScope {
public:
  TBackendScope() : FOld(InstallBackend(std::make_unique<THeadlessBackend>())) {}
  ~TBackendScope() { InstallBackend(std::move(FOld)); }
  THeadlessBackend* operator->() const { return static_cast<THeadlessBackend*>(Backend()); }

private:
  std::unique_ptr<TBackend> FOld;
};
