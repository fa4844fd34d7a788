// The hemisphere button as a control: properties, stored values, pointer
// handling and groups.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/hemibtn/Hemibtn.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Streaming.h"
#include "vcl/forms/Forms.h"

namespace {

// Sizes are compared first, so the loops never read outside the smaller bitmap.
bool SameImage(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.GetPixel(X, Y) != B.GetPixel(X, Y)) return false;
  return true;
}

// gtest builds a new fixture for each test, so a test begins with an Owner that has no buttons.
// Tests about groups add a second owner, since a group is the buttons with the same owner and the
// same GroupIndex.
class HemibtnTest : public ::testing::Test {
protected:
  // Loading needs this: ReadComponent gets the class of a stored control as text and can create a
  // THemisphereButton from it only once the class is registered.
  void SetUp() override { RegisterClass(THemisphereButton::StaticClassInfo()); }

  // A button like the program's: 17 x 17, one lowered bevel of width 1.
  THemisphereButton* Make(TComponent* AOwner, int GroupIndex = 0) {
    auto* B = new THemisphereButton(AOwner);  // owned by AOwner
    B->SetBevelOuter(hbNone);
    B->SetBevelInner(hbLowered);
    B->SetBevelWidth(1);
    B->SetGroupIndex(GroupIndex);
    // The size comes last because SetBounds is what fills the images, which are empty after
    // construction; tests that read or mark a pixel rely on it.
    B->SetBounds(0, 0, 17, 17);
    return B;
  }

  // Marks ImageOut so that a rebuild shows.
  static void Mark(THemisphereButton& B) { B.ImageOut()->SetPixel(0, 0, clRed); }
  // A computed image has another colour than red at (0, 0), so the red pixel survives just as long
  // as nothing writes ImageOut again. Mark must come directly before the action under test.
  static bool Rebuilt(const THemisphereButton& B) { return B.ImageOut()->GetPixel(0, 0) != clRed; }

  TComponent Owner{nullptr};
};

// ---- Creation and properties ----

TEST_F(HemibtnTest, CreateSetsTheDefaultsAndComputesNothing) {
  auto* B = new THemisphereButton(&Owner);
  EXPECT_EQ(B->Width(), 25);
  EXPECT_EQ(B->Height(), 25);
  EXPECT_TRUE(B->ImageOut()->Empty());
  EXPECT_TRUE(B->ImageMask()->Empty());
  EXPECT_FALSE(B->GlyphValid());
  EXPECT_EQ(B->AttenControl(), 1.0);
  EXPECT_EQ(B->Caption(), "");
  const std::map<std::string, std::int64_t> Defaults{
      {"AllowAllUp", 0},  {"BevelInner", hbNone},  {"BevelOuter", hbLowered},
      {"BevelWidth", 2},  {"BorderColor", clGray}, {"BorderStyle", bsNone},
      {"Down", 0},        {"Enabled", 1},          {"FaceColor", 0x808080},
      {"FaceShaded", 1},  {"FaceTransparent", 0},  {"GlyphIndex", 1},
      {"GlyphShaded", 1}, {"GlyphMapped", 0},      {"GlyphTransparent", 1},
      {"GroupIndex", 0},  {"NumGlyphs", 1}};
  const TClassInfo& Info = THemisphereButton::StaticClassInfo();
  // Reads through the property table, so a published name bound to the wrong getter fails too. The
  // ASSERT stops before a null P is used.
  for (const auto& [Name, Value] : Defaults) {
    const TPropInfo* P = Info.FindProperty(Name);
    ASSERT_NE(P, nullptr) << Name;
    EXPECT_EQ(P->GetOrd(*B), Value) << Name;
  }
  // The first SetBounds of any kind computes the images, even at the same size.
  B->SetBounds(3, 4, 25, 25);
  EXPECT_EQ(B->ImageOut()->Width(), 25);
  EXPECT_EQ(B->ImageMask()->Height(), 25);
}

