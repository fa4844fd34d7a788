// The button on a shown window, driven by scripted pointer input: capture
// after a press, the double click's second press, the picture on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/hemibtn/Hemibtn.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/forms/Forms.h"

namespace {

class HemiFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto B = std::make_unique<THeadlessBackend>();
    H = B.get();
    InstallBackend(std::move(B));
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 60, 40);
    Form->SetColor(clBlack);
    Button = new THemisphereButton(Form);
    Button->SetParent(Form);
    Button->SetBevelOuter(hbNone);
    Button->SetBevelInner(hbLowered);
    Button->SetBevelWidth(1);
    Button->SetBounds(10, 10, 17, 17);
    Button->OnMouseDown = TMouseEvent([this](TObject*, TMouseButton, TShiftState S, int, int) {
      Log.push_back(S.Contains(ssDouble) ? "down2" : "down");
    });
    Button->OnMouseUp = TMouseEvent([this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("up"); });
    Button->OnClick = TNotifyEvent([this](TObject*) { Log.push_back("click"); });
    Button->OnDblClick = TNotifyEvent([this](TObject*) { Log.push_back("dbl"); });
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    Application->DestroyForms();
    InstallBackend(nullptr);
  }
  // The screen point of a point of the button.
  static int SX(int X) { return 100 + 10 + X; }
  static int SY(int Y) { return 100 + 10 + Y; }

  THeadlessBackend* H = nullptr;
  TForm* Form = nullptr;
  THemisphereButton* Button = nullptr;
  std::vector<std::string> Log;
};

TEST_F(HemiFormTest, CaptureKeepsTheReleaseComing) {
  // Pressed on the face, dragged off the window and released there: the
  // moves and the release still reach the button, and no click follows.
  H->MouseDown(mbLeft, SX(8), SY(8));
  Application->ProcessMessages();
  EXPECT_TRUE(Button->Down());
  H->MouseMove(SX(200), SY(8));
  Application->ProcessMessages();
  EXPECT_FALSE(Button->Down());
  H->MouseUp(mbLeft, SX(200), SY(8));
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(HemiFormTest, DoubleClickAndWhatTheScreenShows) {
  H->Click(SX(8), SY(8));
  H->Click(SX(8), SY(8));
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"down", "click", "up", "down2", "dbl", "click", "up"}));
  // Released: the released image inside the mask, the window's black around it.
  const THeadlessBackend::TWindowState* W = H->Window(Form->WindowId());
  ASSERT_NE(W, nullptr);
  const struct {
    int X, Y;
    TColor Expected;
  } Pixels[] = {{8, 8, Button->ImageOut()->GetPixel(8, 8)},
                {0, 8, Button->ImageOut()->GetPixel(0, 8)},
                {0, 0, clBlack},
                {16, 16, clBlack}};
  for (const auto& P : Pixels) EXPECT_EQ(W->Frame.GetPixel(10 + P.X, 10 + P.Y), P.Expected) << P.X << ", " << P.Y;
}

TEST_F(HemiFormTest, DisabledButtonGetsNoPresses) {
  Button->SetEnabled(false);
  H->Click(SX(8), SY(8));
  Application->ProcessMessages();
  EXPECT_TRUE(Log.empty());
  EXPECT_FALSE(Button->Down());
}

}  // namespace
