// The program on a desktop: its windows in front of the main window at every
// show, and the keyboard in each window.
#include "ProgramFixture.h"

namespace {

using TClips = std::vector<std::string>;

// The about window is opened, closed with its button, and opened again after the main window was
// dragged. The parameters of each show are kept, so both can be compared; the second must use the
// main window's new place.
TEST_F(ProgramTest, SecondaryWindowsAreInFrontOfTheMainWindowAtEveryShow) {
  Run({[&] { Click(Form1->Hmm); }, [&] { Click(Form2->Color95Button2); },
       [&] { Drag(Form1->DfGradient1, 150, 10, -100, 40); }, [&] { Click(Form1->Hmm); },
       [&] {
         const std::vector<TWindowParams>& Shows = H->Window(Form2->WindowId())->Shows;
         ASSERT_EQ(Shows.size(), 2u);
         for (const TWindowParams& Show : Shows) {
           EXPECT_EQ(Show.Owner, Form1->WindowId());
           EXPECT_TRUE(Show.Flags.Contains(wfStayOnTop));
           EXPECT_TRUE(Show.Flags.Contains(wfSkipTaskbar));
         }
         // At the main window's corner, where it was each time.
         EXPECT_EQ(Shows[1].Bounds, Bounds(Form1->Left(), Form1->Top(), 290, 273));
         EXPECT_EQ(H->ZOrder().back(), Form2->WindowId());
         EXPECT_EQ(H->Focused(), Form2->WindowId());
         Click(Form2->Color95Button1);  // Help
       },
       [&] {
         // Help was opened from the about window, yet its owner is the main window.
         EXPECT_EQ(H->Window(Form3->WindowId())->Shows.back().Owner, Form1->WindowId());
         EXPECT_EQ(H->ZOrder().back(), Form3->WindowId());
         Click(Form3->Color95Button1);
       },
       [&] { CloseProgram(); }});
}

TEST_F(ProgramTest, EnterAndEscapeInTheSecondaryWindows) {
  struct Case {
    const char* What;
    std::vector<TStep> Open;
    // A function, not a pointer: the forms may not exist yet when the table is built, so the
    // global is read only when a step runs.
    std::function<TCustomForm*()> Window;
    std::string Typed;
    std::uint16_t Key;
    TClips Clips;  // afterwards
  };
  const Case Cases[] = {
      {"Enter adds",
       {[&] { Click(Form1->HemisphereButton6); }},
       [] { return Form4; },
       "kiwi",
       VK_RETURN,
       {"keep", "kiwi"}},
      {"Escape cancels",
       {[&] { Click(Form1->HemisphereButton6); }},
       [] { return Form4; },
       "dropped",
       VK_ESCAPE,
       {"keep"}},
      {"Escape closes About", {[&] { Click(Form1->Hmm); }}, [] { return Form2; }, "", VK_ESCAPE, {"keep"}},
      {"Escape closes Help",
       {[&] { Click(Form1->Hmm); }, [&] { Click(Form2->Color95Button1); }},
       [] { return Form3; },
       "",
       VK_ESCAPE,
       {"keep"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Each case starts from one clip again; without this the "kiwi" added by the first would show
    // up in the later ones.
    WriteFile("Varnoth.Man", "keep\r\n");
    std::vector<TStep> Steps = C.Open;
    // The steps capture C and the test's locals by reference, which holds because Run is called
    // within the same iteration.
    Steps.push_back([&] {
      ASSERT_TRUE(C.Window()->Visible());
      EXPECT_EQ(H->Focused(), C.Window()->WindowId());
      if (!C.Typed.empty()) Type(C.Typed);
      H->KeyStroke(C.Key);
    });
    // A step of its own, so the program can handle the key and close the window before the checks.
    Steps.push_back([&] {
      EXPECT_FALSE(C.Window()->Visible());
      EXPECT_EQ(Clips(), C.Clips);
      // The add-item window, once made, waits with its prompt selected.
      if (C.Window() == Form4) {
        // The typed text is gone after Enter and after Escape alike: the edit is back at its
        // prompt, and as that is selected, the next typing replaces it.
        EXPECT_EQ(Form4->Edit1->SelText(), "Enter the text");
      }
      CloseProgram();
    });
    Run(Steps);
  }
}

TEST_F(ProgramTest, EnterCopiesTheFocusedClipAsChooseDoes) {
  WriteFile("Varnoth.Man", "one\r\ntwo\r\nthree\r\n");
  Run({[&] {
         EXPECT_EQ(Form1->ActiveControl(), Form1->List);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "one");  // the first item, focused from the start
         H->KeyStroke(VK_DOWN);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "two");
         EXPECT_EQ(Form1->Edit1->Text(), "two");  // through the hidden memo, as Choose
         H->KeyStroke(VK_END);
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "three");
         CloseProgram();
       }});
}

// The search starts after the focused clip, ignores case and wraps round. From apple, b finds
// Banana at 1; b again passes cherry and finds blueberry at 3; c then runs past the end and comes
// back to cherry at 2.
TEST_F(ProgramTest, ALetterAndEnterCopyTheClipThatStartsWithIt) {
  WriteFile("Varnoth.Man", "apple\r\nBanana\r\ncherry\r\nblueberry\r\n");
  Run({[&] {
         Type("b");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "Banana");
         Type("b");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "blueberry");  // the next one after a pause too
         Type("c");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "cherry");
         CloseProgram();
       }});
}

TEST_F(ProgramTest, TabFollowsTheLayoutsTabOrder) {
  // Each window has one control that takes the focus, first in its tab
  // order: Tab and Shift+Tab keep the focus there.
  auto Check = [&](TCustomForm* F, std::vector<std::string> TabList, const std::string& Focused) {
    SCOPED_TRACE(F->Name());
    std::vector<std::string> Names;
    // The whole list is compared, order included. Form1 lists Edit1 too, though List is the one
    // control there that takes the focus.
    for (TWinControl* W : F->TabList()) Names.push_back(W->Name());
    EXPECT_EQ(Names, TabList);
    ASSERT_NE(F->ActiveControl(), nullptr);
    EXPECT_EQ(F->ActiveControl()->Name(), Focused);
    // Check only presses the keys; the step after it tests with Focused where the focus ended up.
    H->KeyStroke(VK_TAB);
    H->SetModifiers({ssShift});
    H->KeyStroke(VK_TAB);
    // Modifiers stay set until changed, so Shift is cleared here or the later Escape would arrive
    // as Shift+Escape.
    H->SetModifiers({});
  };
  auto Focused = [](TCustomForm* F, const std::string& Name) {
    ASSERT_NE(F->ActiveControl(), nullptr);
    EXPECT_EQ(F->ActiveControl()->Name(), Name) << F->Name();
  };
  Run({[&] {
         Check(Form1, {"List", "Edit1"}, "List");
       },
       [&] {
         Focused(Form1, "List");
         Click(Form1->Hmm);
       },
       [&] { Check(Form2, {"Memo1"}, "Memo1"); },
       [&] {
         Focused(Form2, "Memo1");
         Click(Form2->Color95Button1);
       },
       [&] { Check(Form3, {"Memo1"}, "Memo1"); },
       [&] {
         Focused(Form3, "Memo1");
         Click(Form3->Color95Button1);
       },
       [&] { Click(Form1->HemisphereButton6); }, [&] { Check(Form4, {"Edit1"}, "Edit1"); },
       [&] {
         Focused(Form4, "Edit1");
         H->KeyStroke(VK_ESCAPE);
       },
       [&] { CloseProgram(); }});
}

}  // namespace
