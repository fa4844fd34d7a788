// The colour button as a control: properties, mouse, groups, keys, sounds
// and its paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/clrpanel/ClrPanel.h"
#include "controls/colorbtns/APIMan.h"
#include "controls/colorbtns/ColorBtns.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Resources.h"
#include "vcl/core/Streaming.h"
#include "vcl/forms/Forms.h"

namespace {

// Records what the buttons play instead of playing it.
class SoundLog {
public:
  // Installs a handler that refers to this object and keeps the previous one for the destructor to
  // restore.
  SoundLog() {
    FPrevious = SetSoundOutput([this](const TSoundRequest& R) {
      // A file is logged under its name, a resource as its byte count, so HoverWav appears as
      // "resource:12".
      Played.push_back(R.FileName.empty() ? "resource:" + std::to_string(R.Data.size()) : R.FileName);
    });
  }
  // Must run before the object is gone, or the installed handler would write to a dead log.
  ~SoundLog() { SetSoundOutput(std::move(FPrevious)); }
  std::vector<std::string> Played;

private:
  TSoundOutput FPrevious;
};

const std::uint8_t HoverWav[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

// A parent with buttons on it; clicks and double-clicks are counted.
class ButtonBench : public ::testing::Test {
protected:
  // Makes a button owned by Parent, 30 pixels below the one before so that the 25-pixel-high
  // buttons do not overlap. Group 0 means no group. OnClick records the button itself, which lets
  // tests check who clicked and in what order.
  TColor95Button* Add(int GroupIndex = 0) {
    auto* B = new TColor95Button(&Parent);
    B->SetParent(&Parent);
    B->SetBounds(0, 30 * static_cast<int>(Buttons.size()), 40, 25);
    B->SetGroupIndex(GroupIndex);
    B->OnClick = TNotifyEvent([this, B](TObject*) { Clicks.push_back(B); });
    B->OnDblClick = TNotifyEvent([this](TObject*) { ++DblClicks; });
    Buttons.push_back(B);
    return B;
  }
  // Sends the message straight to the control, past the queue and the search for the control under
  // the mouse; X and Y count from the button's corner. Msg can be replaced to send a double click.
  static void Press(TColor95Button* B, int X = 5, int Y = 5, std::uint32_t Msg = WM_LBUTTONDOWN) {
    B->Perform(Msg, ShiftToWParam({ssLeft}), PointToLParam({X, Y}));
  }
  // The shift state is 0 because the left button is no longer held at the release.
  static void Release(TColor95Button* B, int X = 5, int Y = 5) { B->Perform(WM_LBUTTONUP, 0, PointToLParam({X, Y})); }
  static void ClickOn(TColor95Button* B) {
    Press(B);
    Release(B);
  }

  // Owns the buttons; the two vectors below just point to them.
  TWinControl Parent{nullptr};
  std::vector<TColor95Button*> Buttons;
  std::vector<TColor95Button*> Clicks;
  int DblClicks = 0;
};

TEST_F(ButtonBench, NewButtonValuesAndStoredDefaults) {
  TColor95Button* B = Add();
  EXPECT_EQ(B->Width(), 40);
  // With no owner to take a colour from, this button shows the constructor's own values.
  TColor95Button Fresh(nullptr);
  EXPECT_EQ(Fresh.BoundsRect(), Rect(0, 0, 25, 25));
  EXPECT_EQ(Fresh.ControlStyle(), (TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks}));
  EXPECT_EQ(Fresh.Color(), clBlack);
  EXPECT_EQ(Fresh.Style(), bsNew);
  EXPECT_EQ(Fresh.Options(), (TButtonOptions{boShowMouseFocus, boDitherPattern, boAutoBlackWhiteText}));
  EXPECT_EQ(Fresh.Layout(), blGlyphLeft);
  EXPECT_EQ(Fresh.Margin(), -1);
  EXPECT_EQ(Fresh.Spacing(), 4);
  EXPECT_EQ(Fresh.NumGlyphs(), 1);
  EXPECT_TRUE(Fresh.ParentFont());
  EXPECT_EQ(Fresh.PressState(), bstUp);

  // The published properties in stored order; Color, Style and Options are
  // always written, the rest only when they differ from the new button's.
  std::vector<std::string> Names;
  std::vector<std::string> Stored;
  for (const TPropInfo* P : Fresh.ClassInfo().Properties()) {
    Names.emplace_back(P->Name);
    // Events are listed by name but never asked whether they are stored.
    if (P->Kind != TPropKind::Event && P->IsStored(Fresh)) Stored.emplace_back(P->Name);
  }
  const std::vector<std::string> Own{
      "AllowAllUp", "GroupIndex", "Down",           "Caption",     "Enabled",   "Font",    "Glyph",
      "Layout",     "SoundClick", "SoundMouseOver", "Margin",      "NumGlyphs", "Color",   "Style",
      "Options",    "ParentFont", "ParentShowHint", "ShowHint",    "Spacing",   "Visible", "OnOwnerDraw",
      "OnClick",    "OnDblClick", "OnMouseDown",    "OnMouseMove", "OnMouseUp"};
  // Keeps the iterator arithmetic below from reaching before the start of Names.
  ASSERT_GE(Names.size(), Own.size());
  // Inherited entries may come first, so the list is compared from its end.
  EXPECT_EQ(std::vector<std::string>(Names.end() - static_cast<long>(Own.size()), Names.end()), Own);
  for (const char* Always : {"Color", "Style", "Options"})
    EXPECT_NE(std::find(Stored.begin(), Stored.end(), Always), Stored.end()) << Always;
  for (const char* Never :
       {"AllowAllUp", "GroupIndex", "Down", "Glyph", "Layout", "SoundClick", "Margin", "NumGlyphs", "Spacing"})
    EXPECT_EQ(std::find(Stored.begin(), Stored.end(), Never), Stored.end()) << Never;
  EXPECT_NE(FindClass("TColor95Button"), nullptr);
}

TEST_F(ButtonBench, TakesTheColourOfAFormOrColourPanelOwner) {
  TForm Form(nullptr);
  Form.SetColor(clGreen);
  auto* OnForm = new TColor95Button(&Form);
  EXPECT_EQ(OnForm->Color(), clGreen);
  TColorPanel Panel(nullptr);
  Panel.SetColor(clMaroon);
  // Being owned is enough for the colour to be taken; no parent has been set.
  auto* OnPanel = new TColor95Button(&Panel);
  EXPECT_EQ(OnPanel->Color(), clMaroon);
  // The glyph keeps a face colour of its own, which has to follow the button's.
  EXPECT_EQ(OnPanel->ButtonGlyph()->FaceColor(), clMaroon);
  TColor95Button Alone(nullptr);
  EXPECT_EQ(Alone.Color(), clBlack);
}

TEST_F(ButtonBench, SetterRangesAreGuarded) {
  TColor95Button* B = Add();
  B->SetMargin(-5);
  // A margin below -1 is raised to -1.
  EXPECT_EQ(B->Margin(), -1);
  B->SetMargin(3);
  EXPECT_EQ(B->Margin(), 3);
  B->SetNumGlyphs(9);
  // Nine is cut to 4, the largest count, whereas the 0 that follows is ignored and leaves 4 in
  // place.
  EXPECT_EQ(B->NumGlyphs(), 4);
  B->SetNumGlyphs(0);
  EXPECT_EQ(B->NumGlyphs(), 4);
  B->SetDown(true);
  EXPECT_FALSE(B->Down()) << "no group, no down";
}

TEST_F(ButtonBench, PressAndReleaseInsideClicksOnceDraggingOutDoesNot) {
  TColor95Button* B = Add();
  // A sound that cannot be found must not disturb the click.
  B->SetSoundClick("no such sound");
  Press(B);
  EXPECT_EQ(B->PressState(), bstPressed);
  EXPECT_TRUE(B->Tracking());
  // The button is 40 x 25, so its last row is 24. Row 25 still counts as inside, while column 40,
  // used further down, does not.
  B->Perform(WM_MOUSEMOVE, 0, PointToLParam({39, 25}));  // the row below still counts
  EXPECT_EQ(B->PressState(), bstPressed);
  Release(B, 39, 25);
  EXPECT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(B->PressState(), bstUp);

  Press(B);
  B->Perform(WM_MOUSEMOVE, 0, PointToLParam({40, 5}));
  EXPECT_EQ(B->PressState(), bstUp);
  // A release outside ends the tracking without a click, so the count stays at 1.
  Release(B, 40, 5);
  EXPECT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(B->PressState(), bstUp);
  EXPECT_FALSE(B->Tracking());
}

TEST_F(ButtonBench, GroupKeepsOneButtonDown) {
  TColor95Button* A = Add(1);
  TColor95Button* B = Add(1);
  TColor95Button* C = Add(1);
  A->SetDown(true);
  // A chosen group button rests in bstLatched, unlike a button held by the mouse, which is
  // bstPressed.
  EXPECT_EQ(A->PressState(), bstLatched);

  // Choosing B raises A, since without AllowAllUp the group has exactly one button down.
  ClickOn(B);
  EXPECT_TRUE(B->Down());
  EXPECT_FALSE(A->Down());
  EXPECT_FALSE(C->Down());
  EXPECT_EQ(A->PressState(), bstUp);
  EXPECT_EQ(B->PressState(), bstLatched);

  // Clicking the chosen button keeps it down but still clicks.
  ClickOn(B);
  EXPECT_TRUE(B->Down());
  EXPECT_EQ(B->PressState(), bstLatched);
  // A is missing here because SetDown changes the state without clicking.
  EXPECT_EQ(Clicks, (std::vector<TColor95Button*>{B, B}));
  B->SetDown(false);
  EXPECT_TRUE(B->Down()) << "cannot be raised directly";

  // AllowAllUp set on one button spreads to the group.
  C->SetAllowAllUp(true);
  EXPECT_TRUE(A->AllowAllUp());
  EXPECT_TRUE(B->AllowAllUp());
  // With AllowAllUp set, clicking the button that is down raises it and leaves the group with none
  // down.
  ClickOn(B);
  EXPECT_FALSE(B->Down());
  EXPECT_EQ(B->PressState(), bstUp);
  for (TColor95Button* X : Buttons) EXPECT_FALSE(X->Down());
  EXPECT_EQ(Clicks.size(), 3u);
}

TEST_F(ButtonBench, DoubleClickRaisesOnDblClickOnlyOnADownButton) {
  struct TCase {
    bool InGroupAndDown;
    int Clicks, DblClicks;
  };
  // Both cases end with two clicks; the double click adds its own event only in the second, where
  // the button is already down.
  for (const TCase C : {TCase{false, 2, 0}, TCase{true, 2, 1}}) {
    TColor95Button* B = Add(C.InGroupAndDown ? 7 : 0);
    B->SetDown(C.InGroupAndDown);
    // In the group case this keeps the button down after the first click, so the double click
    // still finds it down.
    B->SetAllowAllUp(false);
    // The counters belong to the fixture and would carry over from the first case.
    Clicks.clear();
    DblClicks = 0;
    Press(B);
    Release(B);
    Press(B, 5, 5, WM_LBUTTONDBLCLK);
    Release(B);
    EXPECT_EQ(static_cast<int>(Clicks.size()), C.Clicks) << "down " << C.InGroupAndDown;
    EXPECT_EQ(DblClicks, C.DblClicks) << "down " << C.InGroupAndDown;
  }
}

TEST_F(ButtonBench, AcceleratorClicksOnlyWhenEnabled) {
  TColor95Button* B = Add();
  B->SetCaption("&Help");
  // The result 1 says the key was taken and 0 that it was not. Letter case does not matter: 'h'
  // matches the caption's "&H".
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'h', 0), 1);
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'x', 0), 0);
  EXPECT_EQ(Clicks.size(), 1u);
  EXPECT_FALSE(B->Down());
  B->SetEnabled(false);
  // The state changes as soon as the button is disabled, with no paint in between.
  EXPECT_EQ(B->PressState(), bstDisabled);
  EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'H', 0), 0);
  EXPECT_EQ(Clicks.size(), 1u);
}

