// Bevel buttons on a window of the headless backend: what reaches the
// screen, the drop-down menu and the accelerator key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/bibtns/bi_btns.h"
#include "controls/bibtns/bi_procs.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Streaming.h"
#include "vcl/forms/Forms.h"

namespace {

// Runs bevel buttons on a form shown by a headless backend, so that paint, mouse and key input
// pass through a window and can be checked from its frame or the button's state. The fixture
// installs the backend first and then makes the form; a test adds controls, shows the form,
// injects input through H and calls ProcessMessages so that it takes effect. The borderless form
// sits at screen (100, 50), so mouse positions are written as that origin plus a position on the
// form. The layout test shows no window and works on the form's components alone.
class BevelButtonOnForm : public ::testing::Test {
protected:
  void SetUp() override {
    auto B = std::make_unique<THeadlessBackend>();
    // The plain pointer is taken before ownership moves away, and is good until TearDown installs
    // nullptr.
    H = B.get();
    InstallBackend(std::move(B));
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 50, 193, 129);
    Form->SetColor(clBlack);
  }
  void TearDown() override {
    // The forms go first, while the backend that holds their windows is still installed; they take
    // the buttons and menus they own with them.
    Application->DestroyForms();
    InstallBackend(nullptr);
  }
  template <class T>
  T* Add(int L, int T_, int W, int Ht) {
    auto* B = new T(Form);
    B->SetBounds(L, T_, W, Ht);
    B->SetParent(Form);
    // Without a bevel the face reaches the control's edge, so the pixel at a button's own corner
    // is already face.
    B->SetBevelWidth(0);
    return B;
  }
  // Takes window coordinates, without the (100, 50) that mouse input needs.
  TColor Screen(int X, int Y) const { return H->Window(Form->WindowId())->Frame.GetPixel(X, Y); }

  THeadlessBackend* H = nullptr;
  TForm* Form = nullptr;
};

TEST_F(BevelButtonOnForm, FacesReachTheWindow) {
  auto* Title = Add<TBI_GradientButton>(0, 0, 193, 17);
  Title->SetLightColor(clWhite);
  Title->SetShadowColor(clGray);
  auto* Plasma = Add<TBI_PlasmaButton>(8, 96, 81, 25);
  Plasma->MakePlasma(4321);
  Form->Show();
  Application->ProcessMessages();

  struct TCase {
    int X, Y;
    TColor Expected;
  };
  // The title fades from 255 to 128 over 193 columns: 255 - 127 * 192 / 193 is about 128.7, so the
  // last column is 129. The plasma button covers columns 8 to 88, hence 7 and 89 show the black
  // form.
  const TCase Cases[] = {
      {0, 8, RGB(255, 255, 255)},
      {1, 8, RGB(254, 254, 254)},
      {192, 8, RGB(129, 129, 129)},
      {8, 96, Plasma->Plasma()->GetPixel(0, 0)},
      {88, 120, Plasma->Plasma()->GetPixel(80, 24)},
      {50, 110, Plasma->Plasma()->GetPixel(42, 14)},
      {7, 96, clBlack},
      {89, 96, clBlack},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Screen(C.X, C.Y), C.Expected) << C.X << ", " << C.Y;
}

TEST_F(BevelButtonOnForm, PressWithDropDownMenuPopsItUpBelowTheButton) {
  auto* Menu = new TPopupMenu(Form);
  int Chosen = 0;
  Menu->Add("One")->OnClick = TNotifyEvent([&](TObject*) { ++Chosen; });
  auto* B = Add<TBI_GradientButton>(10, 20, 60, 25);
  B->SetDropDownMenu(Menu);
  Form->Show();

  TRect MenuBounds;
  // Starts at the value the test must not find, so a handler that never ran fails the check below.
  TBI_ButtonState StateWhileOpen = bisPressed;
  // Runs while the menu is open, during the message processing below. The menu is the topmost
  // window, which ZOrder lists last.
  H->OnIdle = [&] {
    const std::vector<TWindowId> Shown = H->ZOrder();
    MenuBounds = H->Window(Shown.back())->Params.Bounds;
    StateWhileOpen = B->State();
    H->Click(MenuBounds.Left + 20, MenuBounds.Top + 10);
    H->OnIdle = nullptr;  // last: this ends the handler's own life
  };
  H->MouseDown(mbLeft, 100 + 20, 50 + 30);
  Application->ProcessMessages();
  H->MouseUp(mbLeft, 100 + 20, 50 + 30);
  Application->ProcessMessages();

  EXPECT_EQ(MenuBounds.TopLeft(), Point(100 + 10, 50 + 20 + 25));  // the button's bottom-left
  EXPECT_EQ(StateWhileOpen, bisUp);
  EXPECT_EQ(Chosen, 1);
  EXPECT_EQ(B->State(), bisUp);
}

