// The program on a display with a scale of 2 (this test program's backend is
// built so): every window shows its unscaled frame magnified, clicks at the
// magnified places reach the same controls, and the windows' places, the
// drag, roll-up, hints and message boxes follow the scale.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ProgramFixture.h"
#include "vcl/backend/Scale.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/HintWindow.h"

namespace {

constexpr int N = 2;
const TDisplayScale Scale(N);

TPoint Position(const TCustomForm* F) { return Point(F->Left(), F->Top()); }

// Whether the window of F shows F's frame with each pixel an N x N square.
::testing::AssertionResult ShowsFrameMagnified(THeadlessBackend* H, TCustomForm* F) {
  const THeadlessBackend::TWindowState* W = H->Window(F->WindowId());
  if (!W) return ::testing::AssertionFailure() << F->Name() << " has no window";
  if (W->Params.Bounds != Scale.ToDevice(F->BoundsRect()))
    return ::testing::AssertionFailure() << F->Name() << "'s window is not at its bounds magnified";
  const TBitmap& Frame = *F->Frame();
  if (W->Frame.Width() != Frame.Width() * N || W->Frame.Height() != Frame.Height() * N)
    return ::testing::AssertionFailure() << F->Name() << " shows " << W->Frame.Width() << " x " << W->Frame.Height();
  for (int Y = 0; Y < W->Frame.Height(); ++Y)
    for (int X = 0; X < W->Frame.Width(); ++X)
      if (W->Frame.GetPixel(X, Y) != Frame.GetPixel(X / N, Y / N))
        return ::testing::AssertionFailure() << F->Name() << " differs at device pixel " << X << "," << Y;
  return ::testing::AssertionSuccess();
}

// The BMP file Name read into Bitmap.
void ReadBitmap(const std::string& Name, TBitmap& Bitmap) {
  std::ifstream In(Name, std::ios::binary);
  const std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  Bitmap.LoadFromStream(Bytes);
}

TEST_F(ProgramTest, EveryWindowShowsItsUnscaledFrameMagnified) {
  ASSERT_EQ(H->Scale(), N);
  Run({[&] {
         // Centred on the screen in the forms' pixels, and painted at the
         // layout's size.
         EXPECT_EQ(Form1->BoundsRect(), Bounds((1024 - 274) / 2, (768 - 235) / 2, 274, 235));
         EXPECT_EQ(Form1->Frame()->Width(), 274);
         EXPECT_TRUE(ShowsFrameMagnified(H, Form1));
         Click(Form1->Hmm);
       },
       [&] {
         ASSERT_TRUE(Form2->Visible());
         EXPECT_EQ(Position(Form2), Position(Form1));
         EXPECT_TRUE(ShowsFrameMagnified(H, Form2));
         Click(Form2->Color95Button1);  // Help
       },
       [&] {
         ASSERT_TRUE(Form3->Visible());
         EXPECT_FALSE(Form2->Visible());
         EXPECT_TRUE(ShowsFrameMagnified(H, Form3));
         Click(Form3->Color95Button1);  // Close
       },
       [&] { Click(Form1->HemisphereButton6); },  // Add
       [&] {
         ASSERT_TRUE(Form4->Modal());
         EXPECT_TRUE(ShowsFrameMagnified(H, Form4));
         // --screenshot with a scale writes what the display shows: the
         // unscaled images magnified.
         for (const char* Sub : {"one", "two"}) std::filesystem::create_directory(Dir + Sub);
         SaveScreenshots(Dir + "one", 1);
         SaveScreenshots(Dir + "two", N);
         for (int K = 1; K <= 4; ++K) {
           const std::string Name = "/Form" + std::to_string(K) + ".bmp";
           TBitmap One, Two;
           ReadBitmap(Dir + "one" + Name, One);
           ReadBitmap(Dir + "two" + Name, Two);
           ASSERT_EQ(Two.Width(), One.Width() * N) << Name;
           ASSERT_EQ(Two.Height(), One.Height() * N) << Name;
           TBitmap Expected(One.Width() * N, One.Height() * N);
           MagnifyRect(One, Rect(0, 0, One.Width(), One.Height()), N, Expected);
           EXPECT_TRUE(std::equal(Two.ScanLine(0), Two.ScanLine(0) + Two.Width() * Two.Height(), Expected.ScanLine(0)))
               << Name;
           if (K == 4) {
             EXPECT_TRUE(std::equal(Two.ScanLine(0), Two.ScanLine(0) + Two.Width() * Two.Height(),
                                    H->Window(Form4->WindowId())->Frame.ScanLine(0)));
           }
         }
         Click(Form4->BI_PlasmaButton2);  // Cancel
       },
       [&] { CloseProgram(); }});
}

TEST_F(ProgramTest, ClicksAnywhereInAMagnifiedPixelReachItsControl) {
  // The fixture clicks at the last device pixel of a form pixel's square;
  // these click at its first.
  auto ClickFirst = [&](TControl* C, int X, int Y) {
    const TPoint P = C->ClientToScreen(Point(X, Y));
    H->Click(P.X * N, P.Y * N);
  };
  WriteFile("Varnoth.Man", "alpha\r\nbeta\r\n");
  Run({[&] { ClickFirst(Form1->Rol, 8, 2); },
       [&] {
         EXPECT_EQ(Form1->Height(), 19);
         EXPECT_EQ(H->Window(Form1->WindowId())->Params.Bounds.Height(), 19 * N);
         ClickAt(Form1->Rol, 8, 2);
       },
       [&] {
         EXPECT_EQ(Form1->Height(), 235);
         EXPECT_EQ(H->Window(Form1->WindowId())->Params.Bounds.Height(), 235 * N);
         DoubleClickItem(1);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "beta");
         const int Row = Form1->List->ItemHeight();
         ClickFirst(Form1->List, 20, Row / 2);
         ClickFirst(Form1->List, 20, Row / 2);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "alpha");
         // The list's last row of pixels of the first item, and the first of
         // the second: a magnified pixel belongs to one item only.
         const int Row = Form1->List->ItemHeight();
         ClickAt(Form1->List, 20, Row - 1);
         ClickAt(Form1->List, 20, Row - 1);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "alpha");
         CloseProgram();
       }});
}

