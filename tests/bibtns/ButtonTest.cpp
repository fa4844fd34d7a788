// The bevel buttons: properties, groups, accelerator, glyph strip and faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/bibtns/bi_btns.h"
#include "controls/bibtns/bi_procs.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/forms/Forms.h"

namespace {

// Exposes the protected drawing steps of the base button.
class TTestButton : public TBI_basebutton {
public:
  using TBI_basebutton::DrawFace;
  using TBI_basebutton::MakeGlyphImage;
  using TBI_basebutton::TBI_basebutton;
};

// Without a backend the buttons draw as on a true-colour display.
class BevelButton : public ::testing::Test {
protected:
  template <class T>
  T* NewButton(TWinControl& Parent, int W = 25, int H = 25) {
    auto* B = new T(&Parent);
    B->SetParent(&Parent);
    B->SetBounds(0, 0, W, H);
    return B;
  }

  TWinControl Window{nullptr};
};

void Fill(TBitmap& B, TColor Color) {
  B.Canvas()->Brush()->SetColor(Color);
  B.Canvas()->FillRect(Rect(0, 0, B.Width(), B.Height()));
}

TEST_F(BevelButton, NewButtonAndPublishedProperties) {
  auto* B = NewButton<TBI_GradientButton>(Window);
  EXPECT_EQ(B->ControlStyle(), (TControlStyle{csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks}));
  auto* Fresh = new TBI_basebutton(&Window);
  EXPECT_EQ(Fresh->Width(), 25);
  EXPECT_EQ(Fresh->Height(), 25);
  EXPECT_TRUE(Fresh->Highlighted());
  EXPECT_FALSE(Fresh->LowColor());

  std::vector<std::string> Names;
  for (const TPropInfo* P : B->ClassInfo().Properties()) Names.emplace_back(P->Name);
  const std::vector<std::string> Own{
      "LightColor",   "ShadowColor", "Glyph",    "DropDownMenu", "GrayedInactive", "Caption",    "Layout",
      "BevelWidth",   "Font",        "Down",     "GroupIndex",   "AllowAllUp",     "Enabled",    "Flat",
      "MarkDropDown", "Spacing",     "Paint256", "Visible",      "OnClick",        "OnDblClick", "OnMouseDown",
      "OnMouseUp",    "OnMouseMove", "ShowHint", "ParentFont",   "Vertical"};
  ASSERT_GE(Names.size(), Own.size());
  EXPECT_EQ(std::vector<std::string>(Names.end() - static_cast<long>(Own.size()), Names.end()), Own);

  // Stored only when they differ from their defaults; the colours always.
  struct TCase {
    const char* Name;
    bool StoredWhenNew;
  };
  for (TCase C : {TCase{"LightColor", true}, TCase{"ShadowColor", true}, TCase{"GrayedInactive", false},
                  TCase{"BevelWidth", false}, TCase{"Down", false}, TCase{"Enabled", false}, TCase{"Spacing", false},
                  TCase{"Vertical", true}})
    EXPECT_EQ(B->ClassInfo().FindProperty(C.Name)->IsStored(*B), C.StoredWhenNew) << C.Name;
  B->SetGrayedInactive(false);
  EXPECT_TRUE(B->ClassInfo().FindProperty("GrayedInactive")->IsStored(*B));
}

TEST_F(BevelButton, GroupRules) {
  TWinControl Other{nullptr};
  TBI_basebutton* G[3];
  for (auto*& B : G) {
    B = NewButton<TBI_basebutton>(Window);
    B->SetGroupIndex(1);
  }
  auto* Elsewhere = NewButton<TBI_basebutton>(Other);
  Elsewhere->SetGroupIndex(1);
  auto* Loose = NewButton<TBI_basebutton>(Window);

  Loose->SetDown(true);  // outside any group: stays up
  EXPECT_FALSE(Loose->Down());

  Elsewhere->SetDown(true);
  G[0]->SetDown(true);
  G[1]->SetDown(true);  // releases the first, not the button under another parent
  EXPECT_FALSE(G[0]->Down());
  EXPECT_TRUE(G[1]->Down());
  EXPECT_FALSE(G[2]->Down());
  EXPECT_TRUE(Elsewhere->Down());

  // A click does not make a group button Down.
  int Clicks = 0;
  G[2]->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  G[2]->MouseDown(mbLeft, {ssLeft}, 3, 3);
  G[2]->MouseUp(mbLeft, {}, 3, 3);
  G[2]->Click();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(G[2]->Down());
  EXPECT_TRUE(G[1]->Down());

  G[1]->SetGroupIndex(0);  // leaving the group releases it
  EXPECT_FALSE(G[1]->Down());
}

TEST_F(BevelButton, AcceleratorPressesReleasesAndClicks) {
  auto* B = NewButton<TBI_GradientButton>(Window);
  B->SetCaption("&Add");
  std::vector<std::string> Log;
  B->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    Log.push_back("down " + std::to_string(Button == mbLeft && Shift.Contains(ssLeft)) + " " + std::to_string(X) + "," +
                  std::to_string(Y));
  });
  B->OnMouseUp = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int X, int Y) {
    Log.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
  });
  B->OnClick = TNotifyEvent([&](TObject*) { Log.push_back("click"); });

  const TPoint P = B->ScreenToClient(GetCursorPos());
  const std::string At = std::to_string(P.X) + "," + std::to_string(P.Y);
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', 0), 1);
  EXPECT_EQ(Log, (std::vector<std::string>{"down 1 " + At, "up " + At, "click"}));
  EXPECT_EQ(B->State(), bisUp);

  // Not the accelerator, or a disabled or hidden button: the key is not taken.
  Log.clear();
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'X', 0), 0);
  B->SetEnabled(false);
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', 0), 0);
  B->SetEnabled(true);
  B->SetVisible(false);
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', 0), 0);
  EXPECT_TRUE(Log.empty());
}

