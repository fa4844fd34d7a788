// Forms, controls and the application driven through the headless backend:
// every test queues input as a user would give it and reads the outcome.
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/Timer.h"
#include "vcl/forms/Forms.h"

namespace {

using TLog = std::vector<std::string>;

// The letters come in a fixed order, so a double press with the left button reads "LD". No state
// at all gives an empty text, which leaves two spaces in entries such as "B move  5,5".
std::string ShiftText(TShiftState S) {
  std::string R;
  if (S.Contains(ssLeft)) R += "L";
  if (S.Contains(ssDouble)) R += "D";
  if (S.Contains(ssAlt)) R += "A";
  return R;
}

// A windowless control that logs what reaches it and paints itself in one colour.
class TProbe : public TGraphicControl {
public:
  // The log is held by reference, so probes given the same one write a single sequence and the
  // order between controls can be checked.
  TProbe(TComponent* AOwner, TLog& Log, TColor Fill) : TGraphicControl(AOwner), FLog(Log), FFill(Fill) {}
  // Logged before the base class runs, so this entry comes ahead of anything the base or the event
  // handler causes. X and Y count from the control's own corner: 15,15 on the form is 5,5 in a
  // probe placed at 10,10.
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    FLog.push_back(Name() + " down " + std::to_string(B) + " " + ShiftText(S) + " " + Pos(X, Y));
    TGraphicControl::MouseDown(B, S, X, Y);
  }
  void MouseMove(TShiftState S, int X, int Y) override {
    FLog.push_back(Name() + " move " + ShiftText(S) + " " + Pos(X, Y));
    TGraphicControl::MouseMove(S, X, Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
    FLog.push_back(Name() + " up " + std::to_string(B) + " " + Pos(X, Y));
    TGraphicControl::MouseUp(B, S, X, Y);
  }
  // Called before MouseUp for the same release, which is why the expected logs have "click" ahead
  // of "up".
  void Click() override {
    FLog.push_back(Name() + " click");
    TGraphicControl::Click();
  }
  void DblClick() override {
    FLog.push_back(Name() + " dblclick");
    TGraphicControl::DblClick();
  }
  // Enter and leave are only noted and go on to the base class. A matching accelerator is answered
  // here: the result of 1 marks the character as used, and the base class does not see it. A
  // character that does not match goes on as usual.
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) FLog.push_back(Name() + " enter");
    if (M.Msg == CM_MOUSELEAVE) FLog.push_back(Name() + " leave");
    if (M.Msg == CM_DIALOGCHAR && IsAccel(static_cast<std::uint16_t>(M.WParam), Caption())) {
      FLog.push_back(Name() + " accel");
      M.Result = 1;
      return;
    }
    TGraphicControl::WndProc(M);
  }
  // Fills the whole client area, so that the colour of one pixel tells which control lies on top
  // there.
  void Paint() override {
    Canvas()->Brush()->SetColor(FFill);
    Canvas()->FillRect(ClientRect());
  }

private:
  static std::string Pos(int X, int Y) { return std::to_string(X) + "," + std::to_string(Y); }
  TLog& FLog;
  TColor FFill;
};

// A windowed control painting itself in one colour.
class TWinProbe : public TCustomControl {
public:
  TWinProbe(TComponent* AOwner, TColor Fill) : TCustomControl(AOwner), FFill(Fill) {}
  void Paint() override {
    Canvas()->Brush()->SetColor(FFill);
    Canvas()->FillRect(ClientRect());
  }

private:
  TColor FFill;
};