TEST_F(ProgramTest, DragHintAndMessageBoxFollowTheScale) {
  auto Before = std::make_shared<TPoint>();
  auto Box = std::make_shared<std::unique_ptr<TMessageForm>>();
  Run({[&, Before] {
         *Before = Position(Form1);
         // A drag by the title strip moves the window by the forms' pixels.
         Drag(Form1->DfGradient1, 150, 10, 300, 201);
       },
       [&, Before] {
         EXPECT_EQ(Position(Form1), Point(Before->X + 300, Before->Y + 201));
         EXPECT_EQ(H->Window(Form1->WindowId())->Params.Bounds, Scale.ToDevice(Form1->BoundsRect()));
         const TPoint Away = DevicePoint(Form1->List, 100, 100);
         H->MouseMove(Away.X, Away.Y);
         const TPoint Over = DevicePoint(Form1->Hmm, 8, 8);
         H->MouseMove(Over.X, Over.Y);
       },
       [&] { H->Advance(600); },
       [&, Box] {
         // The hint is placed below the pointer in the forms' pixels.
         THintWindow* Hint = InstallHints()->ShownHint();
         ASSERT_NE(Hint, nullptr);
         const TPoint Pointer = Form1->Hmm->ClientToScreen(Point(8, 8));
         EXPECT_EQ(H->CursorPos(), Pointer);
         EXPECT_EQ(Position(Hint), Point(Pointer.X, Pointer.Y + 20));
         EXPECT_TRUE(ShowsFrameMagnified(H, Hint));

         // A message box is centred on the window it answers, in the forms'
         // pixels, and its button takes a click where it shows.
         *Box = std::make_unique<TMessageForm>(nullptr, "Scaled");
         TMessageForm* B = Box->get();
         B->Show();
         ASSERT_EQ(B->OwnerForm(), Form1);
         const TRect O = Form1->BoundsRect();
         EXPECT_EQ(Position(B), Point(O.Left + (O.Width() - B->Width()) / 2, O.Top + (O.Height() - B->Height()) / 2));
         EXPECT_EQ(H->Window(B->WindowId())->Params.Bounds, Scale.ToDevice(B->BoundsRect()));
         EXPECT_TRUE(ShowsFrameMagnified(H, B));
         const TPoint P = DevicePoint(B, B->ButtonRect().Left, B->ButtonRect().Top);
         H->Click(P.X, P.Y);
       },
       [&, Box] {
         EXPECT_EQ((*Box)->ModalResult(), mrOk);
         (*Box)->DoDestroy();
         Box->reset();
         CloseProgram();
       }});
}

}  // namespace