TEST_F(ButtonBench, HoverSoundPlaysOncePerEntry) {
  RegisterResource("HOVERWAV", HoverWav);
  SoundLog Log;
  TColor95Button* B = Add();
  // Registered in capitals and asked for in small letters: the resource name is matched without
  // regard to case.
  B->SetSoundMouseOver("hoverwav");
  B->Perform(CM_MOUSEENTER, 0, 0);
  B->Perform(WM_MOUSEMOVE, 0, PointToLParam({6, 6}));
  // A second enter with no leave before it is still the same visit and plays nothing.
  B->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(B->Hovering());
  EXPECT_EQ(Log.Played.size(), 1u);
  // Leaving ends the visit, so the next enter plays again.
  B->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(B->Hovering());
  B->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(Log.Played, (std::vector<std::string>{"resource:12", "resource:12"}));

  // Without the option, or disabled, there is no hover look and no sound.
  TColor95Button* Quiet = Add();
  Quiet->SetSoundMouseOver("hoverwav");
  // Replaces the whole option set, which drops boShowMouseFocus and with it the hover look.
  Quiet->SetOptions({boDitherPattern});
  Quiet->Perform(CM_MOUSEENTER, 0, 0);
  TColor95Button* Off = Add();
  Off->SetSoundMouseOver("hoverwav");
  Off->SetEnabled(false);
  Off->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(Quiet->Hovering() || Off->Hovering());
  EXPECT_EQ(Log.Played.size(), 2u);
}

