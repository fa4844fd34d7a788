// The display scale: choosing it, and the headless backend as a magnifying
// display (frames magnified, window bounds multiplied, pointer positions
// divided back, rounding down on both sides of 0).
#include <gtest/gtest.h>

#include "vcl/backend/HeadlessBackend.h"
#include "vcl/backend/Scale.h"

namespace {

TEST(Scale, ChosenFromTheUserAndTheDesktop) {
  struct {
    const char* Text;
    int Scale;
  } const Given[] = {{"1", 1},  {"2", 2},  {"8", 8},  {"0", 0}, {"9", 0},   {"-2", 0},
                     {"+2", 0}, {"2x", 0}, {" 2", 0}, {"", 0},  {"1.5", 0}, {"99999999999", 0}};
  for (const auto& G : Given) EXPECT_EQ(ParseScale(G.Text), G.Scale) << "'" << G.Text << "'";

  struct {
    const char* GdkScale;
    const char* Resources;
    int Scale;  // 0: the desktop says nothing
  } const Desktop[] = {
      {nullptr, "", 0},
      {nullptr, "Xft.dpi:\t96\n", 1},
      {nullptr, "Xft.dpi:\t143.9\n", 1},
      {nullptr, "Xft.dpi:\t144\n", 2},
      {nullptr, "Xft.dpi: 192\nXft.antialias:\t1\n", 2},
      {nullptr, "Xft.antialias:\t1\nXft.dpi:\t240", 3},
      {nullptr, "Xft.dpi:\t480\n", 3},
      {nullptr, "Xft.dpi:\t96\nXft.dpi:\t192\n", 2},  // the last setting wins
      {nullptr, "Xft.dpi:\tlarge\n", 0},
      {nullptr, "Xft.dpi:\t-192\n", 0},
      {nullptr, "Xft.dpix:\t192\n*dpi:\t192\n", 0},
      {"2", "", 2},
      {"3", "Xft.dpi:\t96\n", 3},   // GDK_SCALE before Xft.dpi
      {"0", "Xft.dpi:\t192\n", 2},  // not a scale: Xft.dpi decides
      {"x", "", 0},
  };
  for (const auto& D : Desktop)
    EXPECT_EQ(DesktopScale(D.GdkScale, D.Resources), D.Scale)
        << "GDK_SCALE " << (D.GdkScale ? D.GdkScale : "unset") << ", resources '" << D.Resources << "'";
}

TEST(Scale, DeviceAndFormPixelsMapBothWays) {
  const TDisplayScale S(3);
  struct {
    int Device, Form;
  } const Cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {-1, -1}, {-3, -1}, {-4, -2}, {301, 100}};
  for (const auto& C : Cases) EXPECT_EQ(S.FromDevice(C.Device), C.Form) << C.Device;
  EXPECT_EQ(S.ToDevice(Bounds(10, -5, 7, 2)), Rect(30, -15, 51, -9));
  EXPECT_EQ(TDisplayScale(0).Factor(), 1);
  EXPECT_EQ(TDisplayScale(MaxScale + 1).Factor(), 1);
}

TEST(Scale, HeadlessDisplayMagnifiesFramesAndDividesPointerPositions) {
  const int N = 3;
  THeadlessBackend H(300, 240, N);
  EXPECT_EQ(H.Scale(), N);
  EXPECT_EQ(H.ScreenRect(), Rect(0, 0, 100, 80));
  const TWindowId W = H.CreateWindow(TWindowParams{Bounds(10, 20, 4, 3), {}, "w"});
  H.ShowWindow(W);
  EXPECT_EQ(H.Window(W)->Params.Bounds, Bounds(30, 60, 12, 9));

  TBitmap Frame(4, 3);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 4; ++X) Frame.SetPixel(X, Y, static_cast<TColor>(0x10000 * X + 0x100 * Y + 1));
  H.Present(W, Frame, Rect(0, 0, 4, 3));
  const TBitmap& Shown = H.Window(W)->Frame;
  ASSERT_EQ(Shown.Width(), 12);
  ASSERT_EQ(Shown.Height(), 9);
  for (int Y = 0; Y < 9; ++Y)
    for (int X = 0; X < 12; ++X) ASSERT_EQ(Shown.GetPixel(X, Y), Frame.GetPixel(X / N, Y / N)) << X << "," << Y;
  // Only the changed part is presented again, as its squares.
  Frame.SetPixel(3, 2, clRed);
  Frame.SetPixel(0, 0, clBlue);
  H.Present(W, Frame, Rect(3, 2, 4, 3));
  EXPECT_EQ(H.Window(W)->Frame.GetPixel(11, 8), clRed);
  EXPECT_EQ(H.Window(W)->Frame.GetPixel(9, 6), clRed);
  EXPECT_NE(H.Window(W)->Frame.GetPixel(0, 0), clBlue);
  EXPECT_EQ(H.Window(W)->LastDirty, Rect(9, 6, 12, 9));

  // Every device pixel of a square is the form pixel it magnifies.
  struct {
    int ScreenX, ScreenY;  // device pixels
    int X, Y;              // in the window, form pixels
  } const Pointer[] = {{30, 60, 0, 0}, {32, 62, 0, 0}, {33, 62, 1, 0}, {41, 68, 3, 2}};
  for (const auto& P : Pointer) H.MouseMove(P.ScreenX, P.ScreenY);
  H.MouseDown(mbLeft, 41, 68);
  H.MouseMove(28, 58);  // held: still the window's, left of and above it
  H.MouseUp(mbLeft, 28, 58);
  for (const auto& P : Pointer) {
    const std::optional<TBackendEvent> E = H.WaitEvent(0);
    ASSERT_TRUE(E);
    EXPECT_EQ(E->Window, W);
    EXPECT_EQ(Point(E->X, E->Y), Point(P.X, P.Y)) << P.ScreenX << "," << P.ScreenY;
    EXPECT_EQ(Point(E->ScreenX, E->ScreenY), Point(10 + P.X, 20 + P.Y));
  }
  ASSERT_TRUE(H.WaitEvent(0));  // the press
  const std::optional<TBackendEvent> Out = H.WaitEvent(0);
  ASSERT_TRUE(Out);
  EXPECT_EQ(Point(Out->X, Out->Y), Point(-1, -1));
  EXPECT_EQ(H.CursorPos(), Point(9, 19));

  H.SetWindowBounds(W, Bounds(0, 0, 2, 2));
  EXPECT_EQ(H.Window(W)->Params.Bounds, Rect(0, 0, 6, 6));
}

}  // namespace