TEST(BevelButtonInAWindow, AcceleratorStopsWhenTheInputBetweenItsStepsTakesTheButton) {
  // The accelerator lets waiting input run before the press, between press
  // and release, and before the click. That input may free the button (its
  // window closed and freed), hide it or disable it: the steps after that
  // do not run, and the key stays taken. Under AddressSanitizer a step run
  // on the freed button fails the test.
  InstallBackend(std::make_unique<THeadlessBackend>());
  auto* H = static_cast<THeadlessBackend*>(Backend());
  enum TWhat { Free, Hide, Disable };
  for (const bool BeforePress : {true, false})
    for (const TWhat What : {Free, Hide, Disable}) {
      SCOPED_TRACE(std::string(BeforePress ? "before the press " : "between press and release ") +
                   std::to_string(What));
      auto* Form = new TForm(Application);
      Form->SetBorderStyle(bsNone);
      Form->SetBounds(100, 100, 200, 100);
      auto* B = new TBI_GradientButton(Form);
      B->SetParent(Form);
      B->SetBounds(10, 10, 80, 25);
      B->SetCaption("&Add");
      Form->Show();
      std::vector<std::string> Log;
      // A move of the pointer over the window, handled as waiting input.
      Form->OnMouseMove = TMouseMoveEvent([&](TObject*, TShiftState, int, int) {
        if (!B) return;
        Log.push_back("input");
        if (What == Free) {
          delete B;
          B = nullptr;
        } else if (What == Hide) {
          B->SetVisible(false);
        } else {
          B->SetEnabled(false);
        }
      });
      const auto Move = [&] { H->MouseMove(250, 180); };
      if (BeforePress) Move();
      B->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) {
        Log.push_back("press");
        if (!BeforePress) Move();
      });
      B->OnMouseUp = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("release"); });
      B->OnClick = TNotifyEvent([&](TObject*) { Log.push_back("click"); });
      EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'a', 0), 1);
      const std::vector<std::string> Expected =
          BeforePress ? std::vector<std::string>{"input"} : std::vector<std::string>{"press", "input"};
      EXPECT_EQ(Log, Expected);
      if (B) {
        EXPECT_EQ(B->State(), bisUp);  // not left pressed
      }
      delete Form;
    }
  InstallBackend(nullptr);
}