TEST(PlaySoundByName, FileThenResourceElseSilent) {
  SoundLog Log;
  const auto Dir = std::filesystem::temp_directory_path() / "pellox-colorbtns-sound";
  std::filesystem::create_directories(Dir);
  const std::string File = (Dir / "click.wav").string();
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before it is played.
  std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(HoverWav), sizeof HoverWav);
  RegisterResource("CLICKRES", HoverWav);

  EXPECT_TRUE(PlaySoundByName(File));
  EXPECT_TRUE(PlaySoundByName("clickres"));
  EXPECT_FALSE(PlaySoundByName(""));
  EXPECT_FALSE(PlaySoundByName((Dir / "missing.wav").string()));
  EXPECT_FALSE(PlaySoundByName(Dir.string())) << "a directory is not a sound";
  // Only the two names that were found reach the output, in call order; the file goes by its path,
  // the resource by its data.
  EXPECT_EQ(Log.Played, (std::vector<std::string>{File, "resource:12"}));
  // The checks above do not leave the test when they fail, so the directory is removed in that
  // case too.
  std::filesystem::remove_all(Dir);
}

TEST_F(ButtonBench, ClickSoundPlaysOnEveryClick) {
  RegisterResource("CLICKWAV", HoverWav);
  SoundLog Log;
  TColor95Button* B = Add();
  B->SetSoundClick("ClickWav");
  ClickOn(B);
  B->SetCaption("&Go");
  // The accelerator makes the same sound as the mouse click, which brings the count to two.
  B->Perform(CM_DIALOGCHAR, 'g', 0);
  EXPECT_EQ(Log.Played.size(), 2u);
}