TEST_F(HemibtnTest, PublishedInOrderAndAllStored) {
  // The order is tested as well, because loading has to cope with it: GlyphIndex comes before
  // NumGlyphs, so an index of 3 can arrive while the count is still 1.
  const std::vector<std::string> Own{
      "Align",       "AllowAllUp",       "AttenControl", "BevelInner",  "BevelOuter", "BevelWidth",
      "BorderColor", "BorderStyle",      "Caption",      "Down",        "Enabled",    "FaceColor",
      "FaceShaded",  "FaceTransparent",  "Font",         "Glyph",       "GlyphIndex", "GlyphShaded",
      "GlyphMapped", "GlyphTransparent", "GroupIndex",   "Hint",        "NumGlyphs",  "OnClick",
      "OnDblClick",  "OnMouseDown",      "OnMouseUp",    "OnMouseMove", "ParentFont", "ParentShowHint",
      "ShowHint",    "Visible"};
  std::vector<std::string> Names;
  for (const TPropInfo& P : THemisphereButton::StaticClassInfo().OwnProperties) Names.emplace_back(P.Name);
  EXPECT_EQ(Names, Own);
  // Values equal to the defaults are stored too; the glyph travels separately.
  auto* B = Make(&Owner);
  for (const TPropInfo& P : THemisphereButton::StaticClassInfo().OwnProperties) {
    // Events and settings common to controls are not held to the rule. What remains must report
    // itself as stored even at a default, such as Down False or GroupIndex 0.
    if (P.Kind == TPropKind::Event || P.Name == "Align" || P.Name == "Enabled" || P.Name == "Hint" ||
        P.Name.starts_with("Parent") || P.Name == "ShowHint" || P.Name == "Visible")
      continue;
    EXPECT_EQ(P.IsStored(*B), P.Name != "Glyph") << P.Name;
  }
}

TEST_F(HemibtnTest, SettersRebuildOnlyOnRealChanges) {
  // One button goes through the whole list, so each case starts from what the earlier ones left.
  // GlyphIndex 2 is refused while NumGlyphs is 1 and accepted once it is 3; reordering the cases
  // would change the results.
  auto* B = Make(&Owner);
  TFont Font;
  struct TCase {
    const char* What;
    std::function<void(THemisphereButton&)> Act;
    bool Rebuilds;
  };
  const std::vector<TCase> Cases{
      {"same AttenControl", [](auto& X) { X.SetAttenControl(1.0); }, false},
      {"new AttenControl", [](auto& X) { X.SetAttenControl(0.5); }, true},
      {"same BevelWidth", [](auto& X) { X.SetBevelWidth(1); }, false},
      {"BevelWidth 0", [](auto& X) { X.SetBevelWidth(0); }, false},
      {"BevelWidth 2", [](auto& X) { X.SetBevelWidth(2); }, true},
      {"same BevelInner", [](auto& X) { X.SetBevelInner(hbLowered); }, false},
      {"BevelOuter", [](auto& X) { X.SetBevelOuter(hbRaised); }, true},
      {"same FaceColor", [](auto& X) { X.SetFaceColor(0x808080); }, false},
      {"FaceColor", [](auto& X) { X.SetFaceColor(0x4080FF); }, true},
      {"BorderStyle", [](auto& X) { X.SetBorderStyle(bsSingle); }, true},
      {"same BorderColor", [](auto& X) { X.SetBorderColor(clGray); }, false},
      {"GlyphIndex 0", [](auto& X) { X.SetGlyphIndex(0); }, false},
      {"GlyphIndex above NumGlyphs", [](auto& X) { X.SetGlyphIndex(2); }, false},
      {"NumGlyphs", [](auto& X) { X.SetNumGlyphs(3); }, true},
      {"GlyphIndex 2", [](auto& X) { X.SetGlyphIndex(2); }, true},
      {"Font, even an equal one", [&Font](auto& X) { X.SetCaptionFont(&Font); }, true},
      {"Font changed in place", [](auto& X) { X.CaptionFont()->SetHeight(-20); }, false},
      {"Down", [](auto& X) { X.SetDown(true); }, false},
      {"GroupIndex", [](auto& X) { X.SetGroupIndex(4); }, false},
      {"moved, same size", [](auto& X) { X.SetBounds(5, 6, 17, 17); }, false},
      {"resized", [](auto& X) { X.SetBounds(5, 6, 18, 17); }, true},
  };
  for (const TCase& C : Cases) {
    // Marked afresh for each case, because a case that rebuilds has wiped the red pixel and the
    // next one would then seem to rebuild too.
    Mark(*B);
    C.Act(*B);
    EXPECT_EQ(Rebuilt(*B), C.Rebuilds) << C.What;
  }
  EXPECT_EQ(B->BevelWidth(), 2);
  EXPECT_EQ(B->GlyphIndex(), 2);
}