class FormsTest : public ::testing::Test {
protected:
  // The hook gathers the text of reported exceptions for the tests to compare. The form has no
  // border, so its client area starts at the window's corner, 100,50, and its black shows wherever
  // no control paints.
  void SetUp() override {
    auto B = std::make_unique<THeadlessBackend>();
    H = B.get();
    InstallBackend(std::move(B));
    Application->SetExceptionHook([this](const std::string& M) { Reports.push_back(M); });
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 50, 200, 100);
    Form->SetColor(clBlack);
  }
  // The forms go while the hook is still set, since an OnDestroy handler may throw. The hook
  // captures this fixture, so it has to be removed before the fixture ends.
  void TearDown() override {
    Application->DestroyForms();
    Application->SetExceptionHook(nullptr);
    InstallBackend(nullptr);
  }
  // The form owns the probe. A probe added later lies above the earlier ones where they overlap.
  TProbe* AddProbe(const std::string& Name, int L, int T, int W, int Ht, TColor Fill = clRed) {
    auto* P = new TProbe(Form, Log, Fill);
    P->SetName(Name);
    P->SetBounds(L, T, W, Ht);
    P->SetParent(Form);
    return P;
  }
  // Screen coordinates of a point of the form's client area.
  int SX(int X) const { return Form->Left() + X; }
  // Adding the form's position is enough only because the form has no border: with Top at 50,
  // SY(15) is 65.
  int SY(int Y) const { return Form->Top() + Y; }

  THeadlessBackend* H = nullptr;
  TForm* Form = nullptr;
  TLog Log;
  std::vector<std::string> Reports;
};

