// The program at a scale of 3 on a screen of 1280 x 1024 (this test
// program's backend is built so): 426 x 341 pixels of the program's, less
// than the help window's layout is wide. Every window opens inside the
// screen, with its buttons there and working.
#include "ProgramFixture.h"
#include "app/Unit3.h"
#include "app/Unit4.h"
#include "controls/colorbtns/ColorBtns.h"
#include "vcl/backend/Scale.h"
#include "vcl/controls/Memo.h"

namespace {

const TDisplayScale Scale(3);
const TRect Screen = Rect(0, 0, 1280, 1024);

// Whether Inner lies wholly inside Outer.
bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

// The device pixels of C's window that show C.
TRect OnScreen(THeadlessBackend* H, const TControl* C) {
  const TCustomForm* F = C->GetParentForm();
  const TRect Window = H->Window(F->WindowId())->Params.Bounds;
  TRect R = Scale.ToDevice(C == F ? F->ClientRect() : C->BoundsRect());
  OffsetRect(R, Window.Left, Window.Top);
  return R;
}

class SmallScreenTest : public ProgramTest {
protected:
  void TearDown() override {
    H->SetWorkArea(TRect{});
    ProgramTest::TearDown();
  }
  ::testing::AssertionResult Fits(const TControl* C) {
    const TRect R = OnScreen(H, C);
    if (Inside(R, Area)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << C->Name() << " at " << R.Left << "," << R.Top << "-" << R.Right << ","
                                         << R.Bottom << " leaves the work area";
  }
  // The windows opened on the work area Where (device pixels), the help
  // window's buttons clicked.
  void OpenEveryWindow(const TRect& Where);
  TRect Area = Screen;
};

TEST_F(SmallScreenTest, TheHelpWindowAndItsButtonsAreOnTheScreenAndWork) { OpenEveryWindow(Screen); }

// A panel of 48 pixels leaves 325 of the program's pixels of height, less
// than the help window's 337: the help text gives up the difference.
TEST_F(SmallScreenTest, AboveAPanelTheHelpWindowIsLowerToo) { OpenEveryWindow(Rect(0, 0, 1280, 1024 - 48)); }

TEST_F(SmallScreenTest, BelowAPanelTheHelpWindowIsLowerToo) { OpenEveryWindow(Rect(0, 48, 1280, 1024)); }

void SmallScreenTest::OpenEveryWindow(const TRect& Where) {
  Area = Where;
  H->SetWorkArea(Where);
  Run({[&] {
         ASSERT_EQ(Backend()->Scale(), 3);
         EXPECT_TRUE(Fits(Form1));
         H->KeyStroke(VK_F1);
       },
       [&] {
         ASSERT_TRUE(Form3->Visible());
         EXPECT_GT(Form3->Memo1->Height(), 3 * 13);  // a few lines of help text at least
         for (const TControl* C : std::initializer_list<const TControl*>{Form3, Form3->Memo1, Form3->Color95Button1,
                                                                         Form3->Color95Button2, Form3->DfGradient1})
           EXPECT_TRUE(Fits(C));
         // The buttons cover no other control of the window (the help text,
         // the legend, its labels), nor each other.
         for (const TControl* B : {static_cast<const TControl*>(HelpWindowCloseButton()),
                                   static_cast<const TControl*>(HelpWindowAboutButton())})
           for (int I = 0; I < Form3->ControlCount(); ++I) {
             const TControl* C = Form3->Controls(I);
             if (C != B && C->Visible()) {
               EXPECT_TRUE(IntersectRect(B->BoundsRect(), C->BoundsRect()).IsEmpty()) << B->Name() << " " << C->Name();
             }
           }
         EXPECT_EQ(Form3->DfGradient1->Width(), Form3->ClientWidth());  // the title strip spans the window
         Click(HelpWindowAboutButton());
       },
       [&] {
         EXPECT_FALSE(Form3->Visible());
         ASSERT_TRUE(Form2->Visible());
         EXPECT_TRUE(Fits(Form2));
         Click(AboutWindowHelpButton());
       },
       [&] {
         ASSERT_TRUE(Form3->Visible());
         Click(HelpWindowCloseButton());
       },
       [&] {
         EXPECT_FALSE(Form3->Visible());
         Click(AddButton());
       },
       [&] {
         ASSERT_TRUE(Form4->Visible());
         EXPECT_TRUE(Fits(Form4));
         H->KeyStroke(VK_ESCAPE);
       },
       [&] { CloseProgram(); }});
}

}  // namespace