TEST_F(HemibtnTest, FaceColorTakesTheBytesAsTheyStand) {
  auto* B = Make(&Owner);
  // With attenuation 0 the centre pixel is the plain face colour, with no shading mixed in, so it
  // can be compared exactly. clBtnFace names a system colour, yet its low bytes are used directly
  // and no system colour is looked up.
  B->SetAttenControl(0);
  B->SetFaceColor(clBtnFace);  // 0xFF00000F: red 0x0F, green 0, blue 0
  EXPECT_EQ(B->ImageOut()->GetPixel(8, 8), RGB(0x0F, 0, 0));
}

TEST_F(HemibtnTest, SetGlyph) {
  auto* B = Make(&Owner);
  // The glyph count comes from the shape: 32 / 16 is 2 with no remainder, so the strip holds two
  // glyphs and pixel (20, 3) lies in the second. A 30 x 16 bitmap does not divide evenly and
  // counts as one glyph.
  TBitmap Strip(32, 16);
  Strip.SetPixel(20, 3, clBlack);
  B->SetGlyph(&Strip);
  EXPECT_TRUE(B->GlyphValid());
  EXPECT_EQ(B->NumGlyphs(), 2);
  EXPECT_EQ(B->GlyphIndex(), 1);
  EXPECT_EQ(B->Glyph()->GetPixel(20, 3), clBlack);
  B->SetGlyphIndex(2);
  TBitmap Odd(30, 16);
  B->SetGlyph(&Odd);
  EXPECT_EQ(B->NumGlyphs(), 1);
  EXPECT_EQ(B->GlyphIndex(), 1);
  Mark(*B);
  B->SetGlyph(B->Glyph());  // its own object: nothing happens
  EXPECT_FALSE(Rebuilt(*B));
  B->SetGlyph(nullptr);  // the pixels stay, unused
  EXPECT_FALSE(B->GlyphValid());
  // The old bitmap is still held, so code must ask GlyphValid, not the bitmap's size, whether
  // there is a glyph.
  EXPECT_EQ(B->Glyph()->Width(), 30);
  EXPECT_TRUE(Rebuilt(*B));
}

TEST_F(HemibtnTest, AllowAllUpIsSharedByTheGroup) {
  TComponent Other(nullptr);
  auto* A = Make(&Owner, 1);
  auto* B = Make(&Owner, 1);
  auto* C = Make(&Owner, 2);
  auto* Apart = Make(&Other, 1);
  B->SetAllowAllUp(true);
  EXPECT_TRUE(A->AllowAllUp());
  EXPECT_TRUE(B->AllowAllUp());
  EXPECT_FALSE(C->AllowAllUp());
  EXPECT_FALSE(Apart->AllowAllUp());
  // Ungrouped, unowned or loading: only the button itself.
  auto* Solo = Make(&Owner, 0);
  auto* Twin = Make(&Owner, 0);
  Solo->SetAllowAllUp(true);
  EXPECT_FALSE(Twin->AllowAllUp());
  THemisphereButton Unowned(nullptr);
  Unowned.SetGroupIndex(1);
  Unowned.SetAllowAllUp(true);
  EXPECT_TRUE(Unowned.AllowAllUp());
  A->SetLoading(true);
  // A button being loaded must not pass its value on, or it would overwrite a sibling. B keeps the
  // True it got earlier from the group.
  A->SetAllowAllUp(false);
  EXPECT_TRUE(B->AllowAllUp());
}

// ---- Hit test ----