TEST_F(BevelButtonOnForm, DisabledButtonIsClickedThroughTheWindowWithoutShowingThePress) {
  auto* B = Add<TBI_PlasmaButton>(8, 96, 81, 25);
  std::vector<std::string> Log;
  B->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("down"); });
  B->OnMouseUp = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("up"); });
  B->OnClick = TNotifyEvent([&](TObject*) { Log.push_back("click"); });
  Form->Show();
  for (const bool Enabled : {true, false}) {
    B->SetEnabled(Enabled);
    Log.clear();
    H->Advance(1000);  // not the second press of a double click
    H->MouseDown(mbLeft, 100 + 20, 50 + 100);
    Application->ProcessMessages();
    // Read between press and release, since a finished click leaves the button up.
    const TBI_ButtonState WhileHeld = B->State();
    H->MouseUp(mbLeft, 100 + 20, 50 + 100);
    Application->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"down", "click", "up"})) << "enabled " << Enabled;
    EXPECT_EQ(WhileHeld, Enabled ? bisPressed : bisUp) << "enabled " << Enabled;
  }
}

TEST_F(BevelButtonOnForm, AcceleratorKeyClicksTheButton) {
  auto* B = Add<TBI_PlasmaButton>(8, 96, 81, 25);
  B->SetCaption("&Add");
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Form->Show();
  H->TypeText("a");  // a plain key: nothing focused wants characters
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(B->State(), bisUp);
}

TEST_F(BevelButtonOnForm, LayoutReadsAndWritesThePublishedProperties) {
  // Makes the class name in the layout text known to the reader.
  RegisterBevelButtons();
  auto* Menu = new TPopupMenu(Form);
  // The reader finds the menu for DropDownMenu by this name.
  Menu->SetName("PopupMenu1");
  const char* Text =
      "object Form9: TForm\n"
      "  object Btn: TBI_GradientButton\n"
      "    Width = 60\n"
      "    Height = 20\n"
      "    LightColor = clWhite\n"
      "    ShadowColor = 8421504\n"
      "    DropDownMenu = 'PopupMenu1'\n"
      "    GrayedInactive = False\n"
      "    Caption = 'Go'\n"
      "    Layout = blGlyphTop\n"
      "    Spacing = 3\n"
      "    Enabled = False\n"
      "    Vertical = True\n"
      "  end\n"
      "end\n";
  ReadComponent(ParseLayoutText(Text, "TEST"), *Form, "TEST");
  auto* B = dynamic_cast<TBI_GradientButton*>(Form->FindComponent("Btn"));
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->LightColor(), clWhite);
  EXPECT_EQ(B->ShadowColor(), clGray);
  EXPECT_EQ(B->DropDownMenu(), Menu);
  EXPECT_FALSE(B->GrayedInactive());
  EXPECT_EQ(B->Layout(), blGlyphTop);
  EXPECT_EQ(B->Spacing(), 3);
  EXPECT_FALSE(B->Enabled());
  // Asked again through the base class, so both views of Enabled must agree after loading.
  EXPECT_FALSE(static_cast<TControl*>(B)->Enabled());
  EXPECT_TRUE(B->Vertical());

  const std::string Written = WriteLayoutText(WriteComponent(*Form));
  for (const char* Line : {"DropDownMenu = 'PopupMenu1'", "GrayedInactive = False", "Layout = blGlyphTop",
                           "Enabled = False", "Vertical = True", "LightColor = clWhite"})
    EXPECT_NE(Written.find(Line), std::string::npos) << Line << " in\n" << Written;
  // Values left at their defaults are not written. "Down =" carries the equals sign because a bare
  // "Down" would match DropDownMenu.
  for (const char* Absent : {"BevelWidth", "Down =", "Flat", "MarkDropDown", "Paint256", "AllowAllUp"})
    EXPECT_EQ(Written.find(Absent), std::string::npos) << Absent << " in\n" << Written;
}

}  // namespace
