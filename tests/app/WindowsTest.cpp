// The windows themselves: the title buttons, the about and help windows,
// dragging, hints, and the ways the program is ended.
#include <unistd.h>

#include <filesystem>

#include "ProgramFixture.h"
#include "vcl/forms/HintWindow.h"

namespace {

TPoint Position(const TCustomForm* F) { return Point(F->Left(), F->Top()); }

TEST_F(ProgramTest, RollupSwitchesBetweenTheTitleStripAndTheFullHeight) {
  struct Case {
    int From, To;
  };
  const Case Cases[] = {{235, 19}, {19, 235}, {20, 19}, {5, 235}, {300, 19}};
  std::vector<TStep> Steps;
  for (const Case& C : Cases) {
    Steps.push_back([this, C] {
      Form1->SetHeight(C.From);
      ClickAt(RollupButton(), 8, 2);  // within the rows left at any height
    });
    Steps.push_back([C] {
      EXPECT_EQ(Form1->Height(), C.To) << "from " << C.From;
      EXPECT_EQ(Form1->Width(), 274);
    });
  }
  // Rolled up, the title buttons still work and the list is out of reach.
  Steps.push_back([&] {
    Form1->SetHeight(235);
    Click(RollupButton());
  });
  Steps.push_back([&] {
    ASSERT_EQ(Form1->Height(), 19);
    Click(ClearButton());  // below the strip: on nothing
    Click(HelpAboutButton());
  });
  Steps.push_back([&] {
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(H->Window(Form1->WindowId())->Params.Bounds.Height(), 19);
    Click(AboutWindowCloseButton());
  });
  Steps.push_back([&] { CloseProgram(); });
  WriteFile("Varnoth.Man", "kept\r\n");
  Run(Steps);
  EXPECT_EQ(ReadFile("Varnoth.Man"), "kept\r\n");
}

TEST_F(ProgramTest, MinimiseHidesTheWholeProgramUntilRestored) {
  Run({[&] { Click(HelpAboutButton()); },
       [&] { Drag(Form2->DfGradient1, 200, 10, -320, 0); },  // off the main window's buttons
       [&] { Click(MinimizeButton()); },
       [&] {
         EXPECT_TRUE(Application->Minimized());
         EXPECT_TRUE(H->Window(Form1->WindowId())->Minimized);
         EXPECT_TRUE(H->Window(Form2->WindowId())->Minimized);
         TBackendEvent Restore;
         Restore.Kind = TBackendEventKind::Restored;
         Restore.Window = Form1->WindowId();
         H->Post(Restore);
       },
       [&] {
         EXPECT_FALSE(Application->Minimized());
         EXPECT_FALSE(H->Window(Form1->WindowId())->Minimized);
         EXPECT_FALSE(H->Window(Form2->WindowId())->Minimized);
         Click(AboutWindowCloseButton());
       },
       [&] { CloseProgram(); }});
}

TEST_F(ProgramTest, AboutAndHelpWindowsOpenAndCloseEachOther) {
  Run({[&] {
         EXPECT_FALSE(Form2->Visible());
         EXPECT_FALSE(Form3->Visible());
         // Out of the help window's way, so that both can be reached, with
         // room for the about window at its corner.
         Drag(Form1->DfGradient1, 150, 10, 300, 229);
       },
       [&] { Click(HelpAboutButton()); },
       [&] {
         ASSERT_TRUE(Form2->Visible());
         EXPECT_EQ(Position(Form2), Position(Form1));
         EXPECT_TRUE(H->Window(Form2->WindowId())->Params.Flags.Contains(wfStayOnTop));
         Click(AboutWindowHelpButton());
       },
       [&] {
         EXPECT_FALSE(Form2->Visible());
         ASSERT_TRUE(Form3->Visible());
         EXPECT_EQ(Position(Form3), Point(200, 108));
         EXPECT_TRUE(H->Window(Form3->WindowId())->Params.Flags.Contains(wfStayOnTop));
         Click(HelpAboutButton());  // the help window stays
       },
       [&] {
         EXPECT_TRUE(Form2->Visible());
         EXPECT_TRUE(Form3->Visible());
         Click(AboutWindowCloseButton());
       },
       [&] {
         EXPECT_FALSE(Form2->Visible());
         Click(HelpWindowAboutButton());
       },
       [&] {
         EXPECT_FALSE(Form3->Visible());
         EXPECT_TRUE(Form2->Visible());
         Click(AboutWindowHelpButton());
       },
       [&] { Click(HelpWindowCloseButton()); },
       [&] {
         EXPECT_FALSE(Form2->Visible());
         EXPECT_FALSE(Form3->Visible());
         CloseProgram();
       }});
}

TEST_F(ProgramTest, AboutWindowOpensAtTheMainWindowsCornerWhereverItWasDragged) {
  Run({[&] { Drag(Form1->DfGradient1, 150, 10, -120, 60); },
       [&] {
         EXPECT_EQ(Position(Form1), Point((1024 - 274) / 2 - 120, (768 - 235) / 2 + 60));
         Click(HelpAboutButton());
       },
       [&] {
         EXPECT_EQ(Position(Form2), Position(Form1));
         Click(AboutWindowCloseButton());
       },
       [&] { Drag(Form1->Label2, 5, 5, 200, -100); }, [&] { Click(HelpAboutButton()); },
       [&] {
         EXPECT_EQ(Position(Form1), Point((1024 - 274) / 2 + 80, (768 - 235) / 2 - 40));
         EXPECT_EQ(Position(Form2), Position(Form1));
         Click(AboutWindowCloseButton());  // it covers the main window's close button
       },
       [&] { CloseProgram(); }});
}

TEST_F(ProgramTest, WindowsAreDraggedFromTheirTitlesOnly) {
  struct Case {
    const char* Name;
    std::function<TCustomForm*()> Window;
    std::function<TComponent*()> Control;
    TPoint At;  // where the drag starts on the control
    TMouseButton Button;
    bool Moves;
  };
  const Case Cases[] = {
      {"main title strip", [] { return Form1; }, [] { return Form1->DfGradient1; }, {150, 10}, mbLeft, true},
      {"main title text", [] { return Form1; }, [] { return Form1->Label1; }, {5, 5}, mbLeft, true},
      {"main list caption", [] { return Form1; }, [] { return Form1->Label2; }, {5, 5}, mbLeft, true},
      {"main title, right button", [] { return Form1; }, [] { return Form1->DfGradient1; }, {150, 10}, mbRight, false},
      {"main background", [] { return Form1; }, [] { return Form1->Background1; }, {25, 5}, mbLeft, false},
      {"about title strip", [] { return Form2; }, [] { return Form2->DfGradient1; }, {200, 10}, mbLeft, true},
      {"about title text", [] { return Form2; }, [] { return Form2->Label1; }, {5, 5}, mbLeft, true},
      {"about heading", [] { return Form2; }, [] { return Form2->Label2; }, {5, 5}, mbLeft, true},
      {"about name", [] { return Form2; }, [] { return Form2->Label3; }, {5, 5}, mbLeft, true},
      {"about maker", [] { return Form2; }, [] { return Form2->Label4; }, {5, 5}, mbLeft, true},
      {"about year", [] { return Form2; }, [] { return Form2->Label5; }, {5, 5}, mbLeft, true},
      {"about contact", [] { return Form2; }, [] { return Form2->Label6; }, {5, 5}, mbLeft, true},
      {"about text", [] { return Form2; }, [] { return Form2->Memo1; }, {5, 5}, mbLeft, false},
      {"help title strip", [] { return Form3; }, [] { return Form3->DfGradient1; }, {300, 10}, mbLeft, true},
      {"help title text", [] { return Form3; }, [] { return Form3->Label1; }, {5, 5}, mbLeft, true},
      {"help other label", [] { return Form3; }, [] { return Form3->FindComponent("Label2"); }, {5, 5}, mbLeft, false},
      {"help title, right button", [] { return Form3; }, [] { return Form3->DfGradient1; }, {300, 10}, mbRight, false},
  };
  std::vector<TStep> Steps;
  for (const Case& C : Cases) {
    auto Before = std::make_shared<TPoint>();
    Steps.push_back([this, &C, Before] {
      SCOPED_TRACE(C.Name);
      for (TCustomForm* F : {static_cast<TCustomForm*>(Form2), static_cast<TCustomForm*>(Form3)})
        if (F != C.Window()) F->Hide();
      C.Window()->Show();
      *Before = Position(C.Window());
      auto* Control = dynamic_cast<TControl*>(C.Control());
      ASSERT_NE(Control, nullptr);
      Drag(Control, C.At.X, C.At.Y, 40, 30, C.Button);
    });
    Steps.push_back([&C, Before] {
      const TPoint After = Position(C.Window());
      EXPECT_EQ(After, C.Moves ? Point(Before->X + 40, Before->Y + 30) : *Before) << C.Name;
    });
  }
  // The add-item window, while it runs modally, by its title bar.
  auto Before = std::make_shared<TPoint>();
  Steps.push_back([&] {
    Form2->Hide();
    Form3->Hide();
    Click(AddButton());
  });
  Steps.push_back([&, Before] {
    *Before = Position(Form4);
    Drag(AddItemWindowTitleBar(), 100, 8, -50, 20);
  });
  Steps.push_back([&, Before] {
    EXPECT_EQ(Position(Form4), Point(Before->X - 50, Before->Y + 20));
    Drag(AddItemWindowEdit(), 5, 5, 50, 20);
  });
  Steps.push_back([&, Before] {
    EXPECT_EQ(Position(Form4), Point(Before->X - 50, Before->Y + 20));
    Click(AddItemWindowCancelButton());
  });
  Steps.push_back([&] { CloseProgram(); });
  Run(Steps);
}

TEST_F(ProgramTest, BevelButtonsShowPlainFacesOnLowColourDisplaysOnly) {
  // Every bevel button of every window asks the one backend, so all of them
  // agree, in every run (the windows made now that are made when first
  // shown).
  for (const int Bits : {8, 32, 8, 32}) {
    H->SetScreenBitsPerPixel(Bits);
    const bool Low = Bits < 16;
    Run({[&] {
           int Seen = 0;
           for (TCustomForm* F : std::initializer_list<TCustomForm*>{Form1, Form2, Form3, Form4}) {
             F->CreationNeeded();
             for (int I = 0; I < F->ComponentCount(); ++I)
               if (auto* B = dynamic_cast<TBI_basebutton*>(F->Components(I))) {
                 ++Seen;
                 EXPECT_EQ(B->LowColor(), Low) << B->Name() << " at " << Bits << " bits";
                 TBitmap Face;
                 B->ComposeFace(&Face);
                 EXPECT_EQ(Face.GetPixel(3, 3) == ColorToRGB(clBtnFace), Low) << B->Name() << " at " << Bits << " bits";
               }
           }
           EXPECT_GT(Seen, 0);
         },
         [&] { CloseProgram(); }});
  }
}

TEST_F(ProgramTest, OrangeHintsOnTheButtonsThatShowThem) {
  struct Case {
    std::function<TControl*()> Control;
    std::string Hint;  // empty: none shown
  };
  const Case Cases[] = {
      {[] { return ChooseButton(); }, "Choose"},   {[] { return AddButton(); }, "Add"},
      {[] { return RestoreButton(); }, "Restore"}, {[] { return HelpAboutButton(); }, "Help/About"},
      {[] { return CloseButton(); }, ""},          {[] { return MinimizeButton(); }, ""},
      {[] { return RollupButton(); }, ""},
  };
  std::vector<TStep> Steps;
  for (const Case& C : Cases) {
    Steps.push_back([&] {
      // Away from every button first, then resting on this one.
      const TPoint Away = Form1->List->ClientToScreen(Point(100, 100));
      H->MouseMove(Away.X, Away.Y);
      const TPoint P = C.Control()->ClientToScreen(Point(8, 8));
      H->MouseMove(P.X, P.Y);
    });
    Steps.push_back([&] { H->Advance(600); });
    Steps.push_back([&] {
      THintWindow* Hint = InstallHints()->ShownHint();
      if (C.Hint.empty()) {
        EXPECT_EQ(Hint, nullptr) << C.Control()->Name();
        return;
      }
      ASSERT_NE(Hint, nullptr) << C.Hint;
      EXPECT_EQ(Hint->HintText(), C.Hint);
      const auto* Window = H->Window(Hint->WindowId());
      ASSERT_NE(Window, nullptr);
      EXPECT_EQ(Window->Frame.GetPixel(1, 1), TColor(0x80FF)) << C.Hint;
    });
  }
  Steps.push_back([&] { CloseProgram(); });
  Run(Steps);
}

TEST_F(ProgramTest, EveryWayOfEndingWritesTheClips) {
  struct Case {
    const char* Name;
    std::vector<TStep> End;
  };
  const Case Cases[] = {
      {"close button", {[&] { CloseProgram(); }}},
      {"the desktop closes the window", {[&] { H->CloseWindow(Form1->WindowId()); }}},
      {"termination request", {[&] { H->PostQuit(); }}},
      {"termination request while adding",
       {[&] { Click(AddButton()); },
        [&] {
          ASSERT_TRUE(Form4->Modal());
          H->PostQuit();
        }}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    WriteFile("Varnoth.Man", "one\r\n");
    std::vector<TStep> Steps = {[&] { Click(AddButton()); },
                                [&] {
                                  Type("two");
                                  Click(AddItemWindowAddButton());
                                }};
    Steps.insert(Steps.end(), C.End.begin(), C.End.end());
    Run(Steps);
    EXPECT_EQ(ReadFile("Varnoth.Man"), "one\r\ntwo\r\n");
  }
}

// A termination request (a signal, a desktop logout) ends the program
// whenever it comes, also while the program is not in its main loop yet.
TEST_F(ProgramTest, TerminationRequestIsNeverLost) {
  enum TClipFile { Readable, Unreadable, Unwritable };
  struct Case {
    const char* Name;
    TClipFile File;
    bool QuitBeforeStart;   // posted before the program starts
    bool QuitWhileMessage;  // posted while the first message box is shown
    std::vector<TStep> Steps;
    std::size_t MessageCount;
  };
  const Case Cases[] = {
      {"before the program waits for input", Readable, true, false, {}, 0},
      // A link that leads to itself cannot be opened, even by root.
      {"while the start-up message box is shown", Unreadable, false, true, {}, 1},
      // A directory in the clip file's place takes no file (and is said
      // at start first).
      {"while the failed save is reported",
       Unwritable,
       false,
       false,
       {[&] {
         WhileMessageShown([&] { H->PostQuit(); });
         CloseProgram();
       }},
       2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Dir + "Varnoth.Man");
    if (C.File == Readable) WriteFile("Varnoth.Man", "one\r\n");
    if (C.File == Unreadable) {
      ASSERT_EQ(symlink("Varnoth.Man", (Dir + "Varnoth.Man").c_str()), 0);
    }
    if (C.File == Unwritable) std::filesystem::create_directory(Dir + "Varnoth.Man");
    if (C.QuitBeforeStart) H->PostQuit();
    if (C.QuitWhileMessage) WhileMessageShown([&] { H->PostQuit(); });
    Run(C.Steps);
    EXPECT_EQ(Messages.size(), C.MessageCount);
    if (C.File == Readable) {
      EXPECT_EQ(ReadFile("Varnoth.Man"), "one\r\n");
    }
  }
}

// When the display goes away, the program saves what it has and ends at
// once with status 1, writing every report to the terminal: no window can
// show it, and nothing may wait for input any more.
TEST_F(ProgramTest, LosingTheDisplaySavesAndEnds) {
  // The program ends in a child process of the test, which shares the clip
  // directory with it.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* Name;
    bool Writable;
    const char* Stderr;
  };
  const Case Cases[] = {
      {"clip file written", true, "lost the display"},
      // A directory in the clip file's place takes no file.
      {"clip file not writable", false, "lost the display\n(.|\n)*Cannot create file"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Dir + "Varnoth.Man");
    if (C.Writable)
      WriteFile("Varnoth.Man", "one\r\n");
    else
      std::filesystem::create_directory(Dir + "Varnoth.Man");
    EXPECT_EXIT(Run({[&] { Click(Form1->HemisphereButton6); },
                     [&] {
                       Type("two");
                       Click(Form4->BI_PlasmaButton1);
                     },
                     [&] { Click(Form1->HemisphereButton6); },
                     [&] {
                       ASSERT_TRUE(Form4->Modal());
                       H->LoseDisplay();
                     }}),
                ::testing::ExitedWithCode(1), C.Stderr);
    if (C.Writable) {
      EXPECT_EQ(ReadFile("Varnoth.Man"), "one\r\ntwo\r\n");
    }
  }
}

}  // namespace