TEST_F(HemibtnTest, IsInFace) {
  auto* B = Make(&Owner);
  const struct {
    int X, Y;
    bool Inside;
  } Points[] = {{2, 8, true},   {15, 8, true}, {13, 13, true}, {8, 8, true},  {1, 8, false},
                {16, 8, false}, {8, 1, false}, {8, 16, false}, {3, 3, false}, {-4, 8, false}};
  // The points fit a face centred on (8.5, 8.5), between pixels. Columns 2 and 15 are both 6.5
  // away and inside; 1 and 16 are both 7.5 away and outside. On the diagonal (13, 13) is about 6.4
  // away and inside, (3, 3) about 7.8 away and outside.
  for (const auto& P : Points) EXPECT_EQ(B->IsInFace(P.X, P.Y), P.Inside) << P.X << ", " << P.Y;
  // Bevels that use up the whole radius (or more) leave nothing to hit.
  for (int Width : {2, 3}) {
    // A 4 x 4 button has a radius of 2, so a bevel of width 2 already reaches the centre and one
    // of 3 goes past it.
    B->SetBounds(0, 0, 4, 4);
    B->SetBevelOuter(hbRaised);
    B->SetBevelWidth(Width);
    for (auto [X, Y] : {std::pair{2, 2}, std::pair{1, 2}, std::pair{0, 0}}) EXPECT_FALSE(B->IsInFace(X, Y));
  }
}

// ---- Pointer ----

enum TStepKind { Press, Move, Release };
struct TStep {
  TStepKind Kind;
  int X, Y;
  TMouseButton Button = mbLeft;
  bool Double = false;
};

// Logs the button's events, each with the button's Down at that moment.
std::vector<std::string> RunSteps(THemisphereButton& B, const std::vector<TStep>& Steps) {
  std::vector<std::string> Log;
  // Reads Down while the handler runs, not afterwards, so the log proves the order of events and
  // state changes: "click:1" followed by "up:0" means the button rises between OnClick and
  // OnMouseUp.
  const auto Note = [&Log, &B](const std::string& What) { Log.push_back(What + (B.Down() ? ":1" : ":0")); };
  B.OnMouseDown = TMouseEvent([&](TObject* S, TMouseButton, TShiftState Shift, int, int) {
    EXPECT_EQ(S, &B);
    Note(Shift.Contains(ssDouble) ? "down2" : "down");
  });
  B.OnMouseMove = TMouseMoveEvent([&](TObject*, TShiftState, int, int) { Note("move"); });
  B.OnMouseUp = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { Note("up"); });
  B.OnClick = TNotifyEvent([&](TObject*) { Note("click"); });
  B.OnDblClick = TNotifyEvent([&](TObject*) { Note("dbl"); });
  for (const TStep& S : Steps) {
    TShiftState Shift{S.Button == mbLeft ? ssLeft : ssRight};
    if (S.Double) Shift.Include(ssDouble);
    switch (S.Kind) {
      case Press:
        B.MouseDown(S.Button, Shift, S.X, S.Y);
        break;
      case Move:
        B.MouseMove(Shift, S.X, S.Y);
        break;
      case Release:
        B.MouseUp(S.Button, Shift, S.X, S.Y);
        break;
    }
  }
  // The handlers hold references to Log and Note, which end with this function, so they must be
  // off the button before it returns; the button itself lives on in its owner.
  B.OnMouseDown = nullptr;
  B.OnMouseMove = nullptr;
  B.OnMouseUp = nullptr;
  B.OnClick = nullptr;
  B.OnDblClick = nullptr;
  return Log;
}

// How to read the logs: OnMouseDown runs before the button sinks (down:0), OnClick while it is
// still sunk (click:1), OnMouseUp after it has risen (up:0). A left press in the corner does not
// count: there is no down event, and no click even if the release is on the face, though move and
// up are still reported. In a double click the second press gives down2, then dbl with Down
// already True, and its release gives another click.
TEST_F(HemibtnTest, PressSequences) {
  const struct {
    const char* Name;
    std::vector<TStep> Steps;
    std::vector<std::string> Log;
  } Cases[] = {
      {"press in the corner", {{Press, 0, 0}, {Move, 8, 8}, {Release, 8, 8}}, {"move:0", "up:0"}},
      {"out and back",
       {{Press, 8, 8}, {Move, 0, 0}, {Move, 8, 8}, {Release, 8, 8}},
       {"down:0", "move:0", "move:1", "click:1", "up:0"}},
      {"release outside", {{Press, 8, 8}, {Move, 0, 8}, {Release, 0, 8}}, {"down:0", "move:0", "up:0"}},
      {"right button", {{Press, 8, 8, mbRight}, {Release, 8, 8, mbRight}}, {"down:0", "up:0"}},
      {"double click",
       {{Press, 8, 8}, {Release, 8, 8}, {Press, 8, 8, mbLeft, true}, {Release, 8, 8}},
       {"down:0", "click:1", "up:0", "down2:0", "dbl:1", "click:1", "up:0"}},
      {"any release ends the press",
       {{Press, 8, 8}, {Release, 8, 8, mbRight}, {Move, 0, 0}, {Release, 8, 8}},
       {"down:0", "click:1", "up:0", "move:0", "up:0"}},
  };
  for (const auto& C : Cases) {
    auto* B = Make(&Owner);
    EXPECT_EQ(RunSteps(*B, C.Steps), C.Log) << C.Name;
    EXPECT_FALSE(B->Down()) << C.Name;
  }
}