TEST(ColorButtonLayout, ReadsAndWritesItsProperties) {
  // GroupIndex stands before Down because a button without a group cannot be down.
  const char* Text = R"(object Form2: TForm
  object Color95Button1: TColor95Button
    Left = 0
    Top = 208
    Width = 65
    Height = 33
    GroupIndex = 2
    Down = True
    Caption = 'Help'
    Margin = 3
    Color = clGreen
    Style = bsGradient
    Options = [boShowMouseFocus, boRepeatable]
  end
end
)";
  TForm Form(nullptr);
  // The text's root is read into the existing form, and the button in it is created by its class
  // name.
  ReadComponent(ParseLayoutText(Text, "test"), Form, "test");
  auto* B = dynamic_cast<TColor95Button*>(Form.FindComponent("Color95Button1"));
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Parent(), &Form);
  EXPECT_TRUE(B->Down());
  EXPECT_EQ(B->PressState(), bstLatched);
  EXPECT_EQ(B->Color(), clGreen);
  EXPECT_EQ(B->ButtonGlyph()->FaceColor(), clGreen) << "Loaded readies the glyph's colour";
  EXPECT_EQ(B->Style(), bsGradient);
  EXPECT_EQ(B->Options(), (TButtonOptions{boShowMouseFocus, boRepeatable}));
  EXPECT_EQ(B->Margin(), 3);

  // The form is written back to text: what differs from a new button must appear, and what was
  // left at its default must not.
  const std::string Written = WriteLayoutText(WriteComponent(Form));
  for (const char* Line : {"Color = clGreen", "Style = bsGradient", "Options = [boShowMouseFocus, boRepeatable]",
                           "Down = True", "Margin = 3"})
    EXPECT_NE(Written.find(Line), std::string::npos) << Line << " in\n" << Written;
  for (const char* Absent : {"Layout", "Spacing", "NumGlyphs", "AllowAllUp", "Glyph"})
    EXPECT_EQ(Written.find(Absent), std::string::npos) << Absent << " in\n" << Written;

  // A glyph strip and its sub-image count travel with the layout.
  TBitmap Strip(32, 16);
  // Column 20 lies in the second of the two 16-pixel images, so the whole strip has to survive the
  // round trip.
  Strip.SetPixel(20, 5, clRed);
  B->SetGlyph(&Strip);
  // The count comes from the strip's shape: 32 wide by 16 high gives 2.
  ASSERT_EQ(B->NumGlyphs(), 2);
  const std::string WithGlyph = WriteLayoutText(WriteComponent(Form));
  // A second, empty form makes sure that the values come from the text and not from the first
  // button.
  TForm Copy(nullptr);
  ReadComponent(ParseLayoutText(WithGlyph, "copy"), Copy, "copy");
  auto* C = dynamic_cast<TColor95Button*>(Copy.FindComponent("Color95Button1"));
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->NumGlyphs(), 2);
  EXPECT_EQ(C->Glyph()->Width(), 32);
  EXPECT_EQ(C->Glyph()->GetPixel(20, 5), clRed);
}

