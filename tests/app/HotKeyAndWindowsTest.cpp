// The hotkey that brings the program up and pastes where the user was, the
// windows' names and places, and a paste of several lines into the add-item
// window.
#include "ProgramFixture.h"

namespace {

using TClips = std::vector<std::string>;

class HotKeyAndWindowsTest : public ProgramTest {
protected:
  void TearDown() override {
    H->ForgetHotKey();
    H->SetMonitors({});
    ProgramTest::TearDown();
  }
  void Press(std::uint16_t Key, TShiftState Modifiers = {}) {
    H->SetModifiers(Modifiers);
    H->KeyStroke(Key);
    H->SetModifiers({});
  }
};

TEST_F(HotKeyAndWindowsTest, TheHotKeyBringsTheListUpAndEnterPastesWhereTheUserWas) {
  WriteFile("Varnoth.Man", "first\r\nsecond\r\n");
  Run({[&] {
         std::string Error;
         ASSERT_TRUE(Backend()->RegisterHotKey("Super+V", Error)) << Error;
         Form1->SetPasteKeys("Shift+Insert");
         Click(RollupButton());
       },
       [&] { Click(MinimizeButton()); },
       [&] {
         ASSERT_TRUE(H->Window(Form1->WindowId())->Minimized);
         H->PressHotKey("terminal");
       },
       [&] {
         // In front, restored, rolled down, the list with the keyboard.
         EXPECT_FALSE(H->Window(Form1->WindowId())->Minimized);
         EXPECT_EQ(Form1->Height(), 235);
         EXPECT_EQ(H->Focused(), Form1->WindowId());
         EXPECT_EQ(Form1->ActiveControl(), Form1->List);
         H->KeyStroke(VK_DOWN);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "second");
         EXPECT_EQ(H->Pastes(), TClips{"terminal Shift+Insert"});
         // Not brought up by the hotkey again: Enter copies only.
         H->RaiseWindow(Form1->WindowId());
         H->KeyStroke(VK_UP);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "first");
         EXPECT_EQ(H->Pastes().size(), 1u);
         CloseProgram();
       }});
}

TEST_F(HotKeyAndWindowsTest, WithoutPasteTheHotKeyOnlyBringsTheListUp) {
  WriteFile("Varnoth.Man", "only\r\n");
  Run({[&] {
         std::string Error;
         ASSERT_TRUE(Backend()->RegisterHotKey("Ctrl+Alt+C", Error));
         // Another program holds this one: the backend says so.
         H->SetHotKeyTaken("Super+F12");
         EXPECT_FALSE(Backend()->RegisterHotKey("Super+F12", Error));
         EXPECT_NE(Error.find("another program"), std::string::npos) << Error;
         H->SetHotKeyTaken("");
         H->PressHotKey();
       },
       [&] { H->KeyStroke(VK_RETURN); },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "only");
         EXPECT_TRUE(H->Pastes().empty());
         CloseProgram();
       }});
}

TEST_F(HotKeyAndWindowsTest, WindowsAreNamedForTaskLists) {
  Run({[&] { Click(HelpAboutButton()); },
       [&] {
         EXPECT_EQ(H->Window(Form1->WindowId())->Params.Title, "Pellox");
         EXPECT_EQ(H->Window(Form2->WindowId())->Params.Title, "Pellox \u2013 About");
         Click(AboutWindowHelpButton());
       },
       [&] {
         EXPECT_EQ(H->Window(Form3->WindowId())->Params.Title, "Pellox \u2013 Help");
         Click(HelpWindowCloseButton());
       },
       [&] { Click(AddButton()); },
       [&] {
         EXPECT_EQ(H->Window(Form4->WindowId())->Params.Title, "Pellox \u2013 Add a clip");
         Click(AddItemWindowCancelButton());
       },
       [&] { CloseProgram(); }});
}

TEST_F(HotKeyAndWindowsTest, WindowsOpenOnTheMainWindowsMonitorInsideItsWorkArea) {
  Run({[&] {
         // Two monitors side by side, the right one with a panel at its top.
         const int N = H->Scale();
         H->SetMonitors({Rect(0, 0, 1024 * N, 768 * N), Rect(1024 * N, 30 * N, 2048 * N, 768 * N)});
         Click(AddButton());
       },
       [&] {
         // Its place from the layout fits the main window's monitor: kept.
         EXPECT_EQ(Form4->Left(), 200);
         EXPECT_EQ(Form4->Top(), 108);
         Click(AddItemWindowCancelButton());
       },
       [&] {
         Form1->SetBounds(1900, 700, Form1->Width(), Form1->Height());
         Click(AddButton());
       },
       [&] {
         EXPECT_GE(Form4->Left(), 1024);
         EXPECT_GE(Form4->Top(), 30);
         EXPECT_LE(Form4->Left() + Form4->Width(), 2048);
         EXPECT_LE(Form4->Top() + Form4->Height(), 768);
         Click(AddItemWindowCancelButton());
       },
       [&] {
         // The about window opens over the main window's corner, inside the
         // work area even where that corner is near its edge.
         Click(HelpAboutButton());
       },
       [&] {
         EXPECT_LE(Form2->Left() + Form2->Width(), 2048);
         EXPECT_LE(Form2->Top() + Form2->Height(), 768);
         EXPECT_GE(Form2->Left(), 1024);
         Click(AboutWindowHelpButton());
       },
       [&] {
         EXPECT_GE(Form3->Left(), 1024);
         EXPECT_LE(Form3->Left() + Form3->Width(), 2048);
         EXPECT_LE(Form3->Top() + Form3->Height(), 768);
         Click(HelpWindowCloseButton());
       },
       [&] { CloseProgram(); }});
}

TEST_F(HotKeyAndWindowsTest, APasteOfSeveralLinesAsksWhetherToAddEachLine) {
  const std::string Question = "The text has 3 lines. Add each line as a clip?";
  const auto PasteLines = [&] {
    return std::vector<TStep>{[&] {
                                H->SetClipboardText("one\ntwo\r\n\r\nthree\n");
                                Click(AddButton());
                              },
                              [&] { Press('V', {ssCtrl}); }};
  };
  // Yes: each line a clip, the window closed.
  WriteFile("Varnoth.Man", "kept\r\n");
  Answers = {VK_RETURN};
  std::vector<TStep> Steps = PasteLines();
  Steps.push_back([&] {
    EXPECT_EQ(Messages, TClips{Question});
    EXPECT_FALSE(Form4->Visible());
    EXPECT_EQ(Clips(), (TClips{"kept", "one", "two", "three"}));
    CloseProgram();
  });
  Run(Steps);
  // No: the first line in the edit, as a paste into one line always gives.
  WriteFile("Varnoth.Man", "kept\r\n");
  Answers = {VK_ESCAPE};
  Steps = PasteLines();
  Steps.push_back([&] {
    EXPECT_EQ(Messages, TClips{Question});
    EXPECT_EQ(AddItemWindowEdit()->Text(), "one");
    Click(AddItemWindowAddButton());
  });
  Steps.push_back([&] {
    EXPECT_EQ(Clips(), (TClips{"kept", "one"}));
    CloseProgram();
  });
  Run(Steps);
}

}  // namespace