TEST_F(HemibtnTest, HandlersSetThroughTheControlHearOnlyTheFace) {
  // The messages a window sends, with the handlers set through the base
  // control: its own click handling must not count a release in the corner.
  const struct {
    const char* Name;
    TPoint Press, Release;
    bool Double;
    std::vector<std::string> Log;
  } Cases[] = {
      {"on the face", {8, 8}, {8, 8}, false, {"click"}},
      {"in the corner", {0, 0}, {0, 0}, false, {}},
      {"pressed on the face, released in the corner", {8, 8}, {0, 0}, false, {}},
      {"pressed in the corner, released on the face", {0, 0}, {8, 8}, false, {}},
      {"second press of a double click in the corner", {0, 0}, {0, 0}, true, {}},
      {"second press of a double click on the face", {8, 8}, {8, 8}, true, {"dbl", "click"}},
  };
  for (const auto& C : Cases) {
    TControl* Control = Make(&Owner);
    std::vector<std::string> Log;
    Control->OnClick = TNotifyEvent([&](TObject*) { Log.push_back("click"); });
    Control->OnDblClick = TNotifyEvent([&](TObject*) { Log.push_back("dbl"); });
    Control->Perform(C.Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, ShiftToWParam({ssLeft}), PointToLParam(C.Press));
    Control->Perform(WM_LBUTTONUP, ShiftToWParam({}), PointToLParam(C.Release));
    EXPECT_EQ(Log, C.Log) << C.Name;
  }
}

TEST_F(HemibtnTest, DisabledIgnoresPressesAndLooksTheSame) {
  auto* B = Make(&Owner);
  auto* Enabled = Make(&Owner);
  B->SetEnabled(false);
  EXPECT_EQ(RunSteps(*B, {{Press, 8, 8}}), std::vector<std::string>{});
  EXPECT_FALSE(B->Down());
  EXPECT_TRUE(SameImage(*B->ImageOut(), *Enabled->ImageOut()));
}

TEST_F(HemibtnTest, DownButtonDoesNotFollowThePointer) {
  auto* B = Make(&Owner, 1);
  B->SetDown(true);
  // Leaving the face does not raise a button whose Down was set beforehand. The release is
  // outside, so there is no click and nothing toggles.
  EXPECT_EQ(RunSteps(*B, {{Press, 8, 8}, {Move, 0, 0}, {Release, 0, 0}}),
            (std::vector<std::string>{"down:1", "move:1", "up:1"}));
}

TEST_F(HemibtnTest, Groups) {
  TComponent Other(nullptr);
  auto* A = Make(&Owner, 1);
  auto* B = Make(&Owner, 1);
  auto* Apart = Make(&Other, 1);
  auto* Ungrouped = Make(&Owner, 0);
  A->SetDown(true);
  Apart->SetDown(true);
  Ungrouped->SetDown(true);
  std::vector<std::string> SeenInClick;
  const auto Click = [&](THemisphereButton* X) {
    // A capital letter stands for a button that is down. Both are read inside the handler because
    // the group settles only after it: "AB" means B is already down and A has not yet been
    // released.
    X->OnClick = TNotifyEvent(
        [&](TObject*) { SeenInClick.push_back(std::string(A->Down() ? "A" : "a") + (B->Down() ? "B" : "b")); });
    X->MouseDown(mbLeft, {ssLeft}, 8, 8);
    X->MouseUp(mbLeft, {ssLeft}, 8, 8);
    X->OnClick = nullptr;
  };
  Click(B);  // A is still down while B's handler runs, then rises
  EXPECT_FALSE(A->Down());
  EXPECT_TRUE(B->Down());
  Click(B);  // already down, AllowAllUp False: stays down
  EXPECT_TRUE(B->Down());
  B->SetAllowAllUp(true);
  Click(B);  // now it rises and the whole group is up
  EXPECT_FALSE(B->Down());
  EXPECT_FALSE(A->Down());
  EXPECT_EQ(SeenInClick, (std::vector<std::string>{"AB", "aB", "aB"}));
  // Other owners and other group indexes were left alone.
  EXPECT_TRUE(Apart->Down());
  EXPECT_TRUE(Ungrouped->Down());
  // Down set by code never releases the others.
  A->SetDown(true);
  B->SetDown(true);
  EXPECT_TRUE(A->Down());
}