// ---- Paint ----

class ButtonPaint : public ButtonBench {
protected:
  // Clears the surface to a colour the tests do not expect, so that unpainted pixels stand out,
  // and then paints the button at the origin. The same Surface is returned each time, so a
  // reference kept from an earlier call shows the newest paint.
  TBitmap& Paint(TColor95Button* B) {
    Surface.SetSize(B->Width(), B->Height());
    Surface.Canvas()->Brush()->SetColor(0x123456);
    Surface.Canvas()->FillRect(Rect(0, 0, B->Width(), B->Height()));
    B->PaintTo(&Surface, Point(0, 0), Rect(0, 0, B->Width(), B->Height()));
    return Surface;
  }
  TBitmap Surface;
};

TEST_F(ButtonPaint, LatchedTabShowsTheDitherOnlyWithTheOption) {
  for (bool Dither : {true, false}) {
    TColor95Button* B = Add(1);
    B->SetBounds(0, 0, 30, 20);
    B->SetColor(0x008000);
    B->SetStyle(bsTab);
    B->SetOptions(Dither ? TButtonOptions{boDitherPattern} : TButtonOptions{});
    B->SetDown(true);
    TBitmap& S = Paint(B);
    // Content pressed (3, 3, 27, 17), one pixel shorter at right and bottom.
    const TColor Light = Dither ? 0x80FF80 : 0x008000;
    // The pattern is light where x + y is even: 3 + 3 is light and 4 + 3 is face. Without the
    // option Light equals the face, so the same checks expect a plain fill.
    EXPECT_EQ(S.GetPixel(3, 3), Light);
    EXPECT_EQ(S.GetPixel(4, 3), TColor{0x008000});
    EXPECT_EQ(S.GetPixel(25, 15), Light);
    // 26 + 10 is even, so this pixel would be light if the pattern reached this far; the same goes
    // for (10, 16) below.
    EXPECT_EQ(S.GetPixel(26, 10), TColor{0x008000}) << "past the shortened content";
    EXPECT_EQ(S.GetPixel(10, 16), TColor{0x008000}) << "past the shortened content";
    B->SetDown(false);
  }
}