TEST_F(BevelButton, DisabledButtonStillGetsTheMouseButShowsNoPress) {
  auto* B = NewButton<TBI_GradientButton>(Window);
  B->SetEnabled(false);
  EXPECT_FALSE(B->Enabled());
  EXPECT_FALSE(static_cast<TControl*>(B)->Enabled());  // one flag, whoever asks
  EXPECT_TRUE(B->TakesPointerWhenDisabled());
  int Downs = 0;
  B->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; });
  B->MouseDown(mbLeft, {ssLeft}, 5, 5);
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(B->State(), bisUp);
}

// A strip of Count 16 x 16 images in Colors, each with a fuchsia bottom row
// (the strip's transparent colour is its bottom-left pixel).
void MakeStrip(TBitmap& S, std::vector<TColor> Colors, int Width = 0) {
  S.SetSize(Width ? Width : 16 * static_cast<int>(Colors.size()), 16);
  for (int X = 0; X < S.Width(); ++X)
    for (int Y = 0; Y < 16; ++Y) S.SetPixel(X, Y, Y == 15 ? clFuchsia : Colors[static_cast<std::size_t>(X / 16)]);
}

TEST_F(BevelButton, GlyphStripImageChosenByState) {
  struct TCase {
    std::vector<TColor> Strip;
    bool Enabled, Pressed;
    TColor Expected;
  };
  const TCase Cases[] = {
      {{clRed, clLime, clBlue}, true, false, clRed},
      {{clRed, clLime, clBlue}, false, false, clLime},  // disabled: the second
      {{clRed, clLime, clBlue}, true, true, clBlue},    // pressed: the third
      {{clRed}, false, false, clRed},                   // one image serves every state
      {{clRed}, true, true, clRed},
      {{clRed, clLime}, true, true, clRed},  // no third image
  };
  for (const TCase& C : Cases) {
    auto* B = NewButton<TTestButton>(Window);
    TBitmap S;
    MakeStrip(S, C.Strip);
    B->SetGlyph(&S);
    B->SetEnabled(C.Enabled);
    if (C.Pressed) B->MouseDown(mbLeft, {ssLeft}, 1, 1);
    EXPECT_EQ(B->GlyphWidth(), 16);
    EXPECT_EQ(B->NumGlyphs(), C.Strip.size());
    TBitmap Face(25, 25);
    Fill(Face, clWhite);
    B->DrawFace(&Face);
    // No caption: the glyph's left is 25 / 2 + 16 / 2 + 1 - 1 - 16 = 4, its top 12 - 8 = 4.
    EXPECT_EQ(Face.GetPixel(4, 4), C.Expected);
    EXPECT_EQ(Face.GetPixel(19, 18), C.Expected);
    EXPECT_NE(Face.GetPixel(12, 19), C.Expected);  // the transparent bottom row
  }

  // On a new button a strip that is not a whole number of squares is one image.
  auto* B = NewButton<TTestButton>(Window);
  TBitmap Wide;
  MakeStrip(Wide, {clRed, clRed}, 20);
  B->SetGlyph(&Wide);
  EXPECT_EQ(B->GlyphWidth(), 20);
  EXPECT_EQ(B->NumGlyphs(), 0);
  // A layout fills the glyph's pixels directly; Loaded derives the rest.
  TBitmap Strip;
  MakeStrip(Strip, {clRed, clLime, clBlue});
  B->Glyph()->Assign(&Strip);
  B->Loaded();
  EXPECT_EQ(B->NumGlyphs(), 3);
  EXPECT_EQ(B->GlyphWidth(), 16);
  EXPECT_EQ(B->GlyphTransparentColor(), clFuchsia | clPaletteRelative);
  B->SetGlyph(nullptr);
  EXPECT_EQ(B->GlyphWidth(), 0);
  EXPECT_TRUE(B->Glyph()->Empty());
}

