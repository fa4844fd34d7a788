#include "vcl/forms/Menus.h"

#include <algorithm>

#include "vcl/forms/Forms.h"

// The menu's window is a form, so this unit builds on vcl/forms: programs
// that pop a menu up link vcl_forms.

namespace {

constexpr int ItemHeight = 18;
constexpr int SeparatorHeight = 8;
constexpr int Border = 3;       // the raised 3-D frame and a pixel of face
constexpr int TextIndent = 18;  // room for a check mark at the left
constexpr int RightIndent = 18;

bool IsSeparator(const TMenuItem* Item) { return Item->Caption() == "-"; }

// The window of an open popup menu: it holds the pointer while it is open,
// lights the item under it, and closes on a choice, on Escape, or on a press
// outside it.
class TPopupWindow : public TCustomForm {
public:
  TPopupWindow(TPopupMenu* Menu) : TCustomForm(nullptr), FMenu(Menu) {
    SetBorderStyle(bsNone);
    SetWindowKind(wkPopup);
    SetVisible(false);
    SetColor(clMenu);
    // Presses and releases must not end the capture the menu holds.
    SetControlStyle(TControlStyle{});
    TBitmap Scratch(1, 1);
    TCanvas* C = Scratch.Canvas();
    C->SetFont(Font());
    int W = 0, H = 2 * Border;
    for (int I = 0; I < Menu->Count(); ++I) {
      const TMenuItem* Item = Menu->Items(I);
      W = std::max(W, C->TextWidth(StripHotkey(Item->Caption())));
      H += IsSeparator(Item) ? SeparatorHeight : ItemHeight;
    }
    SetBounds(0, 0, std::max(W + TextIndent + RightIndent + 2 * Border, 80), H);
  }

  bool Done() const { return FDone; }
  int Chosen() const { return FChosen; }

  void Open(int X, int Y) {
    const TRect S = Backend() ? Backend()->ScreenRect() : Rect(0, 0, 1024, 768);
    if (X + Width() > S.Right) X = std::max(S.Left, X - Width());
    if (Y + Height() > S.Bottom) Y = std::max(S.Top, Y - Height());
    SetBounds(X, Y, Width(), Height());
    ReleaseCapture();
    Show();
    SetMouseCapture(true);
  }

  void Finish(int Chosen) {
    FChosen = Chosen;
    FDone = true;
    SetMouseCapture(false);
    SetVisible(false);
  }

  TRect ItemRect(int Index) const {
    int Y = Border;
    for (int I = 0; I < Index; ++I) Y += IsSeparator(FMenu->Items(I)) ? SeparatorHeight : ItemHeight;
    return Rect(Border, Y, Width() - Border, Y + (IsSeparator(FMenu->Items(Index)) ? SeparatorHeight : ItemHeight));
  }

  int ItemAt(TPoint P) const {
    if (!Rect(0, 0, Width(), Height()).Contains(P)) return -1;
    for (int I = 0; I < FMenu->Count(); ++I)
      if (ItemRect(I).Contains(P)) return Selectable(I) ? I : -1;
    return -1;
  }

  bool Selectable(int I) const { return !IsSeparator(FMenu->Items(I)) && FMenu->Items(I)->Enabled(); }

  void SetHot(int Index) {
    if (Index == FHot) return;
    FHot = Index;
    Invalidate();
  }