TEST_F(ButtonPaint, HoveredGradientIsAFlatLighterFillUnlessPressed) {
  TColor95Button* B = Add();
  B->SetBounds(0, 0, 40, 25);
  B->SetColor(0x808080);
  B->SetStyle(bsGradient);
  B->Perform(CM_MOUSEENTER, 0, 0);
  TBitmap& S = Paint(B);
  // Hovering lightens each channel by 24: 0x80 + 0x18 = 0x98. Points near two corners and in the
  // middle show that the fill is flat.
  for (TPoint P : {Point(2, 2), Point(20, 12), Point(37, 22)}) EXPECT_EQ(S.GetPixel(P.X, P.Y), TColor{0x989898});
  EXPECT_EQ(S.GetPixel(1, 1), TColor{0x989898}) << "the gradient's first band, Br 24";
  EXPECT_EQ(S.GetPixel(0, 0), TColor{0x989898}) << "the frame";

  // The mouse is still over the button, but pressing takes precedence and brings the gradient
  // back.
  Press(B);
  Paint(B);
  EXPECT_EQ(S.GetPixel(20, 1), TColor{0x808080}) << "pressed gradient starts at the face";
  EXPECT_NE(S.GetPixel(20, 20), TColor{0x989898});
  Release(B);
}

TEST_F(ButtonPaint, OwnerDrawPlacesTheGlyphInTheHandlersRectangle) {
  TColor95Button* B = Add();
  B->SetBounds(0, 0, 40, 20);
  B->SetColor(0x808080);
  TBitmap Glyph(4, 4);
  Glyph.Canvas()->Brush()->SetColor(clRed);
  Glyph.Canvas()->FillRect(Rect(0, 0, 4, 4));
  Glyph.SetPixel(0, 3, clWhite);  // the transparent colour
  B->SetGlyph(&Glyph);
  B->SetStyle(bsOwnerDraw);

  // Without a handler the face is bsNew's; the glyph centred in (2, 2, 38, 18).
  TBitmap& S = Paint(B);
  EXPECT_EQ(S.GetPixel(1, 1), TColor{0xBCBCBC});  // Br 60 of 0x808080
  // The rectangle is 36 x 16 and the glyph 4 x 4, so it starts (36 - 4) / 2 = 16 across and (16 -
  // 4) / 2 = 6 down. The extra 1 steps to the glyph's second column.
  EXPECT_EQ(S.GetPixel(2 + 16 + 1, 2 + 6), clRed);

  // The rectangle is passed by reference: the handler paints in it and then changes it to say
  // where the glyph goes.
  B->OnOwnerDraw = TClrBtnOwnerDrawEvent([](TObject*, TCanvas* C, TRect& R) {
    C->Brush()->SetColor(clBlue);
    C->FillRect(R);
    R = Rect(20, 0, 40, 20);
  });
  Paint(B);
  EXPECT_EQ(S.GetPixel(1, 1), clBlue);
  EXPECT_EQ(S.GetPixel(20 + 8 + 1, 8), clRed);  // centred in (20, 0, 40, 20)
  EXPECT_EQ(S.GetPixel(20 + 8, 8 + 3), clBlue) << "the transparent pixel";
  // The glyph's former place now shows the handler's fill, so the glyph has moved and not been
  // drawn twice.
  EXPECT_EQ(S.GetPixel(2 + 16 + 1, 2 + 6), clBlue);
}

TEST_F(ButtonPaint, DisabledPaintShowsTheDisabledStateAndStopsTracking) {
  TColor95Button* B = Add();
  Press(B);
  // Disabled while the mouse button is still held, so no release arrives to end the tracking.
  B->SetEnabled(false);
  Paint(B);
  EXPECT_EQ(B->PressState(), bstDisabled);
  EXPECT_FALSE(B->Tracking());
  B->SetEnabled(true);
  Paint(B);
  // Enabling brings the button back up, not back to the press that was cut short.
  EXPECT_EQ(B->PressState(), bstUp);
}

}  // namespace

// ---- On a form of the headless backend ----

class ButtonOnForm : public ::testing::Test {
protected:
  void SetUp() override {
    auto B = std::make_unique<THeadlessBackend>();
    H = B.get();
    // The backend has to be in place before the form is made and shown.
    InstallBackend(std::move(B));
    Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 50, 120, 60);
    Button = new TColor95Button(Form);
    Button->SetParent(Form);
    // On screen the button covers columns 110 to 149 and rows 60 to 84, so the tests' (120, 70) is
    // inside and column 190 is outside.
    Button->SetBounds(10, 10, 40, 25);
    Button->SetCaption("&Help");
    Button->OnClick = TNotifyEvent([this](TObject*) { ++Clicks; });
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // Destroys the form, and with it the button, while the backend is still installed.
    Application->DestroyForms();
    InstallBackend(nullptr);
  }
  // Lets the virtual clock run in small steps, handling what falls due.
  void Wait(int Milliseconds) {
    // Times are rounded up to whole steps of 10.
    for (int T = 0; T < Milliseconds; T += 10) {
      H->Advance(10);
      Application->ProcessMessages();
    }
  }

  THeadlessBackend* H = nullptr;
  TForm* Form = nullptr;
  TColor95Button* Button = nullptr;
  int Clicks = 0;
};