TEST_F(BevelButton, FlatButtonFrameAndGrayedGlyphFollowTheMouse) {
  const TColor Light = RGB(250, 240, 230);
  const TColor Shadow = RGB(20, 30, 40);
  auto* B = NewButton<TTestButton>(Window);
  B->SetFlat(true);
  B->SetLightColor(Light);
  B->SetShadowColor(Shadow);
  TBitmap S;
  MakeStrip(S, {RGB(200, 100, 0)});  // brightness 300: LightColor when grayed
  S.SetPixel(0, 0, clFuchsia);       // the grey-out keeps the colour at (0, 0)
  B->SetGlyph(&S);

  auto Face = [&] {
    TBitmap F(25, 25);
    Fill(F, clWhite);
    B->DrawFace(&F);
    return std::vector<TColor>{F.GetPixel(0, 0), F.GetPixel(24, 24), F.GetPixel(8, 8)};
  };
  // Outside: no frame, the glyph in four tones.
  EXPECT_EQ(Face(), (std::vector<TColor>{clWhite, clWhite, Light}));
  B->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(Face(), (std::vector<TColor>{Light, Shadow, RGB(200, 100, 0)}));
  B->MouseDown(mbLeft, {ssLeft}, 3, 3);
  EXPECT_EQ(Face(), (std::vector<TColor>{Shadow, Light, RGB(200, 100, 0)}));
  B->MouseUp(mbLeft, {}, 3, 3);
  B->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(B->Highlighted());
  EXPECT_EQ(Face(), (std::vector<TColor>{clWhite, clWhite, Light}));
}

TEST_F(BevelButton, SystemBevelIsTwoPixelsWhateverTheBevelWidth) {
  const TColor Highlight = ColorToRGB(clBtnHighlight);
  struct TCase {
    int BevelWidth;
    TColor At0, At1;
  };
  for (TCase C : {TCase{0, clWhite, clWhite}, TCase{1, Highlight, clWhite}, TCase{5, Highlight, clWhite}}) {
    auto* B = NewButton<TTestButton>(Window);
    B->SetBevelWidth(C.BevelWidth);
    TBitmap F(25, 25);
    Fill(F, clWhite);
    B->DrawFace(&F);
    EXPECT_EQ(F.GetPixel(0, 10), C.At0) << C.BevelWidth;
    EXPECT_EQ(F.GetPixel(1, 10), C.At1) << C.BevelWidth;
  }
}

TEST_F(BevelButton, DropDownMarkAndMenuRemoval) {
  auto* Menu = new TPopupMenu(&Window);
  auto* B = NewButton<TTestButton>(Window, 40, 25);
  auto Face = [&] {
    TBitmap F(40, 25);
    Fill(F, clWhite);
    B->DrawFace(&F);
    return F.SaveToBytes();
  };
  const auto Plain = Face();
  B->SetDropDownMenu(Menu);
  TBitmap Marked(40, 25);
  Fill(Marked, clWhite);
  B->DrawFace(&Marked);
  // The mark stands 2 pixels right of the (empty) caption at 40 / 2 + 1: a 4 x 3 triangle.
  TRect Box{1000, 1000, -1, -1};
  TBitmap Reference(40, 25);
  Fill(Reference, clWhite);
  B->SetMarkDropDown(false);
  B->DrawFace(&Reference);
  EXPECT_EQ(Reference.SaveToBytes(), Plain);  // no mark, the menu still there
  for (int Y = 0; Y < 25; ++Y)
    for (int X = 0; X < 40; ++X)
      if (Marked.GetPixel(X, Y) != Reference.GetPixel(X, Y))
        Box =
            Rect(std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1), std::max(Box.Bottom, Y + 1));
  EXPECT_EQ(Box.Left, 23);
  EXPECT_EQ(RectWidth(Box), 4);
  EXPECT_EQ(RectHeight(Box), 3);

  B->SetMarkDropDown(true);
  delete Menu;  // the button is told and lets go of it
  EXPECT_EQ(B->DropDownMenu(), nullptr);
  EXPECT_EQ(Face(), Plain);
}

