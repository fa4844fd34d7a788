// The main window's commands and the add-item window, as a user gives them.
#include <cstdio>

#include "ProgramFixture.h"

namespace {

using TClips = std::vector<std::string>;

TEST_F(ProgramTest, StartWithoutClipFileAndEndAtOnce) {
  Run({[&] {
    EXPECT_TRUE(Clips().empty());
    EXPECT_EQ(Form1->Width(), 274);
    EXPECT_EQ(Form1->Height(), 235);
    // Centred on the 1024 x 768 screen, frameless and above other windows.
    EXPECT_EQ(Form1->Left(), (1024 - 274) / 2);
    EXPECT_EQ(Form1->Top(), (768 - 235) / 2);
    const auto* Window = H->Window(Form1->WindowId());
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->Visible);
    EXPECT_TRUE(Window->Params.Flags.Contains(wfBorderless));
    EXPECT_TRUE(Window->Params.Flags.Contains(wfStayOnTop));
    EXPECT_EQ(Application->Title(), "Pellox");
    EXPECT_EQ(Application->HintColor(), TColor(0x80FF));
    CloseProgram();
  }});
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(FileNames(), TClips{"Varnoth.Man"});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "");
}

TEST_F(ProgramTest, ChooseCopiesTheFocusedClipThroughTheHiddenMemo) {
  // Before any clip was copied, an empty list copies the memo's own text.
  Run({[&] { Click(ChooseButton()); },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "Edit\r\n1\r\n");
         CloseProgram();
       }});

  WriteFile("Varnoth.Man", "one\r\ntwo\r\nthree\r\n");
  Run({// The first item carries the focus until the user moves it.
       [&] { Click(ChooseButton()); },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "one");
         DoubleClickItem(1);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "two");
         EXPECT_EQ(ClipboardMemo()->Text(), "two");
         EXPECT_FALSE(ClipboardMemo()->Visible());
         // The clip passes through the memo: the clipboard holds the memo's
         // own string, not a copy of it.
         EXPECT_EQ(H->SharedClipboardText(), ClipboardMemo()->SharedText());
         H->SetClipboardText("something else");
         Click(ClearButton());
       },
       [&] {
         EXPECT_TRUE(Clips().empty());
         Click(ChooseButton());
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "two");  // the clip copied last, again
         CloseProgram();
       }});
}

TEST_F(ProgramTest, AddThroughTheModalAddItemWindow) {
  WriteFile("Varnoth.Man", "keep\r\n");
  auto AddTyped = [&](std::function<void()> Edit) {
    return std::vector<TStep>{[&] { Click(AddButton()); },
                              [&, Edit] {
                                Edit();
                                Click(AddItemWindowAddButton());
                              }};
  };
  std::vector<TStep> Steps = {[&] { Click(AddButton()); },
                              [&] {
                                // The add-item window, modal at its stored place with the prompt
                                // selected; the rest of the program takes no input.
                                ASSERT_TRUE(Form4->Visible());
                                EXPECT_TRUE(Form4->Modal());
                                EXPECT_EQ(Form4->Left(), 200);
                                EXPECT_EQ(Form4->Top(), 108);
                                // Not a stay-on-top window of its own: it belongs to the main
                                // window, which is, and is kept above it.
                                EXPECT_EQ(Form4->FormStyle(), fsNormal);
                                EXPECT_EQ(H->Window(Form4->WindowId())->Params.Owner, Form1->WindowId());
                                EXPECT_TRUE(H->Window(Form4->WindowId())->Params.Flags.Contains(wfStayOnTop));
                                EXPECT_EQ(H->ZOrder().back(), Form4->WindowId());
                                EXPECT_FALSE(Form1->WindowEnabled());
                                EXPECT_EQ(AddItemWindowEdit()->Text(), "Enter the text");
                                EXPECT_EQ(AddItemWindowEdit()->SelText(), "Enter the text");
                                Click(ClearButton());  // refused while the window is open
                                Type("hello");         // replaces the selected prompt
                                Click(AddItemWindowAddButton());
                              },
                              [&] {
                                EXPECT_EQ(Clips(), (TClips{"keep", "hello"}));
                                EXPECT_FALSE(Form4->Visible());
                                EXPECT_TRUE(Form1->WindowEnabled());
                                EXPECT_EQ(AddItemWindowEdit()->Text(), "Enter the text");
                                EXPECT_EQ(AddItemWindowEdit()->SelText(), "Enter the text");
                                Click(AddButton());
                              },
                              [&] {
                                Type("dropped");
                                Click(AddItemWindowCancelButton());
                              },
                              [&] {
                                EXPECT_EQ(Clips(), (TClips{"keep", "hello"}));
                                EXPECT_EQ(AddItemWindowEdit()->SelText(), "Enter the text");
                              }};
  // The prompt left as it is, and an emptied edit, are clips too.
  for (const TStep& S : AddTyped([] {})) Steps.push_back(S);
  for (const TStep& S : AddTyped([&] { H->KeyStroke(VK_DELETE); })) Steps.push_back(S);
  Steps.push_back([&] {
    EXPECT_EQ(Clips(), (TClips{"keep", "hello", "Enter the text", ""}));
    CloseProgram();
  });
  Run(Steps);
  EXPECT_EQ(ReadFile("Varnoth.Man"), "keep\r\nhello\r\nEnter the text\r\n\r\n");
}

