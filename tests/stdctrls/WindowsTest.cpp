/*
 * Drives forms, hints, message boxes and a popup menu on a headless backend, where the tests
 * supply the pointer, the keys and the passing of time. Modal calls such as ShowMessage,
 * MessageDlg and Popup return only after they are answered, so a test first queues a step in
 * IdleSteps and then makes the call. While the call waits, the backend's idle handler runs the
 * step, which inspects the open window and answers it. What the step saw is checked after the call
 * returns. Application is shared by the tests, so TearDown removes what they leave in it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "vcl/controls/Label.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/HintWindow.h"
#include "vcl/forms/Menus.h"

namespace {

// A shown form at (100, 100) on the headless screen with one label that
// shows the hint "Choose".
struct WindowsFixture : ::testing::Test {
  // Declared first, so it is destroyed after the other members. TearDown runs before that and
  // still finds the headless backend in place when it destroys the windows.
  TBackendScope Backend;
  TForm* Form = nullptr;
  TLabel* Label = nullptr;
  std::vector<std::function<void()>> IdleSteps;  // run one per idle wait

  void SetUp() override {
    Backend->OnIdle = [this] {
      if (IdleSteps.empty()) return;
      // The step is copied and taken off the queue before it runs. If it leads to another idle
      // wait, that wait gets the next step and not the same one again.
      auto Step = IdleSteps.front();
      IdleSteps.erase(IdleSteps.begin());
      Step();
    };
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 200, 100);
    Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetAutoSize(false);
    // On the screen the label covers (110, 110) to (170, 130). The tests' (120, 115) is therefore
    // over it, and (250, 180) is on the form but beside it.
    Label->SetBounds(10, 10, 60, 20);
    Label->SetHint("Choose|Copies the clip");
    Label->SetShowHint(true);
    Form->Show();
    Application->ProcessMessages();
  }
  // Counting down means that a manager leaving the component list shifts only indexes already
  // visited. Clearing the exception hook keeps one test's reporting out of the next.
  void TearDown() override {
    // The hint manager's window belongs to this test's backend.
    for (int I = Application->ComponentCount(); I-- > 0;)
      if (auto* M = dynamic_cast<THintManager*>(Application->Components(I))) delete M;
    Application->SetExceptionHook(nullptr);
    Application->DestroyForms();
  }
  // The newest form of the application other than the fixture's.
  template <class T>
  T* Newest() {
    // The search runs from the end of the list, and the type alone leaves out the fixture's form.
    // T must therefore be a class derived from TForm, since TForm itself would match that form
    // too.
    for (auto It = Application->Forms().rbegin(); It != Application->Forms().rend(); ++It)
      if (auto* F = dynamic_cast<T*>(*It)) return F;
    return nullptr;
  }
  // Advancing the clock is followed by a round of messages, so that the application acts on what
  // has come due before the test looks.
  void Wait(std::uint64_t Ms) {
    Backend->Advance(Ms);
    Application->ProcessMessages();
  }
};

TEST_F(WindowsFixture, HintAppearsAfterThePauseAndGoes) {
  THintManager* Hints = InstallHints();
  ASSERT_NE(Hints, nullptr);
  Backend->MouseMove(120, 115);
  Application->ProcessMessages();
  // Two waits bracket the pause: nothing may show after 450 ms, and the hint must be there at 500
  // ms.
  Wait(450);
  EXPECT_EQ(Hints->ShownHint(), nullptr);
  Wait(50);
  THintWindow* Hint = Hints->ShownHint();
  ASSERT_NE(Hint, nullptr);
  EXPECT_EQ(Hint->HintText(), "Choose");  // the short hint
  EXPECT_EQ(Hint->Color(), Application->HintColor());
  const auto* Native = Backend->Window(Hint->WindowId());
  ASSERT_NE(Native, nullptr);
  EXPECT_TRUE(Native->Visible);
  EXPECT_TRUE(Native->Params.Flags.Contains(wfTooltip));
  EXPECT_EQ(Hint->Top(), 115 + 20);  // below the pointer
  EXPECT_EQ(Hint->Left(), 120);

  // A press hides it, and it stays away while the pointer stays.
  Backend->Click(120, 115);
  Application->ProcessMessages();
  EXPECT_EQ(Hints->ShownHint(), nullptr);
  Wait(1000);
  EXPECT_EQ(Hints->ShownHint(), nullptr);

  // Leaving and coming back starts again; after a few seconds it goes.
  Backend->MouseMove(250, 180);
  Application->ProcessMessages();
  Backend->MouseMove(121, 116);
  Application->ProcessMessages();
  Wait(500);
  ASSERT_NE(Hints->ShownHint(), nullptr);
  Wait(2500);
  EXPECT_EQ(Hints->ShownHint(), nullptr);
  // One pixel further is still the same label, so this move must not start a new pause.
  Backend->MouseMove(122, 116);  // gone for good while the pointer stays
  Application->ProcessMessages();
  Wait(500);
  EXPECT_EQ(Hints->ShownHint(), nullptr);

  // Leaving the control hides a shown hint at once.
  Backend->MouseMove(250, 180);
  Application->ProcessMessages();
  Backend->MouseMove(122, 116);
  Application->ProcessMessages();
  Wait(500);
  ASSERT_NE(Hints->ShownHint(), nullptr);
  Backend->MouseMove(250, 180);
  Application->ProcessMessages();
  EXPECT_EQ(Hints->ShownHint(), nullptr);

  // Without ShowHint (and a form that shows none) there is no hint.
  Label->SetParentShowHint(true);
  Backend->MouseMove(120, 115);
  Application->ProcessMessages();
  Wait(3000);
  EXPECT_EQ(Hints->ShownHint(), nullptr);
}

TEST_F(WindowsFixture, MessageBoxBreaksLinesAndAnswersOk) {
  Application->SetTitle("Pellox");
  struct Case {
    std::string Message;
    std::vector<std::string> Lines;
    enum { Enter, Escape, Click } Answer;
  };
  // A lone \r, a lone \n and the pair \r\n each break a line once, and two breaks in a row keep
  // the empty line between them.
  const std::vector<Case> Cases = {
      {"No clips to restore.\rBetter luck next time!:)",
       {"No clips to restore.", "Better luck next time!:)"},
       Case::Enter},
      {"a\r\nb\nc", {"a", "b", "c"}, Case::Escape},
      {"one line", {"one line"}, Case::Click},
      {"a\n\nb", {"a", "", "b"}, Case::Enter},
  };
  for (const Case& C : Cases) {
    std::vector<std::string> Seen;
    std::string Title;
    // The step may capture locals by reference because it runs inside the ShowMessage call below,
    // while they still exist. It copies the lines and the title, as the box is gone once that call
    // returns.
    IdleSteps.push_back([&] {
      TMessageForm* Box = Newest<TMessageForm>();
      ASSERT_NE(Box, nullptr);
      Seen = Box->Lines();
      Title = Backend->Window(Box->WindowId())->Params.Title;
      if (C.Answer == Case::Click) {
        const TRect B = Box->ButtonRect();
        const TPoint P = Box->ClientToScreen(Point((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
        Backend->Click(P.X, P.Y);
      } else {
        Backend->KeyStroke(C.Answer == Case::Enter ? VK_RETURN : VK_ESCAPE);
      }
    });
    ShowMessage(C.Message);  // returns once answered
    EXPECT_EQ(Seen, C.Lines) << C.Message;
    EXPECT_EQ(Title, "Pellox");
    EXPECT_EQ(Newest<TMessageForm>(), nullptr);
  }
}

TEST_F(WindowsFixture, QuestionBoxAnswersYesOrNo) {
  Application->SetTitle("Pellox");
  struct Case {
    const char* What;
    std::vector<std::uint16_t> Keys;  // none: a click on No
    TModalResult Result;
  };
  // Yes has the focus at the start, so one VK_RIGHT reaches No and two VK_TAB come back to Yes.
  // The letters answer without a VK_RETURN.
  const std::vector<Case> Cases = {
      {"Enter on the focused Yes", {VK_RETURN}, mrYes},
      {"Space", {VK_SPACE}, mrYes},
      {"the letter of Yes", {'Y'}, mrYes},
      {"the letter of No", {'N'}, mrNo},
      {"Escape", {VK_ESCAPE}, mrNo},
      {"focus moved to No", {VK_RIGHT, VK_RETURN}, mrNo},
      {"focus round to Yes", {VK_TAB, VK_TAB, VK_RETURN}, mrYes},
      {"click on No", {}, mrNo},
  };
  for (const Case& C : Cases) {
    std::vector<std::string> Seen;
    IdleSteps.push_back([&] {
      TMessageForm* Box = Newest<TMessageForm>();
      ASSERT_NE(Box, nullptr);
      Seen = Box->Lines();
      EXPECT_EQ(Box->Focused(), mbYes);
      // Two buttons side by side on one row, inside the box.
      const TRect Yes = Box->ButtonRect(mbYes), No = Box->ButtonRect(mbNo);
      EXPECT_EQ(Yes.Top, No.Top);
      EXPECT_LT(Yes.Right, No.Left);
      EXPECT_LE(No.Right, Box->ClientWidth());
      for (std::uint16_t Key : C.Keys) Backend->KeyStroke(Key);
      if (C.Keys.empty()) {
        // The button's rectangle is in the box's own coordinates and the backend clicks on the
        // screen, so the centre is converted first.
        const TPoint P = Box->ClientToScreen(Point((No.Left + No.Right) / 2, (No.Top + No.Bottom) / 2));
        Backend->Click(P.X, P.Y);
      }
    });
    EXPECT_EQ(MessageDlg("Keep it?", {mbYes, mbNo}), C.Result) << C.What;
    EXPECT_EQ(Seen, std::vector<std::string>{"Keep it?"});
    EXPECT_EQ(Newest<TMessageForm>(), nullptr);
  }
}

TEST_F(WindowsFixture, ExceptionsFromHandlersAreReportedInAMessageBox) {
  InstallExceptionReport();
  std::vector<std::string> Seen;
  IdleSteps.push_back([&] {
    Seen = Newest<TMessageForm>()->Lines();
    Backend->KeyStroke(VK_RETURN);
  });
  // Protect returns false for the exception it caught. The report is modal, so the queued step has
  // filled Seen and closed the box by then.
  EXPECT_FALSE(Application->Protect([] { throw Exception("Unable to insert a line"); }));
  EXPECT_EQ(Seen, (std::vector<std::string>{"Unable to insert a line"}));
}

TEST_F(WindowsFixture, PopupMenuChoosesByPointerAndKeys) {
  TPopupMenu Menu(nullptr);
  std::vector<std::string> Clicked;
  for (const char* Caption : {"One", "-", "Two", "Three"}) {
    TMenuItem* Item = Menu.Add(Caption);
    Item->OnClick = TNotifyEvent([&Clicked, Caption](TObject*) { Clicked.push_back(Caption); });
  }
  // The separator counts as an item, so index 2 is "Two".
  Menu.Items(2)->SetEnabled(false);

  // Items from the top: a 3-pixel frame, One (18 high), the separator (8),
  // Two, Three.
  IdleSteps.push_back([&] { Backend->Click(310, 300 + 3 + 18 + 8 + 18 + 9); });
  // The queued click is at y = 356. "Three" begins at 300 + 3 + 18 + 8 + 18 = 347, so that is 9
  // pixels into its 18.
  Menu.Popup(300, 300);
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Three"}));

  // A click on the disabled item, at y = 338, must leave the menu open, so a second step is needed
  // to close it from outside. Neither click may add to Clicked.
  IdleSteps.push_back([&] { Backend->Click(310, 300 + 3 + 18 + 8 + 9); });  // the disabled item
  IdleSteps.push_back([&] { Backend->Click(50, 50); });                     // outside: closes
  Menu.Popup(300, 300);
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Three"}));

  IdleSteps.push_back([&] {
    Backend->KeyStroke(VK_DOWN);  // One
    Backend->KeyStroke(VK_DOWN);  // past the separator and Two: Three
    Backend->KeyStroke(VK_DOWN);  // round again: One
    Backend->KeyStroke(VK_RETURN);
  });
  Menu.Popup(300, 300);
  // Clicked is not emptied between the popups, so the earlier "Three" is still in front.
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Three", "One"}));
}

}  // namespace