TEST_F(BevelButton, GradientColumnsAndRows) {
  struct TCase {
    bool Vertical;
    int W, H;
    int X, Y;
    TColor Expected;
  };
  const TCase Cases[] = {
      {false, 193, 17, 0, 8, RGB(255, 255, 255)},
      {false, 193, 17, 1, 8, RGB(254, 254, 254)},
      {false, 193, 17, 192, 8, RGB(129, 129, 129)},
      {true, 30, 17, 10, 0, RGB(255, 255, 255)},
      {true, 30, 17, 10, 1, RGB(255 - 7, 255 - 7, 255 - 7)},         // 127 / 17 = 7.47
      {true, 30, 17, 10, 16, RGB(255 - 120, 255 - 120, 255 - 120)},  // 119.53
  };
  for (const TCase& C : Cases) {
    auto* B = NewButton<TBI_GradientButton>(Window, C.W, C.H);
    B->SetBevelWidth(0);
    B->SetLightColor(clWhite);
    B->SetShadowColor(clGray);
    B->SetVertical(C.Vertical);
    TBitmap Face;
    B->ComposeFace(&Face);
    EXPECT_EQ(Face.GetPixel(C.X, C.Y), C.Expected) << C.X << ", " << C.Y;
  }
  // One colour when both ends are the same.
  auto* Plain = NewButton<TBI_GradientButton>(Window, 40, 10);
  Plain->SetBevelWidth(0);
  Plain->SetLightColor(clTeal);
  Plain->SetShadowColor(clTeal);
  TBitmap Face;
  Plain->ComposeFace(&Face);
  for (int X : {0, 17, 39}) EXPECT_EQ(Face.GetPixel(X, 5), clTeal);
}

TEST_F(BevelButton, LowColourDisplaysShowButtonFaceUnlessPaint256) {
  // Made while the backend answers 8 bits: the buttons keep that for life.
  auto LowColour = std::make_unique<THeadlessBackend>();
  LowColour->SetScreenBitsPerPixel(8);
  InstallBackend(std::move(LowColour));
  auto* G = NewButton<TBI_GradientButton>(Window, 40, 20);
  auto* P = NewButton<TBI_PlasmaButton>(Window, 40, 20);
  InstallBackend(nullptr);
  EXPECT_TRUE(G->LowColor());
  EXPECT_TRUE(P->LowColor());
  for (TBI_basebutton* B : std::initializer_list<TBI_basebutton*>{G, P}) {
    B->SetBevelWidth(0);
    // Red to blue never passes through the grey of the button face.
    B->SetLightColor(clRed);
    B->SetShadowColor(clBlue);
    TBitmap Face;
    B->ComposeFace(&Face);
    EXPECT_EQ(Face.GetPixel(20, 10), ColorToRGB(clBtnFace));
    B->SetPaint256(true);
    B->ComposeFace(&Face);
    EXPECT_NE(Face.GetPixel(20, 10), ColorToRGB(clBtnFace));
  }
}

TEST_F(BevelButton, PlasmaPlacementCropsOrSqueezes) {
  struct TCase {
    int W, H;
    bool Scaled;
  };
  for (TCase C : {TCase{81, 25, false}, TCase{200, 25, true}, TCase{25, 150, true}}) {
    auto* B = NewButton<TBI_PlasmaButton>(Window, C.W, C.H);
    B->SetBevelWidth(0);
    B->SetLightColor(16512);
    B->SetShadowColor(33023);
    B->MakePlasma(2024);
    TBitmap Face;
    B->ComposeFace(&Face);
    TBitmap Expected(C.W, C.H);
    if (C.Scaled)
      Expected.Canvas()->StretchDraw(Rect(0, 0, C.W, C.H), B->Plasma());
    else
      Expected.Canvas()->Draw(0, 0, B->Plasma());
    EXPECT_EQ(Face.SaveToBytes(), Expected.SaveToBytes()) << C.W << " x " << C.H;
  }
}

TEST_F(BevelButton, PlasmaIsMadeAgainOnlyWhenAColourChanges) {
  auto* B = NewButton<TBI_PlasmaButton>(Window, 81, 25);
  B->MakePlasma(31337);
  const TPlasmaHeightMap Seeded = B->HeightMap();
  B->SetLightColor(B->LightColor());
  B->SetShadowColor(B->ShadowColor());
  EXPECT_EQ(B->HeightMap(), Seeded);

  B->SetLightColor(clRed);
  const TPlasmaPalette Palette = BuildPlasmaPalette(clRed, B->ShadowColor());
  // Height-map cell (0, 0) is the image's bottom-left pixel.
  EXPECT_EQ(B->Plasma()->GetPixel(0, 149), Palette[B->HeightMap()[0][0]]);
  EXPECT_EQ(Palette[0], clRed);
}

}  // namespace
