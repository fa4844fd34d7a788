/*
 * Runs the program under a script of steps. Run fills FSteps and starts the event loop; from then
 * on control comes back through the backend's OnIdle hook to Idle, which deals with a modal
 * message box if one is up and otherwise takes the next step. The pointer helpers turn form pixels
 * into device pixels before they queue input. Backend and settings outlive each test, so SetUp
 * puts starting values back and TearDown drains the event queue.
 */
#include "ProgramFixture.h"

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "vcl/forms/Dialogs.h"
#include "vcl/forms/HintWindow.h"

#ifndef PELLOX_FIXTURE_SCALE
#define PELLOX_FIXTURE_SCALE 1
#endif
// The screen in device pixels: by default as large as the scale needs for
// a screen of 1024 x 768 pixels of the program's.
#ifndef PELLOX_FIXTURE_SCREEN_WIDTH
#define PELLOX_FIXTURE_SCREEN_WIDTH (1024 * PELLOX_FIXTURE_SCALE)
// Only the width is tested for, so a build that sets its own screen must define both.
#define PELLOX_FIXTURE_SCREEN_HEIGHT (768 * PELLOX_FIXTURE_SCALE)
#endif

namespace {

// One backend for the whole test program, as the real program has one.
class TProgramEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    const int Scale = PELLOX_FIXTURE_SCALE;
    InstallBackend(
        std::make_unique<THeadlessBackend>(PELLOX_FIXTURE_SCREEN_WIDTH, PELLOX_FIXTURE_SCREEN_HEIGHT, Scale));
    RegisterProgramClasses();
  }
  void TearDown() override { InstallBackend(nullptr); }
};

// The initialiser registers the environment before the tests run. Google Test owns it and deletes
// it.
[[maybe_unused]] ::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new TProgramEnvironment);

std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& L : Lines) Text += (Text.empty() ? "" : "\n") + L;
  return Text;
}

}  // namespace

void ProgramTest::SetUp() {
  H = static_cast<THeadlessBackend*>(Backend());
  ASSERT_NE(H, nullptr);
  std::string Template = (std::filesystem::temp_directory_path() / "pellox-app-XXXXXX").string();
  ASSERT_NE(mkdtemp(Template.data()), nullptr);
  Dir = Template + "/";
  // The program's own files beside the clip directory, so that the clip
  // directory holds only what the program writes there.
  StateDir = Template + ".state/";
  // These settings are global: without this, a test that switched SaveAtEnd or Exclusive off would
  // change the next one.
  ProgramSettings().Place =
      TClipPlace{.Directory = Dir, .Name = "Varnoth.Man", .StateDirectory = StateDir, .Exclusive = true};
  ProgramSettings().SaveAtEnd = true;
  ProgramSettings().Quiet = false;
  ProgramSettings().Sync = false;
  ProgramSettings().ConflictCopies = {};
  H->SetModifiers({});
  H->SetScreenBitsPerPixel(32);
  H->SetClipboardText("");
  H->OnIdle = [this] { Idle(); };
}

void ProgramTest::TearDown() {
  // A test that stopped half-way leaves its windows: free them as the end of
  // the program would.
  if (Form1) Application->DestroyForms();
  // A null Form1 is the sign that Run reached its end. Left set, these would point at freed forms
  // in the next test.
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  Form4 = nullptr;
  Application->Restore();
  // Unhooked before the queue is drained, so that Idle cannot run a leftover step or report a
  // failure.
  H->OnIdle = nullptr;
  while (H->WaitEvent(0)) {
  }
  std::error_code Ignored;
  std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, Ignored);
  std::filesystem::remove_all(Dir, Ignored);
  std::filesystem::remove_all(StateDir, Ignored);
}

void ProgramTest::WriteFile(const std::string& Name, const std::string& Bytes) {
  std::ofstream Out(Dir + Name, std::ios::binary);
  Out << Bytes;
}