// ---- Painting ----

TEST_F(HemibtnTest, PaintBlendsTheImageThroughTheMask) {
  TForm Form(nullptr);
  Form.SetBorderStyle(bsNone);
  Form.SetBounds(0, 0, 30, 30);
  Form.SetColor(clBlue);
  auto* B = Make(&Form);
  B->SetParent(&Form);
  B->SetBounds(5, 5, 17, 17);
  const TBitmap& Frame = *Form.Frame();
  // Up, down and up again, to show the raised picture drawn back over the lowered one. It also
  // leaves the button up, which makes the SetDown after the loop a real change.
  for (bool Down : {false, true, false}) {
    B->SetDown(Down);
    Form.Invalidate();
    Form.PaintPass();
    const TBitmap& Img = Down ? *B->ImageIn() : *B->ImageOut();
    // Where the mask is black the image shows, elsewhere what lies beneath.
    const struct {
      int X, Y;
      TColor Expected;
    } Pixels[] = {{0, 0, clBlue},
                  {16, 16, clBlue},
                  {5, 0, clBlue},
                  {6, 0, Img.GetPixel(6, 0)},
                  {8, 8, Img.GetPixel(8, 8)},
                  {0, 8, Img.GetPixel(0, 8)},
                  {16, 10, Img.GetPixel(16, 10)},
                  {1, 3, clBlue},
                  {14, 14, clBlue}};  // ring spill hidden
    for (const auto& P : Pixels)
      EXPECT_EQ(Frame.GetPixel(5 + P.X, 5 + P.Y), P.Expected) << "Down " << Down << " at " << P.X << ", " << P.Y;
    // Outside the button nothing changed.
    EXPECT_EQ(Frame.GetPixel(4, 13), clBlue);
  }
  // Pressing repaints at once, over the previous picture: the corners keep
  // what lies beneath.
  B->SetDown(true);
  EXPECT_EQ(Frame.GetPixel(5 + 8, 5 + 8), B->ImageIn()->GetPixel(8, 8));
  EXPECT_EQ(Frame.GetPixel(5, 5), clBlue);
}

// ---- Stored values ----

const TLayoutProperty* FindProp(const TLayoutObject& O, const std::string& Name) {
  for (const TLayoutProperty& P : O.Properties)
    if (P.Name == Name) return &P;
  return nullptr;
}

TEST_F(HemibtnTest, StoredValuesFollowThePublishedProperties) {
  auto* B = Make(&Owner);
  B->SetName("Hmm");
  TLayoutObject Layout = WriteComponent(Owner);
  ASSERT_EQ(Layout.Children.size(), 1u);
  std::vector<std::string> Names;
  for (const TLayoutProperty& P : Layout.Children[0].Properties) Names.emplace_back(P.Name);
  // Guards Names.end() - 4 below, which would step before the start of a shorter list.
  ASSERT_GE(Names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(Names.end() - 4, Names.end()),
            (std::vector<std::string>{"GlyphValid", "ImageOut", "ImageIn", "ImageMask"}));
  const TLayoutProperty* Out = FindProp(Layout.Children[0], "ImageOut");
  ASSERT_NE(Out, nullptr);
  // A 24-bit BMP file: 17 pixels take 51 bytes, padded to 52, times 17 rows is 884, plus 54 bytes
  // of headers. The 8 x 10 glyph further on needs no padding: 24 x 10 + 54 = 294.
  EXPECT_EQ(Out->Value.Bytes.size(), 938u);
  EXPECT_EQ(Out->Value.Bytes[0], 'B');
  EXPECT_EQ(Out->Value.Bytes[1], 'M');

  TBitmap Glyph(8, 10);
  B->SetGlyph(&Glyph);
  Layout = WriteComponent(Owner);
  // ImageGlyph is written only while the glyph is valid. After SetGlyph(nullptr) ImageMask is last
  // again, although the bitmap still holds its pixels.
  EXPECT_EQ(Layout.Children[0].Properties.back().Name, "ImageGlyph");
  EXPECT_EQ(Layout.Children[0].Properties.back().Value.Bytes.size(), 294u);
  EXPECT_TRUE(FindProp(Layout.Children[0], "GlyphValid")->Value.IsBoolean());
  EXPECT_EQ(FindProp(Layout.Children[0], "GlyphValid")->Value.Str, "True");
  B->SetGlyph(nullptr);
  Layout = WriteComponent(Owner);
  EXPECT_EQ(Layout.Children[0].Properties.back().Name, "ImageMask");
}