TEST_F(ButtonOnForm, HeldRepeatableButtonClicksByTheClock) {
  // Adds to the default options, so the hover behaviour stays on.
  Button->SetOptions(Button->Options() + boRepeatable);
  H->MouseDown(mbLeft, 100 + 20, 50 + 20);
  Application->ProcessMessages();
  // Stops one step short of the first repeat at 500 ms.
  Wait(490);
  EXPECT_EQ(Clicks, 0);
  Wait(510);  // held 1 s: at 0.5 s, then every 0.1 s
  // Repeats fall at 500, 600, 700, 800, 900 and 1000 ms, which makes six.
  EXPECT_EQ(Clicks, 6);
  H->MouseUp(mbLeft, 100 + 20, 50 + 20);
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 7) << "plus the click on release";
  Wait(500);
  EXPECT_EQ(Clicks, 7) << "the timer stops at the release";

  // Outside the button the ticks do nothing, and a release there no click.
  H->MouseDown(mbLeft, 100 + 20, 50 + 20);
  Application->ProcessMessages();
  // Moves 40 pixels past the button's right edge with the mouse button still held.
  H->MouseMove(100 + 90, 50 + 20);
  Application->ProcessMessages();
  // Long enough for several repeats to fall due, had the mouse stayed on the button.
  Wait(800);
  H->MouseUp(mbLeft, 100 + 90, 50 + 20);
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 7);
}

TEST_F(ButtonOnForm, HoverSoundReachesTheBackendOncePerEntry) {
  RegisterResource("FORMHOVER", HoverWav);
  Button->SetSoundMouseOver("FormHover");
  H->MouseMove(100 + 20, 50 + 20);
  // Both moves are inside the button and make a single entry, so one sound is expected.
  H->MouseMove(100 + 25, 50 + 22);
  Application->ProcessMessages();
  EXPECT_TRUE(Button->Hovering());
  // No SoundLog is installed here, so the sound goes through the normal output to the backend,
  // which counts it.
  EXPECT_EQ(H->SoundCount(), 1);
  H->MouseMove(100 + 90, 50 + 20);
  Application->ProcessMessages();
  EXPECT_FALSE(Button->Hovering());
  H->MouseMove(100 + 20, 50 + 20);
  Application->ProcessMessages();
  EXPECT_EQ(H->SoundCount(), 2);
}

TEST_F(ButtonOnForm, AltAndTheAcceleratorClickWhenEnabled) {
  // The modifier stays set, so the second key stroke is made with Alt as well.
  H->SetModifiers({ssAlt});
  H->KeyStroke('H');
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 1);
  Button->SetEnabled(false);
  H->KeyStroke('H');
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 1);
}

TEST_F(ButtonOnForm, ButtonFreedWhileRepeatingStopsTheTimer) {
  Button->SetOptions(Button->Options() + boRepeatable);
  H->MouseDown(mbLeft, 100 + 20, 50 + 20);
  Application->ProcessMessages();
  Wait(600);
  // After 600 ms the repeats at 500 and 600 ms have clicked.
  EXPECT_EQ(Clicks, 2);
  // Deleted in the middle of a press; the form drops it from its children and does not free it
  // again in TearDown.
  delete Button;
  // The timer is not part of the button and is still there after it, so it must be off, or the
  // next tick would reach a button that is gone.
  EXPECT_FALSE(RepeatTimer()->Enabled());
  Wait(300);
  // The release now lands on the bare form and must not add a click.
  H->MouseUp(mbLeft, 100 + 20, 50 + 20);
  Application->ProcessMessages();
  EXPECT_EQ(Clicks, 2);
}