std::string ProgramTest::ReadFile(const std::string& Name) const {
  std::ifstream In(Dir + Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::vector<std::string> ProgramTest::FileNames() const {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Dir)) Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::vector<std::string> ProgramTest::StateNames() const {
  std::vector<std::string> Names;
  std::error_code Missing;
  // With the error code a missing directory gives an empty loop, where FileNames would throw.
  for (const auto& Entry : std::filesystem::directory_iterator(StateDir, Missing))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string ProgramTest::RecoveryPath() const {
  std::vector<std::string> Found;
  for (const std::string& Name : StateNames())
    if (Name.rfind("recovered-", 0) == 0) Found.push_back(StateDir + Name);
  EXPECT_EQ(Found.size(), 1u) << "recovery files";
  return Found.empty() ? std::string() : Found.front();
}

// Messages starts empty for each run, but Answers is left alone: set it before the call, and keys
// that no box used up stay for the next run.
void ProgramTest::Run(std::vector<TStep> Steps) {
  FSteps.assign(Steps.begin(), Steps.end());
  Messages.clear();
  InitializeProgram(true);
  CreateProgramForms();
  Application->Run();
  EXPECT_EQ(FBox, nullptr) << "a message box went away before it was answered";
  FBox = nullptr;
  EXPECT_TRUE(FSteps.empty()) << "the program ended before its last " << FSteps.size() << " steps";
  FSteps.clear();
  EXPECT_FALSE(FWhileBox) << "no message box appeared for the step meant to run while one is shown";
  FWhileBox = nullptr;
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  Form4 = nullptr;
}

void ProgramTest::Idle() {
  // A message box is read first, then answered once the user has moved the
  // pointer: it stays until it is answered.
  const auto& Forms = Application->Forms();
  if (FBox && std::find(Forms.begin(), Forms.end(), FBox) == Forms.end()) {
    ADD_FAILURE() << "a message box went away before it was answered";
    FBox = nullptr;
  }
  for (TCustomForm* F : Forms)
    if (auto* Box = dynamic_cast<TMessageForm*>(F); Box && Box->Modal()) {
      if (Box != FBox && FWhileBox) {
        Messages.push_back(JoinLines(Box->Lines()));
        TStep Step = std::move(FWhileBox);
        // Cleared before the call, so that Step may set another one. FBox is not set here: a box
        // still up at the next call counts as new, is recorded again and then answered.
        FWhileBox = nullptr;
        Step();
      } else if (Box != FBox) {
        FBox = Box;
        Messages.push_back(JoinLines(Box->Lines()));
        H->MouseMove(Box->Left() + 1, Box->Top() + 1);
      } else {
        // Forgotten before the key is sent, so the next box is new even at the same address. With
        // Answers {'N'}, the first box gets N and a second one Enter.
        FBox = nullptr;
        H->KeyStroke(Answers.empty() ? VK_RETURN : Answers.front());
        if (!Answers.empty()) Answers.pop_front();
      }
      return;
    }
  if (FSteps.empty()) {
    ADD_FAILURE() << "the program still runs after the last step";
    H->PostQuit();
    return;
  }
  // A user takes a moment between two actions: two clicks of two steps are
  // never taken for a double click.
  H->Advance(1000);
  TStep Step = std::move(FSteps.front());
  // Off the queue before it runs: a step that itself enters a modal run brings Idle back in, which
  // must find the following step at the front.
  FSteps.pop_front();
  Step();
}

void ProgramTest::Click(TControl* C, TMouseButton Button) { ClickAt(C, C->Width() / 2, C->Height() / 2, Button); }

// At scale 2, screen pixel (10, 5) covers device pixels 20 to 21 across and 10 to 11 down, and
// this gives (21, 11); dividing by 2 returns (10, 5). At scale 1 nothing changes.
TPoint ProgramTest::DevicePoint(TControl* C, int X, int Y) const {
  const int N = H->Scale();
  const TPoint P = C->ClientToScreen(Point(X, Y));
  return Point(P.X * N + N - 1, P.Y * N + N - 1);
}

void ProgramTest::ClickAt(TControl* C, int X, int Y, TMouseButton Button) {
  const TPoint P = DevicePoint(C, X, Y);
  H->Click(P.X, P.Y, Button);
}

// Rows count from the list's top edge with no allowance for scrolling: with rows 16 high, index 2
// is clicked at 2 * 16 + 8 = 40.
void ProgramTest::ClickItem(int Index, TShiftState Modifiers) {
  TListBox* List = Form1->List;
  H->SetModifiers(Modifiers);
  ClickAt(List, 20, Index * List->ItemHeight() + List->ItemHeight() / 2);
  H->SetModifiers({});
}

void ProgramTest::DoubleClickItem(int Index) {
  ClickItem(Index);
  ClickItem(Index);
}

void ProgramTest::Drag(TControl* C, int X, int Y, int DX, int DY, TMouseButton Button) {
  const TPoint P = DevicePoint(C, X, Y);
  const int N = H->Scale();
  H->MouseDown(Button, P.X, P.Y);
  H->MouseMove(P.X, P.Y);
  H->MouseMove(P.X + DX * N, P.Y + DY * N);
  H->MouseUp(Button, P.X + DX * N, P.Y + DY * N);
}

// Usable only inside a step, since Run sets Form1 to null at its end.
std::vector<std::string> ProgramTest::Clips() const {
  std::vector<std::string> Items;
  const TListBoxStrings* Strings = Form1->List->Items();
  for (int I = 0; I < Strings->Count(); ++I) Items.push_back(Strings->Get(I));
  return Items;
}