TEST_F(HemibtnTest, StoredFormRoundTrip) {
  auto* B = Make(&Owner);
  B->SetName("Rol");
  B->SetFaceColor(0x4080FF);
  TBitmap Glyph(7, 7);
  Glyph.SetPixel(3, 0, clBlack);
  B->SetGlyph(&Glyph);
  // Goes through the text form and back, not just the layout objects, so values and image bytes
  // must survive printing and parsing.
  const std::string Text = WriteLayoutText(WriteComponent(Owner));
  TComponent Copy(nullptr);
  ReadComponent(ParseLayoutText(Text, "test"), Copy, "test");
  auto* R = dynamic_cast<THemisphereButton*>(Copy.FindComponent("Rol"));
  ASSERT_NE(R, nullptr);
  EXPECT_FALSE(R->Loading());
  EXPECT_TRUE(R->GlyphValid());
  EXPECT_TRUE(SameImage(*R->ImageOut(), *B->ImageOut()));
  EXPECT_TRUE(SameImage(*R->ImageIn(), *B->ImageIn()));
  EXPECT_TRUE(SameImage(*R->ImageMask(), *B->ImageMask()));
  EXPECT_TRUE(SameImage(*R->Glyph(), *B->Glyph()));
  EXPECT_EQ(R->ImageOut()->SaveToBytes(), B->ImageOut()->SaveToBytes());
}

TEST_F(HemibtnTest, LoadingShowsStoredImagesThatDisagree) {
  auto* B = Make(&Owner);
  B->SetName("Ter");
  TLayoutObject Layout = WriteComponent(Owner);
  // The stored properties now ask for another look; the images stay the old ones.
  for (TLayoutProperty& P : Layout.Children[0].Properties) {
    if (P.Name == "FaceColor") P.Value = TLayoutValue::Integer(0x00FF00);
    if (P.Name == "BevelInner") P.Value = TLayoutValue::Ident("hbRaised");
  }
  TComponent Copy(nullptr);
  ReadComponent(Layout, Copy, "test");
  auto* R = dynamic_cast<THemisphereButton*>(Copy.FindComponent("Ter"));
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->FaceColor(), 0x00FF00u);
  EXPECT_EQ(R->BevelInner(), hbRaised);
  EXPECT_TRUE(SameImage(*R->ImageOut(), *B->ImageOut()));
  // The size recorded while loading keeps an equal SetBounds from recomputing.
  R->SetBounds(40, 40, 17, 17);
  EXPECT_TRUE(SameImage(*R->ImageOut(), *B->ImageOut()));
  // The first real change computes the images from the current properties, and only now do the
  // green face and the raised bevel reach the picture.
  R->SetFaceShaded(false);
  EXPECT_FALSE(SameImage(*R->ImageOut(), *B->ImageOut()));
}

TEST_F(HemibtnTest, GlyphIndexBeforeNumGlyphsWhileLoading) {
  auto* B = new THemisphereButton(&Owner);
  B->SetLoading(true);
  // NumGlyphs is still 1 here. Outside loading an index above the count is refused, but while
  // loading it has to be kept, because the count comes later in the published order.
  B->SetGlyphIndex(3);
  B->SetNumGlyphs(4);
  B->SetLoading(false);
  EXPECT_EQ(B->GlyphIndex(), 3);
  EXPECT_TRUE(B->ImageOut()->Empty());  // nothing was computed while loading
}

}  // namespace
