// The headless backend as a display server stand-in: where scripted pointer
// events go, what the windows show, and its clock.
#include <gtest/gtest.h>

#include "vcl/backend/HeadlessBackend.h"

namespace {

TEST(HeadlessBackend, PointerEventsGoWhereADisplayServerWouldSendThem) {
  THeadlessBackend H;
  auto Make = [&](TRect R, TWindowFlags F) {
    const TWindowId W = H.CreateWindow(TWindowParams{R, F, ""});
    H.ShowWindow(W);
    return W;
  };
  const TWindowId Top = Make(Bounds(100, 100, 50, 50), TWindowFlags{wfStayOnTop});
  const TWindowId Normal = Make(Bounds(120, 120, 100, 100), {});  // shown later, still below Top
  const TWindowId Hidden = Make(Bounds(0, 0, 1024, 768), {});
  H.HideWindow(Hidden);
  EXPECT_EQ(H.ZOrder(), (std::vector<TWindowId>{Normal, Top}));

  H.MouseMove(130, 130);          // over both: the stay-on-top one
  H.MouseMove(200, 200);          // only Normal
  H.MouseMove(500, 500);          // over no window: dropped
  H.MouseDown(mbLeft, 140, 140);  // a press grabs its window...
  H.MouseMove(300, 20);           // ...while the button is held
  H.MouseUp(mbLeft, 300, 20);
  H.MouseMove(200, 200);
  struct {
    TWindowId Window;
    int X, Y;
    TBackendEventKind Kind;
  } const Expected[] = {{Top, 30, 30, TBackendEventKind::MouseMove}, {Normal, 80, 80, TBackendEventKind::MouseMove},
                        {Top, 40, 40, TBackendEventKind::MouseDown}, {Top, 200, -80, TBackendEventKind::MouseMove},
                        {Top, 200, -80, TBackendEventKind::MouseUp}, {Normal, 80, 80, TBackendEventKind::MouseMove}};
  for (const auto& E : Expected) {
    const std::optional<TBackendEvent> Got = H.WaitEvent(0);
    ASSERT_TRUE(Got);
    EXPECT_EQ(Got->Window, E.Window);
    EXPECT_EQ(Got->Kind, E.Kind);
    EXPECT_EQ((TPoint{Got->X, Got->Y}), (TPoint{E.X, E.Y}));
  }
  EXPECT_FALSE(H.WaitEvent(0));
  EXPECT_EQ(H.CursorPos(), Point(200, 200));
  // A wait on an empty script is a test's mistake, reported as such.
  EXPECT_THROW(H.WaitEvent(-1), EHeadlessStarved);
}

TEST(HeadlessBackend, KeepsPresentedPixelsAndClock) {
  THeadlessBackend H;
  const TWindowId W = H.CreateWindow(TWindowParams{Bounds(0, 0, 4, 3), {}, "t"});
  TBitmap Frame(4, 3);
  Frame.SetPixel(1, 1, clRed);
  Frame.SetPixel(3, 2, clBlue);
  H.Present(W, Frame, Rect(0, 0, 2, 2));  // only the dirty part is taken
  EXPECT_EQ(H.Window(W)->Frame.GetPixel(1, 1), clRed);
  EXPECT_EQ(H.Window(W)->Frame.GetPixel(3, 2), clWhite);
  H.ShowWindow(W);  // and gives it the keyboard
  H.Advance(250);
  H.KeyStroke('A');
  const std::optional<TBackendEvent> Key = H.WaitEvent(0);
  ASSERT_TRUE(Key);
  EXPECT_EQ(Key->Window, W);
  EXPECT_EQ(Key->Time, 250u);
  EXPECT_FALSE(H.PlaySoundFile("/no/such.wav"));
}

}  // namespace
