// Forms on a desktop, as the headless backend records them: which window a
// form's window belongs to, the state it is mapped with at every show, where
// it is placed, which window has the keyboard while a modal run lasts, and
// the keys a window takes when its focused control leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/Edit.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/Forms.h"

namespace {

class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto B = std::make_unique<THeadlessBackend>();
    H = B.get();
    InstallBackend(std::move(B));
    Application->CreateForm(Main);
    Main->SetBorderStyle(bsNone);
    Main->SetBounds(300, 200, 274, 235);
  }
  void TearDown() override {
    Application->DestroyForms();
    InstallBackend(nullptr);
  }
  TForm* NewForm(int Left, int Top, int Width, int Height) {
    auto* F = new TForm(Application);
    F->SetBorderStyle(bsNone);
    F->SetBounds(Left, Top, Width, Height);
    return F;
  }
  // Runs Steps one per idle wait of the event loop (the modal runs' too).
  void OnIdle(std::vector<std::function<void()>> Steps) {
    FSteps = std::move(Steps);
    H->OnIdle = [this] {
      ASSERT_FALSE(FSteps.empty()) << "the program waits for input after its last step";
      auto Step = FSteps.front();
      FSteps.erase(FSteps.begin());
      Step();
    };
  }
  const THeadlessBackend::TWindowState& Native(const TCustomForm* F) { return *H->Window(F->WindowId()); }

  THeadlessBackend* H = nullptr;
  TForm* Main = nullptr;

private:
  std::vector<std::function<void()>> FSteps;
};

TEST_F(DesktopTest, SecondaryWindowsBelongToTheMainOneAndGetTheirWholeStateAtEveryShow) {
  struct Case {
    TFormStyle MainStyle, Style;
    bool Modal;
    bool OnTop;  // the native window is kept on top
  };
  const Case Cases[] = {
      {fsStayOnTop, fsStayOnTop, false, true},  // the about window
      {fsStayOnTop, fsNormal, true, true},      // the add-item window: above its on-top owner
      {fsNormal, fsNormal, false, false},
      {fsNormal, fsStayOnTop, true, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.MainStyle << " " << C.Style << " modal " << C.Modal);
    Main->SetFormStyle(C.MainStyle);
    Main->Show();
    TForm* F = NewForm(10, 20, 100, 50);
    F->SetFormStyle(C.Style);
    for (int Time = 0; Time < 2; ++Time) {
      F->SetBounds(10 + Time, 20, 100, 50);
      if (C.Modal) {
        OnIdle({[&] { F->Close(); }});
        F->ShowModal();
      } else {
        F->Show();
        EXPECT_EQ(H->Focused(), F->WindowId());
        EXPECT_EQ(H->ZOrder().back(), F->WindowId());
        F->Hide();
      }
    }
    const std::vector<TWindowParams>& Shows = Native(F).Shows;
    ASSERT_EQ(Shows.size(), 2u);
    for (std::size_t I = 0; I < Shows.size(); ++I) {
      EXPECT_EQ(Shows[I].Owner, Main->WindowId()) << "show " << I;
      EXPECT_EQ(Shows[I].Flags.Contains(wfStayOnTop), C.OnTop) << "show " << I;
      EXPECT_TRUE(Shows[I].Flags.Contains(wfSkipTaskbar)) << "show " << I;
      EXPECT_EQ(Shows[I].Flags.Contains(wfModal), C.Modal) << "show " << I;
      EXPECT_EQ(Shows[I].Bounds, Bounds(10 + static_cast<int>(I), 20, 100, 50)) << "show " << I;
    }
    EXPECT_EQ(F->FormStyle(), C.Style);
    EXPECT_EQ(F->OwnerForm(), nullptr) << "a hidden form belongs to none";
    // The main window belongs to no other and has the taskbar entry.
    EXPECT_EQ(Native(Main).Shows.back().Owner, 0u);
    EXPECT_FALSE(Native(Main).Shows.back().Flags.Contains(wfSkipTaskbar));
    delete F;
    Main->Hide();
  }
}

TEST_F(DesktopTest, WindowsOpenWhereTheyCanBeSeen) {
  struct Case {
    const char* What;
    TRect WorkArea;  // empty: the whole 1024 x 768 screen
    TPosition Position;
    TRect Start;  // the form's bounds before it is shown
    TRect Expected;
  };
  const Case Cases[] = {
      {"centred on its owner", {}, poOwnerFormCenter, Bounds(0, 0, 100, 40), Bounds(387, 297, 100, 40)},
      {"at its designed place", {}, poDesigned, Bounds(200, 108, 193, 129), Bounds(200, 108, 193, 129)},
      {"below a top panel", Rect(0, 30, 1024, 768), poDesigned, Bounds(200, 10, 193, 129), Bounds(200, 30, 193, 129)},
      {"left of a dock", Rect(0, 0, 960, 748), poDesigned, Bounds(900, 700, 100, 60), Bounds(860, 688, 100, 60)},
      {"left and top edges win", Rect(20, 10, 1024, 768), poDesigned, Bounds(500, 5, 1100, 50),
       Bounds(20, 10, 1100, 50)},
      {"centred on the screen", Rect(0, 0, 1024, 700), poScreenCenter, Bounds(0, 0, 200, 100),
       Bounds(412, 334, 200, 100)},
      {"centred on its owner, pulled inside", Rect(0, 0, 1024, 748), poOwnerFormCenter, Bounds(0, 0, 300, 700),
       Bounds(287, 0, 300, 700)},
  };
  Main->Show();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    H->SetWorkArea(C.WorkArea);
    TForm* F = NewForm(C.Start.Left, C.Start.Top, C.Start.Width(), C.Start.Height());
    F->SetPosition(C.Position);
    F->Show();
    EXPECT_EQ(F->BoundsRect(), C.Expected);
    EXPECT_EQ(Native(F).Shows.back().Bounds, C.Expected);
    delete F;
  }
  // Where a window's show handler puts it, it stays: the program placed it
  // there on purpose.
  H->SetWorkArea({});
  TForm* Placed = NewForm(0, 0, 290, 273);
  Placed->OnShow = TNotifyEvent([&](TObject*) { Placed->SetBounds(900, 600, 290, 273); });
  Placed->Show();
  EXPECT_EQ(Native(Placed).Shows.back().Bounds, Bounds(900, 600, 290, 273));
}

