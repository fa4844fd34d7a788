// Controls' properties and the layouts of forms: parent colour and font
// propagation with the notifications they send, alignment, tab order, and a
// form read from its stored layout through the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/core/Resources.h"
#include "vcl/forms/Forms.h"

namespace {

// Logs the control notifications it receives.
class TListener : public TGraphicControl {
public:
  explicit TListener(TComponent* AOwner) : TGraphicControl(AOwner) {}
  // The layout reader finds a control's properties by name in this table, so Align and OnClick
  // must be listed for the stored layout below to set them. The static is built on the first call,
  // which also asks for the parent's table first.
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo Info = TClassInfoBuilder<TListener>("TListener", &TGraphicControl::StaticClassInfo())
                                       .Add(PropAlign())
                                       .Add(PropCaption())
                                       .Add(PropColor())
                                       .Add(PropFont())
                                       .Add(PropParentColor())
                                       .Add(PropParentFont())
                                       .Add(PropOnClick())
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // Each notification is logged before it is passed on, so the log keeps the order of arrival, and
  // the base class still acts on every message.
  void WndProc(TMessage& M) override {
    switch (M.Msg) {
      case CM_COLORCHANGED:
        Log.push_back("color");
        break;
      case CM_FONTCHANGED:
        Log.push_back("font");
        break;
      case CM_TEXTCHANGED:
        Log.push_back("text");
        break;
      case CM_ENABLEDCHANGED:
        Log.push_back("enabled");
        break;
      default:
        break;
    }
    TGraphicControl::WndProc(M);
  }
  // Tests clear this once the control has its parent, so that they compare only what their own
  // steps send.
  std::vector<std::string> Log;
};

class ControlsTest : public ::testing::Test {
protected:
  // H is only borrowed: the backend itself is handed to InstallBackend, so the pointer has to be
  // taken before the move.
  void SetUp() override {
    auto B = std::make_unique<THeadlessBackend>();
    H = B.get();
    InstallBackend(std::move(B));
    Form = new TForm(Application);
  }
  // The forms go first, while the backend that holds their windows is still installed.
  void TearDown() override {
    Application->DestroyForms();
    InstallBackend(nullptr);
  }
  THeadlessBackend* H = nullptr;
  TForm* Form = nullptr;
};

// The listener sits two levels below the form, so a change has to pass through Panel to reach it.
// One change of the form must give exactly one notification.
TEST_F(ControlsTest, ColourAndFontFollowTheParentUntilSetOwn) {
  auto* Panel = new TCustomControl(Form);
  Panel->SetParent(Form);
  auto* L = new TListener(Form);
  L->SetParent(Panel);
  L->Log.clear();

  Form->SetColor(clRed);
  EXPECT_EQ(Panel->Color(), clRed);
  EXPECT_EQ(L->Color(), clRed);
  EXPECT_TRUE(L->ParentColor());
  Form->Font()->SetHeight(-13);  // changed in place
  EXPECT_EQ(L->Font()->Height(), -13);
  EXPECT_TRUE(L->ParentFont());
  EXPECT_EQ(L->Log, (std::vector<std::string>{"color", "font"}));

  // Setting a value of its own cuts the control off from its parent. For the font one changed part
  // is enough: only the name is set here, yet the height stays -13 when the form goes to -20.
  L->SetColor(clBlue);
  L->Font()->SetName("Arial");
  EXPECT_FALSE(L->ParentColor());
  EXPECT_FALSE(L->ParentFont());
  Form->SetColor(clLime);
  Form->Font()->SetHeight(-20);
  EXPECT_EQ(L->Color(), clBlue);
  EXPECT_EQ(L->Font()->Height(), -13);

  // Switching the flags back on takes the parent's present values at once, and the control's own
  // blue and Arial are given up.
  L->SetParentColor(true);
  L->SetParentFont(true);
  EXPECT_EQ(L->Color(), clLime);
  EXPECT_EQ(L->Font()->Height(), -20);
  EXPECT_EQ(L->Font()->Name(), Form->Font()->Name());

  L->Log.clear();
  L->SetCaption("&Help");
  // The same caption again sends nothing, hence a single "text" in the log.
  L->SetCaption("&Help");
  L->SetEnabled(false);
  EXPECT_EQ(L->Log, (std::vector<std::string>{"text", "enabled"}));
}

TEST_F(ControlsTest, ShowHintFollowsTheParent) {
  auto* L = new TListener(Form);
  L->SetParent(Form);
  Form->SetShowHint(true);
  EXPECT_TRUE(L->IsHintShown());
  // As with colour and font, setting the property on the control itself ends the following of the
  // parent, even though the form still shows hints.
  L->SetShowHint(false);
  EXPECT_FALSE(L->ParentShowHint());
  EXPECT_FALSE(L->IsHintShown());
}

TEST_F(ControlsTest, AlignedControlsShareTheClientArea) {
  Form->SetBounds(0, 0, 274, 235);
  // The starting position of 5,5 is there to be overridden. An aligned control keeps only its
  // thickness: the height at top and bottom, the width at the left.
  auto Make = [&](TAlign A, int W, int Ht) {
    auto* C = new TListener(Form);
    C->SetBounds(5, 5, W, Ht);
    C->SetAlign(A);
    C->SetParent(Form);
    return C;
  };
  TListener* Client = Make(alClient, 10, 10);  // made first, placed last
  TListener* Top = Make(alTop, 10, 19);
  TListener* Left = Make(alLeft, 32, 10);
  TListener* Bottom = Make(alBottom, 10, 20);
  EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 274, 19));
  EXPECT_EQ(Bottom->BoundsRect(), Rect(0, 215, 274, 235));
  // Left was made before Bottom but still ends at 215, because top and bottom strips take the full
  // width first and the left one gets the rows between them, 19 to 215.
  EXPECT_EQ(Left->BoundsRect(), Rect(0, 19, 32, 215));
  EXPECT_EQ(Client->BoundsRect(), Rect(32, 19, 274, 215));
  // Rolling the form up to its strip leaves nothing below it.
  Form->SetHeight(19);
  EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 274, 19));
  // With all 19 rows taken by Top, the height stops at zero and does not go negative.
  EXPECT_EQ(Client->Height(), 0);
  // A hidden control gives up its space, so Left moves up from 19 to 0.
  Top->SetVisible(false);
  EXPECT_EQ(Left->Top(), 0);
}