  void PaintWindow(TCanvas* Canvas) override {
    TRect R = Rect(0, 0, Width(), Height());
    Canvas->Brush()->SetColor(ColorToRGB(clMenu));
    Canvas->FillRect(R);
    DrawEdge(Canvas, R, EDGE_RAISED, BF_RECT);
    Canvas->SetFont(Font());
    for (int I = 0; I < FMenu->Count(); ++I) {
      const TMenuItem* Item = FMenu->Items(I);
      TRect IR = ItemRect(I);
      if (IsSeparator(Item)) {
        const int Y = IR.Top + SeparatorHeight / 2 - 1;
        Canvas->Brush()->SetColor(ColorToRGB(clBtnShadow));
        Canvas->FillRect(Rect(IR.Left + 1, Y, IR.Right - 1, Y + 1));
        Canvas->Brush()->SetColor(ColorToRGB(clBtnHighlight));
        Canvas->FillRect(Rect(IR.Left + 1, Y + 1, IR.Right - 1, Y + 2));
        continue;
      }
      const bool Hot = I == FHot;
      if (Hot) {
        Canvas->Brush()->SetColor(ColorToRGB(clHighlight));
        Canvas->FillRect(IR);
      }
      Canvas->Brush()->SetStyle(bsClear);
      TRect TR = Rect(IR.Left + TextIndent, IR.Top, IR.Right - RightIndent, IR.Bottom);
      if (!Item->Enabled()) {
        // Greyed: engraved unless lit.
        if (!Hot) {
          TRect Shadow = TR;
          OffsetRect(Shadow, 1, 1);
          Canvas->Font()->SetColor(ColorToRGB(clBtnHighlight));
          DrawText(Canvas, Item->Caption(), Shadow, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        Canvas->Font()->SetColor(ColorToRGB(clGrayText));
      } else {
        Canvas->Font()->SetColor(ColorToRGB(Hot ? clHighlightText : clMenuText));
      }
      DrawText(Canvas, Item->Caption(), TR, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
  }

  void MouseMove(TShiftState Shift, int X, int Y) override {
    TCustomForm::MouseMove(Shift, X, Y);
    SetHot(ItemAt(Point(X, Y)));
  }

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomForm::MouseDown(Button, Shift, X, Y);
    if (!Rect(0, 0, Width(), Height()).Contains(Point(X, Y))) Finish(-1);
  }

  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomForm::MouseUp(Button, Shift, X, Y);
    // A release over an item chooses it, also at the end of the press that
    // opened the menu; elsewhere it changes nothing.
    const int I = ItemAt(Point(X, Y));
    if (I >= 0) Finish(I);
  }

  void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
    TCustomForm::KeyDown(Key, Shift);
    const int N = FMenu->Count();
    auto Step = [&](int Dir) {
      for (int K = 1, I = FHot; K <= N; ++K) {
        I = ((I < 0 && Dir < 0 ? N : I) + Dir + N) % N;
        if (Selectable(I)) {
          SetHot(I);
          return;
        }
      }
    };
    switch (Key) {
      case VK_DOWN:
        Step(1);
        break;
      case VK_UP:
        Step(-1);
        break;
      case VK_RETURN:
      case VK_SPACE:
        if (FHot >= 0) Finish(FHot);
        break;
      case VK_ESCAPE:
      case VK_MENU:
        Finish(-1);
        break;
      default:
        return;
    }
    Key = 0;
  }

private:
  TPopupMenu* FMenu;
  int FHot = -1;
  int FChosen = -1;
  bool FDone = false;
};

}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

void TMenuItem::Click() {
  if (FEnabled) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu() = default;

TMenuItem* TPopupMenu::Add(const std::string& Caption) {
  // The menu owns its items through FItems alone.
  FItems.push_back(std::make_unique<TMenuItem>(nullptr));
  FItems.back()->SetCaption(Caption);
  return FItems.back().get();
}

void TPopupMenu::Popup(int X, int Y) {
  OnPopup(this);
  if (FItems.empty() || !Application) return;
  Application->Initialize();
  std::unique_ptr<TPopupWindow> Window(new TPopupWindow(this));
  Window->Open(X, Y);
  // The menu's own loop: the program goes on painting and ticking while the
  // menu is open.
  while (!Window->Done() && !Application->Terminated()) Application->HandleMessage();
  if (!Window->Done()) Window->Finish(-1);
  const int Chosen = Window->Chosen();
  Window->DoDestroy();
  Window.reset();
  if (Chosen >= 0 && Chosen < Count()) Items(Chosen)->Click();
}