TEST_F(DesktopTest, TheModalWindowKeepsTheKeyboardWhileItsRunLasts) {
  // The desktop raises and focuses a window when it is clicked, or gives it
  // the keyboard on its own; the program hands the keyboard back to the
  // modal window.
  struct Case {
    const char* What;
    bool Click;  // else the desktop focuses the main window
  };
  const Case Cases[] = {{"a click on the main window", true}, {"the main window focused", false}};
  Main->SetFormStyle(fsStayOnTop);
  Main->Show();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TMessageForm* Box = nullptr;
    OnIdle({[&] {
              Box = dynamic_cast<TMessageForm*>(Application->Forms().back());
              ASSERT_NE(Box, nullptr);
              EXPECT_EQ(Box->OwnerForm(), Main);
              EXPECT_EQ(H->Focused(), Box->WindowId());
              H->RaiseWindow(Main->WindowId());
              if (C.Click) {
                H->Click(Main->Left() + 5, Main->Top() + 5);
              } else {
                TBackendEvent Focus;
                Focus.Kind = TBackendEventKind::FocusIn;
                Focus.Window = Main->WindowId();
                H->Post(Focus);
              }
            },
            [&] {
              EXPECT_EQ(H->Focused(), Box->WindowId());
              EXPECT_EQ(H->ZOrder().back(), Box->WindowId());
              H->KeyStroke(VK_RETURN);
            }});
    ShowMessage("A message");
  }
}

TEST_F(DesktopTest, AMessageBoxFromAModalRunBelongsToTheModalWindow) {
  Main->Show();
  TForm* Dialog = NewForm(100, 100, 200, 150);
  OnIdle({[&] { ShowMessage("From the dialog"); },
          [&] {
            auto* Box = dynamic_cast<TMessageForm*>(Application->Forms().back());
            ASSERT_NE(Box, nullptr);
            EXPECT_EQ(Box->OwnerForm(), Dialog);
            EXPECT_EQ(Native(Box).Shows.back().Owner, Dialog->WindowId());
            // Centred on the dialog, not on the main window.
            EXPECT_EQ(Box->Left() + Box->Width() / 2, 100 + 200 / 2);
            H->KeyStroke(VK_ESCAPE);
          },
          [&] { Dialog->Close(); }});
  Dialog->ShowModal();
}

// A form that logs the keys its controls leave alone and takes Enter and
// Escape.
class TDialogForm : public TForm {
public:
  using TForm::TForm;
  std::vector<std::uint16_t> Offered;

protected:
  bool DialogKey(std::uint16_t Key, TShiftState) override {
    Offered.push_back(Key);
    return Key == VK_RETURN || Key == VK_ESCAPE;
  }
};

TEST_F(DesktopTest, KeysTheFocusedControlLeavesGoToTheWindowThenMoveTheFocus) {
  auto* F = new TDialogForm(Application);
  F->SetBounds(100, 100, 200, 100);
  TEdit* Edits[2];
  for (int I = 0; I < 2; ++I) {
    Edits[I] = new TEdit(F);
    Edits[I]->SetBounds(10, 10 + 30 * I, 100, 22);
    Edits[I]->SetParent(F);
  }
  F->Show();
  ASSERT_EQ(F->ActiveControl(), Edits[0]);
  struct Case {
    std::uint16_t Key;
    TShiftState Shift;
    std::vector<std::uint16_t> Offered;  // to the window
    TEdit* Focused;                      // afterwards
  };
  const Case Cases[] = {
      {VK_RETURN, {}, {VK_RETURN}, Edits[0]},
      {VK_ESCAPE, {}, {VK_ESCAPE}, Edits[0]},
      {VK_LEFT, {}, {}, Edits[0]},       // the edit's own key
      {VK_TAB, {}, {VK_TAB}, Edits[1]},  // the window leaves Tab: the focus moves on
      {VK_TAB, {}, {VK_TAB}, Edits[0]},  // and round
      {VK_TAB, {ssShift}, {VK_TAB}, Edits[1]},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Key);
    F->Offered.clear();
    H->SetModifiers(C.Shift);
    H->KeyStroke(C.Key);
    H->SetModifiers({});
    Application->ProcessMessages();
    EXPECT_EQ(F->Offered, C.Offered);
    EXPECT_EQ(F->ActiveControl(), C.Focused);
  }
}

}  // namespace