TEST_F(ControlsTest, TabOrderAndFocus) {
  std::vector<TWinControl*> W;
  for (int I = 0; I < 3; ++I) {
    auto* C = new TCustomControl(Form);
    C->SetTabStop(true);
    C->SetParent(Form);
    W.push_back(C);
  }
  // Moving the last control to the front pushes the others back by one, giving the order W[2],
  // W[0], W[1].
  W[2]->SetTabOrder(0);
  EXPECT_EQ(W[2]->TabOrder(), 0);
  EXPECT_EQ(W[0]->TabOrder(), 1);
  EXPECT_EQ(W[1]->TabOrder(), 2);
  // Hidden controls are passed over: Tab goes from W[2] straight to W[1], and the next Tab wraps
  // round to W[2].
  W[0]->SetVisible(false);
  Form->Show();
  EXPECT_EQ(Form->ActiveControl(), W[2]);  // the first that can take the focus
  H->KeyStroke(VK_TAB);
  Application->ProcessMessages();
  EXPECT_TRUE(W[1]->Focused());
  H->KeyStroke(VK_TAB);
  Application->ProcessMessages();
  EXPECT_TRUE(W[2]->Focused());
}

// A form read from its stored layout.
class TLayoutForm : public TForm {
public:
  explicit TLayoutForm(TComponent* AOwner) : TForm(AOwner) {}
  // These names tie the layout to the members: "object Strip" fills the field, and the handler
  // names in OnCreate and OnClick are looked up among the methods.
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo Info = TClassInfoBuilder<TLayoutForm>("TLayoutForm", &TForm::StaticClassInfo())
                                       .Field("Strip", &TLayoutForm::Strip)
                                       .Method("FormCreate", &TLayoutForm::FormCreate)
                                       .Method("StripClick", &TLayoutForm::StripClick)
                                       .Build();
    return Info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // Records whether the field was already filled when OnCreate ran, which handlers that use their
  // controls depend on.
  void FormCreate(TObject*) { CreatedWithStrip = Strip != nullptr; }
  void StripClick(TObject*) { ++Clicks; }
  TListener* Strip = nullptr;
  bool CreatedWithStrip = false;
  int Clicks = 0;
};
TLayoutForm* LayoutForm = nullptr;

TEST_F(ControlsTest, CreateFormReadsTheStoredLayout) {
  // The layout names the class only as text, so it must be registered before the form is read.
  RegisterClass(TListener::StaticClassInfo());
  // Static, because the resource is registered as a span over these bytes and not as a string of
  // its own.
  static const std::string Layout =
      "object LayoutForm: TLayoutForm\n"
      "  Left = 40\n"
      "  Top = 30\n"
      "  BorderStyle = bsNone\n"
      "  ClientHeight = 50\n"
      "  ClientWidth = 80\n"
      "  Color = clBlack\n"
      "  Font.Height = -13\n"
      "  FormStyle = fsStayOnTop\n"
      "  Position = poScreenCenter\n"
      "  OnCreate = FormCreate\n"
      "  object Strip: TListener\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 10\n"
      "    Height = 19\n"
      "    Align = alTop\n"
      "    OnClick = StripClick\n"
      "  end\n"
      "end\n";
  // The resource goes by the form's class name in capitals.
  RegisterResource("TLAYOUTFORM", std::span(reinterpret_cast<const std::uint8_t*>(Layout.data()), Layout.size()));
  Application->CreateForm(LayoutForm);
  ASSERT_NE(LayoutForm->Strip, nullptr);
  EXPECT_TRUE(LayoutForm->CreatedWithStrip);
  EXPECT_EQ(LayoutForm->Name(), "LayoutForm");
  EXPECT_EQ(LayoutForm->Strip->Parent(), LayoutForm);
  // The stored width of 10 gives way to alTop, which stretches the strip over the client width of
  // 80.
  EXPECT_EQ(LayoutForm->Strip->BoundsRect(), Rect(0, 0, 80, 19));
  // The strip's layout sets no font, so it has the form's -13.
  EXPECT_EQ(LayoutForm->Strip->Font()->Height(), -13);
  EXPECT_EQ(LayoutForm->WindowFlags(), (TWindowFlags{wfBorderless, wfStayOnTop}));  // the main form: on the taskbar
  LayoutForm->Show();
  // poScreenCenter overrides the stored 40,30 when the form is shown: on the 1024 x 768 screen
  // this gives 472,359. Without a border the window is as large as its client area.
  EXPECT_EQ(LayoutForm->BoundsRect(), Bounds((1024 - 80) / 2, (768 - 50) / 2, 80, 50));
  H->Click(LayoutForm->Left() + 5, LayoutForm->Top() + 5);
  Application->ProcessMessages();
  EXPECT_EQ(LayoutForm->Clicks, 1);
}

}  // namespace
