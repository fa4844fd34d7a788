// The colour panel: owner colour, bevel colours and the frame it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/clrpanel/ClrPanel.h"
#include "vcl/forms/Forms.h"

namespace {

// Paints panels into an off-screen bitmap and checks their colours, frame and caption without
// showing a form. PaintPanel sizes the caller's bitmap to the panel, aims a canvas at it and calls
// PaintWindow, so bounds, colours and bevels must be set before the call. Tests of inherited
// colour, bevel shades and published properties ask the panel directly. A plain TCustomPanel is
// painted the same way to show the system bevel colours that the colour panel replaces with shades
// of its own.
TBitmap& PaintPanel(TCustomPanel& P, TBitmap& Surface) {
  Surface.SetSize(P.Width(), P.Height());
  TCanvas C;
  C.SetTarget(&Surface, Point(0, 0), Rect(0, 0, P.Width(), P.Height()));
  P.PaintWindow(&C);
  return Surface;
}

TEST(ColorPanel, TakesTheOwnersColourWhenMade) {
  TForm Form(nullptr);
  Form.SetColor(RGB(0, 128, 0));
  auto* OnForm = new TColorPanel(&Form);
  EXPECT_EQ(OnForm->Color(), RGB(0, 128, 0));
  // The owner here is itself a panel, which got its green from the form, so the colour passes down
  // a chain of owners.
  auto* OnPanel = new TColorPanel(OnForm);
  EXPECT_EQ(OnPanel->Color(), RGB(0, 128, 0));
  TColorPanel Alone(nullptr);
  EXPECT_EQ(Alone.Color(), clBtnFace);
  EXPECT_EQ(Alone.Caption(), "");
  EXPECT_EQ(Alone.BoundsRect(), Rect(0, 0, 185, 41));
  EXPECT_EQ(Alone.BevelOuter(), bvRaised);
  EXPECT_EQ(Alone.BevelInner(), bvNone);
  EXPECT_EQ(Alone.Alignment(), taCenter);
}

TEST(ColorPanel, BevelColoursAreShadedFromThePanelColour) {
  struct TCase {
    TColor Color;
    TBevelCut Bevel;
    TColor TopLeft, BottomRight;
  };
  // Each channel moves by 64 and stops at the ends: 100 + 64 = 164 and 100 - 64 = 36, but 200 + 64
  // gives 255. Lowered swaps the two sides; bvSpace shades like raised.
  const TCase Cases[] = {
      {RGB(100, 150, 200), bvRaised, RGB(164, 214, 255), RGB(36, 86, 136)},
      {RGB(100, 150, 200), bvLowered, RGB(36, 86, 136), RGB(164, 214, 255)},
      {RGB(100, 150, 200), bvSpace, RGB(164, 214, 255), RGB(36, 86, 136)},
      {clWhite, bvRaised, clWhite, RGB(191, 191, 191)},
  };
  TColorPanel P(nullptr);
  for (const TCase& C : Cases) {
    P.SetColor(C.Color);
    auto [TopLeft, BottomRight] = P.BevelColors(C.Bevel);
    EXPECT_EQ(TopLeft, C.TopLeft) << std::hex << C.Color << " bevel " << C.Bevel;
    EXPECT_EQ(BottomRight, C.BottomRight) << std::hex << C.Color << " bevel " << C.Bevel;
  }
}

TEST(ColorPanel, FramesFromTheOutsideIn) {
  // Raised outer bevel, a border of 2 in the panel colour, lowered inner bevel.
  const TColor Face = RGB(100, 150, 200), Light = RGB(164, 214, 255), Dark = RGB(36, 86, 136);
  TColorPanel P(nullptr);
  P.SetBounds(0, 0, 20, 12);
  P.SetColor(Face);
  P.SetBorderWidth(2);
  P.SetBevelInner(bvLowered);
  TBitmap Surface;
  PaintPanel(P, Surface);
  // Outer bevel 1, border 2 and inner bevel 1 take 4 pixels from each side of 20 x 12.
  EXPECT_EQ(P.InnerRect(), Rect(4, 4, 16, 8));
  struct TPix {
    int X, Y;
    TColor Expected;
  };
  const TPix Table[] = {
      {0, 0, Light}, {0, 6, Light}, {19, 6, Dark},  {10, 11, Dark},  // outer, raised
      {1, 1, Face},  {2, 2, Face},  {17, 9, Face},                   // border
      {3, 3, Dark},  {3, 6, Dark},  {16, 6, Light}, {10, 8, Light},  // inner, lowered
      {4, 4, Face},  {15, 7, Face},                                  // the interior
  };
  for (const TPix& X : Table) EXPECT_EQ(Surface.GetPixel(X.X, X.Y), X.Expected) << X.X << ", " << X.Y;
}

TEST(ColorPanel, CaptionIsCentredOnOneLineOfText) {
  TColorPanel P(nullptr);
  P.SetBounds(0, 0, 120, 41);
  // On white the bevels are white and light grey, so black pixels can come from the caption alone.
  P.SetColor(clWhite);
  P.Font()->SetColor(clBlack);
  P.SetCaption("HIH");
  TBitmap Surface;
  PaintPanel(P, Surface);
  TBitmap Scratch(1, 1);
  Scratch.Canvas()->SetFont(P.Font());
  const int H = Scratch.Canvas()->TextHeight("W");
  // The text is centred between rows 1 and 40; a height of 13 would give (41 - 13) / 2 = 14.
  const int Top = (1 + 40 - H) / 2;
  int First = -1, Last = -1;
  for (int Y = 1; Y < 40; ++Y)
    for (int X = 1; X < 119; ++X)
      if (Surface.GetPixel(X, Y) == clBlack) {
        if (First < 0) First = Y;
        Last = Y;
      }
  // Stops here because with no caption Last stays -1 and would pass the upper limit below.
  ASSERT_GE(First, 0) << "no caption drawn";
  EXPECT_GE(First, Top);
  EXPECT_LT(Last, Top + H);
}

TEST(Panel, ClassicFaceUsesTheSystemBevelColours) {
  TCustomPanel P(nullptr);
  P.SetBounds(0, 0, 10, 10);
  P.SetBevelOuter(bvLowered);
  TBitmap Surface;
  PaintPanel(P, Surface);
  EXPECT_EQ(Surface.GetPixel(0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Surface.GetPixel(9, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Surface.GetPixel(5, 5), ColorToRGB(clBtnFace));
}

TEST(ColorPanel, PublishedPropertiesAndDefaults) {
  TColorPanel P(nullptr);
  std::vector<std::string> Names;
  for (const TPropInfo* Prop : P.ClassInfo().Properties()) Names.emplace_back(Prop->Name);
  // A name that is not found gets the position past the end, so a missing first name fails its
  // comparison.
  auto Pos = [&](const char* N) { return std::find(Names.begin(), Names.end(), N) - Names.begin(); };
  EXPECT_LT(Pos("Align"), Pos("Alignment"));
  EXPECT_LT(Pos("BorderStyle"), Pos("Enabled"));
  EXPECT_LT(Pos("Caption"), Pos("Color"));
  EXPECT_LT(Pos("Visible"), Pos("OnClick"));
  for (const char* N : {"Alignment", "BevelInner", "BevelOuter", "BevelWidth", "BorderWidth", "BorderStyle", "Locked",
                        "TabOrder", "TabStop"}) {
    const TPropInfo* Prop = P.ClassInfo().FindProperty(N);
    ASSERT_NE(Prop, nullptr) << N;
    // A new panel holds the default values, so none of these would be written to a layout.
    EXPECT_FALSE(Prop->IsStored(P)) << N;
  }
  EXPECT_NE(FindClass("TColorPanel"), nullptr);
}

}  // namespace