// The positions in the log stay relative to A even far away from it: 55,12 on the form is 45,2 for
// A at 10,10, and -20,-5 becomes -30,-15.
TEST_F(FormsTest, CaptureKeepsThePressOnItsControl) {
  AddProbe("A", 10, 10, 20, 20);
  AddProbe("B", 50, 10, 20, 20);
  Form->Show();
  H->MouseDown(mbLeft, SX(15), SY(15));
  H->MouseMove(SX(55), SY(12));   // over B, but A holds the pointer
  H->MouseMove(SX(-20), SY(-5));  // outside the window
  // Released outside A, so A gets its "up" but no "click".
  H->MouseUp(mbLeft, SX(-20), SY(-5));
  H->Click(SX(60), SY(20));
  Application->ProcessMessages();
  // While A holds the capture only A hears the pointer come and go.
  const TLog Expected = {"A enter",        "A down 0 L 5,5", "A leave",          "A move L 45,2", "A move L -30,-15",
                         "A up 0 -30,-15", "B enter",        "B down 0 L 10,10", "B click",       "B up 0 10,10"};
  // B hears nothing while the pointer passes over it during the capture; its "enter" comes only
  // with the click after the release.
  EXPECT_EQ(Log, Expected);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(FormsTest, EnterAndLeaveFollowThePointer) {
  TProbe* A = AddProbe("A", 10, 10, 20, 20);
  AddProbe("B", 20, 20, 20, 20);  // later, so above A where they overlap
  A->SetEnabled(false);           // disabled controls still hear the pointer come and go
  Form->Show();
  // The first two points are in A alone, the third is in the overlap and so belongs to B, and the
  // last is on the bare form. A is disabled and gets no moves, so the step from 12,12 to 14,14
  // leaves no entry.
  for (TPoint P : {Point(12, 12), Point(14, 14), Point(25, 25), Point(150, 80)}) H->MouseMove(SX(P.X), SY(P.Y));
  Application->ProcessMessages();
  const TLog Expected = {"A enter", "A leave", "B enter", "B move  5,5", "B leave"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(FormsTest, DoubleClickArrivesAsDblClkWithDoubleShift) {
  TProbe* A = AddProbe("A", 10, 10, 20, 20);
  TProbe* B = AddProbe("B", 50, 10, 20, 20);
  // Without this style the second press on B is an ordinary one, with a click of its own and no
  // "D" in its shift state.
  B->SetControlStyle(B->ControlStyle() - csDoubleClicks);
  Form->Show();
  H->Click(SX(15), SY(15));
  // One pixel beside the first click still counts as a double click. DblClick comes before its
  // MouseDown, and the second release gives no further click.
  H->Click(SX(16), SY(15));
  // Lets the double-click time run out, so that the first press on B cannot pair with the last one
  // on A.
  H->Advance(1000);
  H->Click(SX(55), SY(15));
  H->Click(SX(55), SY(15));
  Application->ProcessMessages();
  (void)A;
  const TLog Expected = {"A enter",         "A down 0 L 5,5", "A click",        "A up 0 5,5", "A dblclick",
                         "A down 0 LD 6,5", "A up 0 6,5",     "A leave",        "B enter",    "B down 0 L 5,5",
                         "B click",         "B up 0 5,5",     "B down 0 L 5,5", "B click",    "B up 0 5,5"};
  EXPECT_EQ(Log, Expected);
}

// Both ways to an accelerator are covered: a plain character while no control wants it, and a key
// pressed with Alt.
TEST_F(FormsTest, AcceleratorsReachControlsThroughDialogChar) {
  TProbe* A = AddProbe("A", 10, 10, 20, 20);
  A->SetCaption("&Help");
  AddProbe("B", 50, 10, 20, 20)->SetCaption("&Close");
  Form->Show();
  H->TypeText("h");  // plain key: nobody focused wants characters
  H->SetModifiers(TShiftState{ssAlt});
  H->KeyStroke('C');  // Alt+C
  // The modifiers last until they are changed, so Alt is let go before the next text is typed.
  H->SetModifiers({});
  H->TypeText("x");  // no control answers
  Application->ProcessMessages();
  const TLog Expected = {"A accel", "B accel"};
  EXPECT_EQ(Log, Expected);
  EXPECT_TRUE(IsAccel('h', "&Help"));
  EXPECT_TRUE(IsAccel('H', "&help"));
  // A doubled ampersand stands for the character itself and marks no accelerator. Only the marked
  // letter counts, in either case, so 'e' does not match "&Help".
  EXPECT_FALSE(IsAccel('H', "&&Help"));
  EXPECT_FALSE(IsAccel('e', "&Help"));
}

// The first click hits the probe, whose handler throws. The second falls on the bare form and must
// still be delivered, which shows that the loop outlived the exception.
TEST_F(FormsTest, ExceptionFromAHandlerIsReportedAndTheProgramCarriesOn) {
  TProbe* A = AddProbe("A", 10, 10, 20, 20);
  int Clicks = 0;
  A->OnMouseDown =
      TMouseEvent([](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("Cannot open file /tmp/x"); });
  Form->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Form->Show();
  H->Click(SX(15), SY(15));
  H->Click(SX(150), SY(80));
  Application->ProcessMessages();
  EXPECT_EQ(Reports, std::vector<std::string>{"Cannot open file /tmp/x"});
  EXPECT_EQ(Clicks, 1);
  // The press that threw must not leave the probe holding the pointer, or later input would go to
  // it.
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(FormsTest, TimerFiresFromTheVirtualClock) {
  TTimer Timer(nullptr);
  std::vector<std::uint64_t> Ticks;
  // The handler shortens its own interval, and the new one counts from this tick: the first tick
  // comes at 500, then one every 100 up to 800.
  Timer.OnTimer = TNotifyEvent([&](TObject*) {
    Ticks.push_back(H->Now());
    Timer.SetInterval(100);
  });
  Timer.SetInterval(500);
  // The clock moves only through Advance, and messages are processed after each step, so each tick
  // is noted at the time it fell due.
  for (int Step = 0; Step < 8; ++Step) {
    H->Advance(100);
    Application->ProcessMessages();
  }
  // Once the timer is disabled, even a whole second brings no further tick.
  Timer.SetEnabled(false);
  H->Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{500, 600, 700, 800}));
}

// A descriptor the application watches is served on its thread when it is
// readable, and only then; the backend knows it, so that a wait ends for it.
TEST_F(FormsTest, AWatchedDescriptorIsServedWhenReadable) {
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  int Served = 0;
  Application->WatchDescriptor(Pipe[0], [&] {
    ++Served;
    char C;
    // The byte must be taken out here, or the descriptor would stay readable and be served again
    // on the next pass.
    ASSERT_EQ(read(Pipe[0], &C, 1), 1);
  });
  EXPECT_EQ(H->WatchedDescriptors(), std::vector<int>{Pipe[0]});
  Application->ProcessMessages();
  EXPECT_EQ(Served, 0);
  ASSERT_EQ(write(Pipe[1], "x", 1), 1);
  // Asked before the messages are processed, while the byte is still waiting in the pipe.
  EXPECT_TRUE(H->WatchedReady());
  Application->ProcessMessages();
  EXPECT_EQ(Served, 1);
  Application->ProcessMessages();
  EXPECT_EQ(Served, 1);
  Application->UnwatchDescriptor(Pipe[0]);
  EXPECT_TRUE(H->WatchedDescriptors().empty());
  // This byte makes the descriptor readable again, so the unchanged count shows that the watch has
  // ended.
  ASSERT_EQ(write(Pipe[1], "x", 1), 1);
  Application->ProcessMessages();
  EXPECT_EQ(Served, 1);
  close(Pipe[0]);
  close(Pipe[1]);
}

TEST_F(FormsTest, ModalRunEndsWhenTheFormCloses) {
  auto* Dialog = new TForm(Application);
  Dialog->SetBounds(300, 300, 100, 50);
  TLog DialogLog;
  auto* Ok = new TProbe(Dialog, DialogLog, clBlue);
  Ok->SetBounds(0, 0, 50, 50);
  Ok->SetParent(Dialog);
  Ok->OnClick = TNotifyEvent([&](TObject*) { Dialog->SetModalResult(mrOk); });
  AddProbe("A", 10, 10, 20, 20);
  Form->Show();
  // While the dialog runs, a click on the main form does nothing.
  H->OnIdle = [&] {
    // Goes to the disabled main form, right on probe A. The log must stay empty, without even an
    // "enter".
    H->Click(SX(15), SY(15));
    H->Click(310, 310);
    // Runs once only, so that a later idle wait does not queue the clicks again.
    H->OnIdle = nullptr;
  };
  // A modal result other than zero ends the run. The form is then hidden but not freed, so it can
  // be shown again below.
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_FALSE(Dialog->Visible());
  EXPECT_TRUE(Form->WindowEnabled());
  EXPECT_TRUE(Log.empty());
  // Closing a modal form ends its run with mrCancel.
  H->OnIdle = [&] {
    Dialog->Close();
    H->OnIdle = nullptr;
  };
  EXPECT_EQ(Dialog->ShowModal(), mrCancel);
}

// The windowed control is made first and covers 20 to 40, yet it must show above both probes,
// which come later.
TEST_F(FormsTest, WindowedControlsPaintAboveWindowlessOnes) {
  auto* W = new TWinProbe(Form, clLime);
  W->SetBounds(20, 0, 20, 10);
  W->SetParent(Form);
  AddProbe("A", 0, 0, 30, 10, clRed);
  AddProbe("B", 10, 0, 30, 10, clBlue);  // made later: above A
  Form->Show();
  const THeadlessBackend::TWindowState* S = H->Window(Form->WindowId());
  ASSERT_NE(S, nullptr);
  struct {
    int X, Y;
    TColor Expected;
  } const Cases[] = {{5, 5, clRed}, {15, 5, clBlue}, {25, 5, clLime}, {45, 5, clBlack}, {5, 50, clBlack}};
  // At x 15 the probes overlap and B wins; at 25 all three controls meet and the windowed one
  // shows; at 45, and further down, only the form is left.
  for (const auto& C : Cases) EXPECT_EQ(S->Frame.GetPixel(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
}

TEST_F(FormsTest, DrawingOutsideAPaintPassReachesTheScreen) {
  TProbe* A = AddProbe("A", 0, 0, 10, 10, clRed);
  Form->Show();
  A->Canvas()->Brush()->SetColor(clYellow);
  // The rectangle reaches to 40, but the probe is 10 wide, so the pixel at 15,5 must keep the
  // form's black.
  A->Canvas()->FillRect(Rect(0, 0, 40, 40));  // clipped to the control
  Application->ProcessMessages();
  const THeadlessBackend::TWindowState* S = H->Window(Form->WindowId());
  EXPECT_EQ(S->Frame.GetPixel(5, 5), clYellow);
  EXPECT_EQ(S->Frame.GetPixel(15, 5), clBlack);
}

TEST_F(FormsTest, CaptionDragMovesTheWindowUntilRelease) {
  TProbe* Title = AddProbe("T", 0, 0, 200, 19);
  Title->OnMouseMove = TMouseMoveEvent([&](TObject*, TShiftState Shift, int, int) {
    if (Shift.Contains(ssLeft)) {
      // The press gave the capture to the title, so it has to be let go before the form can take
      // over the pointer for the drag.
      ReleaseCapture();
      Form->Perform(WM_SYSCOMMAND, 0xF012, 0);
    }
  });
  Form->Show();
  H->MouseDown(mbLeft, SX(10), SY(5));  // at (110, 55)
  H->MouseMove(SX(12), SY(6));          // starts the drag
  H->MouseMove(400, 300);
  H->MouseUp(mbLeft, 410, 310);
  H->MouseMove(600, 600);  // after the release the window stays
  Application->ProcessMessages();
  // The whole way from the press: the move that started the drag counts.
  EXPECT_EQ(Form->Left(), 100 + 410 - 110);
  // The pointer goes from 110,55 to 410,310, so the form moves by 300,255 and ends at 400,305. The
  // later move to 600,600 adds nothing.
  EXPECT_EQ(Form->Top(), 50 + 310 - 55);
  // The form's own position and the one the backend holds for its window must agree.
  EXPECT_EQ(H->Window(Form->WindowId())->Params.Bounds.TopLeft(), Point(Form->Left(), Form->Top()));
}

// A desktop whose window manager moves windows for the program.
class TMovingDesktop : public THeadlessBackend {
public:
  // Returning true tells the program that the desktop has taken over the move, so the form does
  // not follow the pointer itself. The arguments are kept for the test to check.
  bool BeginWindowMove(TWindowId Window, TPoint Press) override {
    Moves.push_back({Window, Press});
    return true;
  }
  struct TMove {
    TWindowId Window;
    TPoint Press;
  };
  std::vector<TMove> Moves;
};

TEST_F(FormsTest, CaptionDragIsTheWindowManagersWhereItMovesWindows) {
  auto B = std::make_unique<TMovingDesktop>();
  TMovingDesktop* Desktop = B.get();
  // The fixture's form has its window in the first backend, so it goes before that backend is
  // replaced. H and Form are then set anew, because the helpers work through them.
  Application->DestroyForms();
  H = B.get();
  InstallBackend(std::move(B));
  Form = new TForm(Application);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(100, 50, 200, 100);
  TProbe* Title = AddProbe("T", 0, 0, 200, 19);
  Title->OnMouseMove = TMouseMoveEvent([&](TObject*, TShiftState Shift, int, int) {
    if (Shift.Contains(ssLeft)) {
      ReleaseCapture();
      Form->Perform(WM_SYSCOMMAND, 0xF012, 0);
    }
  });
  Form->Show();
  H->MouseDown(mbLeft, SX(10), SY(5));
  H->MouseMove(SX(15), SY(9));  // starts the drag
  H->MouseMove(400, 300);       // the window manager's now: the form waits for none of it
  Application->ProcessMessages();
  ASSERT_EQ(Desktop->Moves.size(), 1u);
  EXPECT_EQ(Desktop->Moves[0].Window, Form->WindowId());
  EXPECT_EQ(Desktop->Moves[0].Press, Point(110, 55));  // from where the button went down
  EXPECT_EQ(Form->Left(), 100);                        // the program moved nothing itself
  // The form must not hold the pointer during a move that the window manager carries out.
  EXPECT_EQ(H->Captured(), 0u);
  // A later drag starts from its own press.
  H->MouseUp(mbLeft, 400, 300);
  H->MouseDown(mbLeft, SX(20), SY(4));
  H->MouseMove(SX(21), SY(4));
  Application->ProcessMessages();
  ASSERT_EQ(Desktop->Moves.size(), 2u);
  // The second press was at 20,4 on the form, which has not moved, so it is 120,54 on the screen.
  // A press left over from the first drag would show as 110,55.
  EXPECT_EQ(Desktop->Moves[1].Press, Point(120, 54));
}

// CreateForm sets the reference before OnCreate runs.
class TRefForm : public TForm {
public:
  explicit TRefForm(TComponent* AOwner);
  void FormCreate(TObject*);
  bool SawItself = false;
};
TRefForm* RefForm = nullptr;
// The constructor only attaches the handler. OnCreate runs after construction, which leaves
// CreateForm room to set the reference in between.
TRefForm::TRefForm(TComponent* AOwner) : TForm(AOwner) { OnCreate = TNotifyEvent(this, &TRefForm::FormCreate); }
// True only if the global already points to this form when OnCreate runs, as handlers that use the
// global need.
void TRefForm::FormCreate(TObject*) { SawItself = RefForm == this; }

TEST_F(FormsTest, CreateFormSetsTheReferenceBeforeOnCreate) {
  Application->CreateForm(RefForm);
  EXPECT_TRUE(RefForm->SawItself);
}

}  // namespace

namespace {

// A main form whose handlers log the program's course.
class TMainForm : public TForm {
public:
  explicit TMainForm(TComponent* AOwner) : TForm(AOwner) {
    OnShow = TNotifyEvent(this, &TMainForm::FormShow);
    OnDestroy = TNotifyEvent(this, &TMainForm::FormDestroy);
  }
  void FormShow(TObject*) { Course.push_back("show"); }
  // The entry is made before the throw, so the course shows that the handler ran even though it
  // failed.
  void FormDestroy(TObject*) {
    Course.push_back("destroy");
    throw Exception("Cannot create file /x/Varnoth.Man");  // reported; the end goes on
  }
  // Static, because the form is freed before Run returns and its course is read afterwards.
  static inline std::vector<std::string> Course;
};
TMainForm* MainForm = nullptr;
TForm* OtherForm = nullptr;

TEST_F(FormsTest, RunEndsWhenTheMainFormClosesAndFreesTheForms) {
  // Removes the fixture's form, so that at the end the list of forms and the window order speak
  // only for the two made here.
  Application->DestroyForms();
  // The list is shared by all objects of the class, so it is emptied before use.
  TMainForm::Course.clear();
  Application->SetTitle("Pellox");
  // The first form made through CreateForm becomes the main form, so the order of these two calls
  // matters.
  Application->CreateForm(MainForm);
  Application->CreateForm(OtherForm);
  EXPECT_EQ(Application->MainForm(), MainForm);
  H->OnIdle = [&] {
    // Closing another form only hides it; minimising hides every window.
    OtherForm->Show();
    OtherForm->Close();
    EXPECT_FALSE(OtherForm->Visible());
    Application->Minimize();
    EXPECT_TRUE(H->ZOrder().empty());
    Application->Restore();
    // Restoring brings back only what was visible before: OtherForm had been closed and stays
    // hidden.
    EXPECT_EQ(H->ZOrder(), std::vector<TWindowId>{MainForm->WindowId()});
    // The main form was given no caption, and its window carries the application's title.
    EXPECT_EQ(H->Window(MainForm->WindowId())->Params.Title, "Pellox");
    H->CloseWindow(MainForm->WindowId());  // the desktop's close
    H->OnIdle = nullptr;
  };
  Application->Run();
  // A single "show": minimising and restoring do not run OnShow again.
  EXPECT_EQ(TMainForm::Course, (std::vector<std::string>{"show", "destroy"}));
  EXPECT_EQ(Reports, std::vector<std::string>{"Cannot create file /x/Varnoth.Man"});
  // Run itself has freed the forms by the time it returns, in spite of the exception from
  // OnDestroy.
  EXPECT_TRUE(Application->Forms().empty());
  EXPECT_TRUE(H->ZOrder().empty());
}

}  // namespace