TEST_F(ProgramTest, RemoveDeletesOnlyTheItemWithTheFocusRectangle) {
  WriteFile("Varnoth.Man", "a\r\nb\r\nc\r\nd\r\ne\r\n");
  Run({[&] {
         ClickItem(0);
         ClickItem(3, TShiftState{ssCtrl});
         ClickItem(1, TShiftState{ssCtrl});
       },
       [&] {
         EXPECT_EQ(Form1->List->SelCount(), 3);
         EXPECT_EQ(Form1->List->ItemIndex(), 1);
         Click(RemoveButton());
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "c", "d", "e"}));
         Click(ClearButton());
       },
       [&] {
         EXPECT_TRUE(Clips().empty());
         Click(RemoveButton());  // nothing to remove: nothing happens
       },
       [&] {
         EXPECT_TRUE(Clips().empty());
         CloseProgram();
       }});
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ReadFile("Varnoth.Man"), "");
}

TEST_F(ProgramTest, SortSwitchesOnAndOff) {
  WriteFile("Varnoth.Man", "b\r\nA\r\nc\r\n");
  Run({[&] { Click(SortButton()); },
       [&] {
         EXPECT_TRUE(Form1->List->Sorted());
         EXPECT_EQ(Clips(), (TClips{"A", "b", "c"}));
         Click(SortButton());
       },
       [&] {
         EXPECT_FALSE(Form1->List->Sorted());
         EXPECT_EQ(Clips(), (TClips{"A", "b", "c"}));
         Click(AddButton());
       },
       [&] {
         Type("a");
         Click(AddItemWindowAddButton());
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"A", "b", "c", "a"}));  // unsorted: at the end
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "A\r\nb\r\nc\r\na\r\n");
}

TEST_F(ProgramTest, RestoreWithoutClipFileShowsTheTwoLineMessage) {
  Run({[&] { Click(RestoreButton()); },
       [&] {
         EXPECT_EQ(Messages, TClips{"No clips to restore.\nBetter luck next time!:)"});
         EXPECT_TRUE(Clips().empty());
         CloseProgram();
       }});
}

TEST_F(ProgramTest, RestoreBringsBackTheListAsTheProgramLastEnded) {
  WriteFile("Varnoth.Man", "x\r\ny\r\n");
  Run({[&] { Click(AddButton()); },
       [&] {
         Type("added since");
         Click(AddItemWindowAddButton());
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"x", "y", "added since"}));
         Click(ClearButton());
       },
       [&] {
         EXPECT_TRUE(Clips().empty());
         Click(RestoreButton());
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"x", "y"}));
         EXPECT_TRUE(Messages.empty());
         CloseProgram();
       }});
}

}  // namespace

// Sort, Clear and Restore may take long at a million clips: each runs inside
// one busy span (the pointer changes only if it is still running after a
// tenth of a second), closed before anything else happens; the start, a
// quick command and a message box run outside any.
TEST_F(ProgramTest, LongCommandsRunInsideABusySpan) {
  WriteFile("Varnoth.Man", "b\r\nA\r\n");
  // The backend is the test program's one: the spans of earlier tests are
  // not this one's.
  const std::size_t Earlier = H->BusySpans().size();
  std::size_t Spans = 0;
  auto Check = [&](const char* What, std::size_t Expected) {
    SCOPED_TRACE(What);
    const std::vector<THeadlessBackend::TBusySpan> Ours(H->BusySpans().begin() + static_cast<std::ptrdiff_t>(Earlier),
                                                        H->BusySpans().end());
    EXPECT_EQ(Ours.size(), Expected);
    EXPECT_EQ(H->BusyDepth(), 0);
    for (const THeadlessBackend::TBusySpan& S : Ours) {
      EXPECT_EQ(S.Depth, 0);
      EXPECT_EQ(S.DelayMs, 100);
    }
    Spans = Ours.size();
  };
  Run({[&] {
         Check("start", 0);
         Click(Form1->HemisphereButton2);
       },
       [&] {
         Check("Sort", Spans + 1);
         Click(Form1->Rest);
       },
       [&] {
         Check("Restore", Spans + 1);
         Click(Form1->HemisphereButton7);
       },
       [&] {
         Check("Clear", Spans + 1);
         Click(Form1->HemisphereButton7);
       },
       [&] {
         Check("Clear of an empty list", Spans);
         std::remove((Dir + "Varnoth.Man").c_str());
         Click(Form1->Rest);
       },
       [&] {
         // The message box came after the span.
         EXPECT_EQ(Messages, TClips{"No clips to restore.\nBetter luck next time!:)"});
         Check("Restore without a clip file", Spans);
         CloseProgram();
       }});
}
