/*
 * Tests the gradient and background controls as a whole: defaults, published properties, caching,
 * painting and the round trip through layout text. Changing the description object that a control
 * owns redraws the control's bitmap at once, while a resize waits for the next PaintTo. PaintTo
 * copies from that bitmap into a window frame, so the tests compare the bitmap, the frame or both.
 * The last tests cover the supporting classes: an owning list, an alarmer that owns a list and an
 * item, and the base control that paints from a bitmap.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/gradient/Backgnd.h"
#include "controls/gradient/DFClasses.h"
#include "controls/gradient/Gradient.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Streaming.h"
#include "vcl/forms/Forms.h"

namespace {

// The frame is filled with this colour beforehand, so a pixel that still holds it was not painted.
constexpr TColor Marker = RGB(1, 2, 3);

// Inherited properties are left out, which is why Width is looked up separately with FindProperty.
// The names come in stored order, so reordering the published properties fails the comparison too.
std::vector<std::string> OwnPropertyNames(const TClassInfo& Info) {
  std::vector<std::string> Names;
  for (const TPropInfo& P : Info.OwnProperties) Names.emplace_back(P.Name);
  return Names;
}

// A window frame the control paints into at Origin, with only Clip (control
// coordinates) repainted.
struct TFrame {
  TBitmap Bitmap{60, 50};
  TFrame() {
    Bitmap.Canvas()->Brush()->SetColor(Marker);
    Bitmap.Canvas()->FillRect(Rect(0, 0, 60, 50));
  }
};

// ---- TDfGradient ----

TEST(TDfGradient, DefaultsAndPublishedProperties) {
  TDfGradient G(nullptr);
  EXPECT_EQ(G.Width(), 144);
  EXPECT_EQ(G.Height(), 144);
  const TGradient* D = G.Gradient();
  EXPECT_EQ(D->GradientStyle(), gsLine);
  EXPECT_EQ(D->LineDirection(), diHorizonal);
  // The control gives its gradient other starting values than a bare one has: line size 2 instead
  // of 3, and 4 colours instead of 3.
  EXPECT_EQ(D->LineSize(), 2);
  EXPECT_EQ(D->Color1(), clBlack);
  EXPECT_EQ(D->Color2(), clWhite);
  EXPECT_EQ(D->Color3(), clBlack);
  EXPECT_EQ(D->Color4(), clWhite);
  EXPECT_EQ(D->Color5(), clBlack);
  EXPECT_EQ(D->ColorCount(), 4);
  const std::vector<std::string> Expected = {"Gradient",   "Color",       "Align",       "Visible",  "OnClick",
                                             "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"};
  EXPECT_EQ(OwnPropertyNames(TDfGradient::StaticClassInfo()), Expected);
  EXPECT_NE(G.ClassInfo().FindProperty("Width"), nullptr);
  ASSERT_TRUE(TDfGradient::StaticClassInfo().Factory);
}

TEST(TDfGradient, RepaintsFromItsCacheAndRebuildsOnlyWhenSomethingChanged) {
  TDfGradient G(nullptr);
  G.SetBounds(0, 0, 30, 20);
  int Steps = 0;
  // The custom style calls its handler per step: a count of renders.
  G.Gradient()->OnDrawRect = TDrawRectEvent([&](TObject*, TCanvas* C, TRect R) {
    ++Steps;
    C->FillRect(R);
  });
  // The line size is set while the style is still gsLine, which does not call the handler. Setting
  // it after the style would add the steps of a second render to the count.
  G.Gradient()->SetLineSize(1);
  G.Gradient()->SetGradientStyle(gsCustomRect);
  ASSERT_EQ(Steps, 10);  // the change renders at once: 10 steps for a height of 20
  ASSERT_EQ(G.Bitmap()->Width(), 30);

  TFrame Frame;
  // A small clip comes first and the whole control second. The small paint must neither render
  // again nor leave the cache incomplete for the full one.
  G.PaintTo(&Frame.Bitmap, Point(20, 10), Rect(5, 4, 12, 9));
  G.PaintTo(&Frame.Bitmap, Point(20, 10), Rect(0, 0, 30, 20));
  EXPECT_EQ(Steps, 10);  // painting copies from the cached picture
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 30; ++X) ASSERT_EQ(Frame.Bitmap.GetPixel(20 + X, 10 + Y), G.Bitmap()->GetPixel(X, Y));
  // At origin (20, 10) the control covers columns 20 to 49 and rows 10 to 29, so both probes lie
  // just outside it.
  EXPECT_EQ(Frame.Bitmap.GetPixel(19, 10), Marker);
  EXPECT_EQ(Frame.Bitmap.GetPixel(50, 30), Marker);

  G.Gradient()->SetColor1(G.Gradient()->Color1());  // the same value changes nothing
  EXPECT_EQ(Steps, 10);
  G.Gradient()->SetColor1(clRed);
  EXPECT_EQ(Steps, 20);
  // The handler calls FillRect without choosing a colour, so a red corner proves that the brush
  // was set before the handler ran.
  EXPECT_EQ(G.Bitmap()->GetPixel(0, 0), clRed);

  G.SetWidth(40);  // a resize is drawn at the next paint
  EXPECT_EQ(Steps, 20);
  G.PaintTo(&Frame.Bitmap, Point(0, 0), Rect(0, 0, 40, 20));
  // The height of 20 is still the shorter side, so the wider control takes 10 steps again.
  EXPECT_EQ(Steps, 30);
  EXPECT_EQ(G.Bitmap()->Width(), 40);
}

// The control's own colour is part of the cached bitmap, so changing it has to rebuild the picture
// just as a gradient change does. The probes at (0, 0) and (39, 29) are corners that no ellipse
// covers, while (20, 15) is the centre and shows the gradient.
TEST(TDfGradient, ColourShowsWhereTheEllipsesDoNotReach) {
  TDfGradient G(nullptr);
  G.SetBounds(0, 0, 40, 30);
  G.SetColor(clLime);
  G.Gradient()->SetGradientStyle(gsEllipse);
  EXPECT_EQ(G.Bitmap()->GetPixel(0, 0), clLime);
  G.SetColor(clBlue);  // rebuilt at once
  EXPECT_EQ(G.Bitmap()->GetPixel(0, 0), clBlue);
  EXPECT_EQ(G.Bitmap()->GetPixel(39, 29), clBlue);
  EXPECT_NE(G.Bitmap()->GetPixel(20, 15), clBlue);
}

TEST(TDfGradient, SetGradientCopiesTheDescription) {
  TDfGradient G(nullptr);
  TGradient Source;
  Source.SetColor1(clYellow);
  Source.SetGradientStyle(gsRect);
  int Changes = 0;
  G.Gradient()->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  // Source differs in both colour and style, yet the copy reports a single change. The control
  // keeps its own gradient object and takes over only the values, so it does not depend on the
  // lifetime of Source.
  G.SetGradient(&Source);
  G.SetGradient(G.Gradient());  // its own object: nothing to copy
  EXPECT_EQ(Changes, 1);
  EXPECT_NE(G.Gradient(), &Source);
  EXPECT_EQ(G.Gradient()->Color1(), clYellow);
  EXPECT_EQ(G.Gradient()->GradientStyle(), gsRect);
}

// ---- TBackground ----

TEST(TBackground, DefaultsAndPublishedProperties) {
  TBackground B(nullptr);
  EXPECT_EQ(B.Width(), 144);
  EXPECT_EQ(B.Height(), 144);
  const TBackgndObj* O = B.BackObj();
  EXPECT_EQ(O->BackStyle(), bgSingleColor);
  EXPECT_EQ(O->Color(), clBlack);
  EXPECT_TRUE(O->Picture()->Empty());
  EXPECT_EQ(O->Gradient()->LineSize(), 3);  // a bare gradient's defaults
  EXPECT_EQ(O->Gradient()->ColorCount(), 3);
  EXPECT_EQ(OwnPropertyNames(TBackgndObj::StaticClassInfo()),
            (std::vector<std::string>{"Gradient", "Picture", "BackStyle", "Color", "OnChange"}));
  // Each property other than an event must count as stored even on a fresh object, so values equal
  // to the default are not skipped.
  for (const TPropInfo* P : O->ClassInfo().Properties())
    if (P->Kind != TPropKind::Event) {
      EXPECT_TRUE(P->IsStored(*O)) << P->Name;
    }
  EXPECT_EQ(OwnPropertyNames(TBackground::StaticClassInfo()),
            (std::vector<std::string>{"BackObj", "Align", "Visible", "Enabled", "ShowHint", "OnClick", "OnDblClick",
                                      "OnMouseDown", "OnMouseMove", "OnMouseUp"}));
  EXPECT_EQ(IntToIdent(BackStyleIdents(), bgTileBitmap), "bgTileBitmap");
}

TEST(TBackground, ShowsEachBackStyle) {
  // Each pixel's colour tells its place in the picture: red is 10 + X and green is 20 + Y. With 4
  // x 3 tiles, the probe at (9, 7) falls on tile pixel (9 % 4, 7 % 3) = (1, 1), which is RGB(11,
  // 21, 30).
  TBitmap Picture(4, 3);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 4; ++X) Picture.SetPixel(X, Y, RGB(10 + X, 20 + Y, 30));
  struct TProbe {
    int X, Y;
    TColor Expected;
  };
  // The background colour is black in each row, but it does not stand in for a missing tile:
  // tiling with an empty picture leaves the bitmap white.
  const struct {
    const char* Name;
    TBackStyle Style;
    bool WithPicture;
    std::vector<TProbe> Probes;
  } Cases[] = {
      {"single colour", bgSingleColor, false, {{0, 0, clBlack}, {9, 7, clBlack}}},
      {"empty tiles", bgTileBitmap, false, {{0, 0, clWhite}, {9, 7, clWhite}}},
      // The tiles are anchored at the control's own top-left corner.
      {"tiles", bgTileBitmap, true, {{0, 0, RGB(10, 20, 30)}, {5, 4, RGB(11, 21, 30)}, {9, 7, RGB(11, 21, 30)}}},
      // Past the picture, the background colour shows.
      {"one picture", bgSingleBitmap, true, {{0, 0, RGB(10, 20, 30)}, {3, 2, RGB(13, 22, 30)}, {4, 0, clBlack}}},
      // The corners outside the largest ellipse stay white.
      {"gradient", bgGradient, false, {{0, 0, clWhite}, {9, 7, clWhite}}},
  };
  for (const auto& C : Cases) {
    TBackground B(nullptr);
    // The position is no multiple of the tile size. Tiles laid from the frame's corner would show
    // tile pixel (7 % 4, 5 % 3) = (3, 2) at the control's corner instead of (0, 0).
    B.SetBounds(7, 5, 10, 8);
    B.BackObj()->Gradient()->SetGradientStyle(gsEllipse);
    if (C.WithPicture) B.BackObj()->SetPicture(&Picture);
    B.BackObj()->SetBackStyle(C.Style);
    TFrame Frame;
    B.PaintTo(&Frame.Bitmap, Point(7, 5), Rect(0, 0, 10, 8));
    for (const TProbe& P : C.Probes)
      EXPECT_EQ(Frame.Bitmap.GetPixel(7 + P.X, 5 + P.Y), P.Expected) << C.Name << " " << P.X << "," << P.Y;
    EXPECT_EQ(Frame.Bitmap.GetPixel(6, 5), Marker) << C.Name;
  }
}

TEST(TBackground, AssigningADescriptionCopiesItAndRedraws) {
  TBackgndObj Source;
  TBitmap Picture(2, 2);
  Source.SetPicture(&Picture);
  Source.SetBackStyle(bgGradient);
  Source.SetColor(clRed);
  Source.Gradient()->SetGradientStyle(gsRect);
  Source.Gradient()->SetColor1(clYellow);
  TBackground B(nullptr);
  B.SetBounds(0, 0, 12, 10);
  int Changes = 0;
  B.BackObj()->Gradient()->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  // One assignment carries style, colour, picture and gradient. The gradient's values go into the
  // object the control already has, since the handler attached to it beforehand still counts the
  // change.
  B.SetBackObj(&Source);
  EXPECT_EQ(B.BackObj()->BackStyle(), bgGradient);
  EXPECT_EQ(B.BackObj()->Color(), clRed);
  EXPECT_EQ(B.BackObj()->Picture()->Width(), 2);
  EXPECT_NE(B.BackObj()->Picture(), &Picture);
  EXPECT_EQ(B.BackObj()->Gradient()->Color1(), clYellow);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(B.Bitmap()->Width(), 12);
  EXPECT_EQ(B.Bitmap()->GetPixel(0, 0), clYellow);  // drawn at once
}

TEST(TBackgndObj, ReportsChangesOfItselfAndOfItsGradient) {
  TBackgndObj O;
  int Changes = 0;
  O.OnChange = TNotifyEvent([&](TObject* Sender) {
    // The sender is the description even when its gradient changed, so a listener sees one source
    // for both.
    EXPECT_EQ(Sender, &O);
    ++Changes;
  });
  // The rows run in order on the same object and build on each other. "same colour" needs the
  // black default that "new colour" then replaces, and "copy" meets a style, a colour and a Color2
  // that earlier rows have changed. Moving a row can change its expected count.
  const struct {
    const char* Name;
    void (*Act)(TBackgndObj&);
    int Expected;
  } Cases[] = {
      {"same style", [](TBackgndObj& X) { X.SetBackStyle(bgSingleColor); }, 0},
      {"new style", [](TBackgndObj& X) { X.SetBackStyle(bgTileBitmap); }, 1},
      {"same colour", [](TBackgndObj& X) { X.SetColor(clBlack); }, 0},
      {"new colour", [](TBackgndObj& X) { X.SetColor(clWhite); }, 1},
      {"gradient colour", [](TBackgndObj& X) { X.Gradient()->SetColor2(clRed); }, 1},
      {"its own picture", [](TBackgndObj& X) { X.SetPicture(X.Picture()); }, 0},
      {"copy",
       [](TBackgndObj& X) {
         TBackgndObj Other;
         X.CopyFrom(&Other);
       },
       2},  // the gradient's copy reports, then the whole
  };
  for (const auto& C : Cases) {
    Changes = 0;
    C.Act(O);
    EXPECT_EQ(Changes, C.Expected) << C.Name;
  }
}

// ---- Layouts ----

TEST(GradientLayouts, NestedPropertiesReadAndWriteBack) {
  // Components are created from the class names in the text, so both classes have to be registered
  // before the layout is read.
  RegisterClass(TDfGradient::StaticClassInfo());
  RegisterClass(TBackground::StaticClassInfo());
  // A dotted name reaches through owned objects: BackObj.Gradient.LineSize sets the gradient
  // inside the description. The identifier diHorizonal is part of the layout format, so renaming
  // it would stop such layouts from being read.
  const char* Text =
      "object Form1: TForm\n"
      "  Width = 100\n"
      "  Height = 80\n"
      "  object Background1: TBackground\n"
      "    Left = 0\n"
      "    Top = 19\n"
      "    Width = 100\n"
      "    Height = 61\n"
      "    BackObj.BackStyle = bgGradient\n"
      "    BackObj.Color = clBlack\n"
      "    BackObj.Gradient.GradientStyle = gsRect\n"
      "    BackObj.Gradient.LineSize = 1\n"
      "    BackObj.Gradient.Color1 = 26574\n"
      "    BackObj.Gradient.ColorCount = 4\n"
      "    BackObj.Gradient.LineDirection = diHorizonal\n"
      "  end\n"
      "  object DfGradient1: TDfGradient\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 100\n"
      "    Height = 19\n"
      "    Gradient.GradientStyle = gsLine\n"
      "    Gradient.LineSize = 1\n"
      "    Gradient.Color1 = clYellow\n"
      "    Gradient.Color2 = 4227327\n"
      "    Gradient.ColorCount = 2\n"
      "    Gradient.LineDirection = diVertical\n"
      "    Align = alTop\n"
      "  end\n"
      "end\n";
  TForm Form(nullptr);
  ReadComponent(ParseLayoutText(Text, "TEST"), Form, "TEST");
  auto* Background = dynamic_cast<TBackground*>(Form.FindComponent("Background1"));
  auto* Strip = dynamic_cast<TDfGradient*>(Form.FindComponent("DfGradient1"));
  // A cast gives null for a component that is missing or of another class, so the test has to stop
  // here before the pointers are used.
  ASSERT_TRUE(Background && Strip);
  const TBackgndObj* O = Background->BackObj();
  EXPECT_EQ(O->BackStyle(), bgGradient);
  EXPECT_EQ(O->Gradient()->GradientStyle(), gsRect);
  // A number in the text holds red in its lowest byte: 26574 is 0x0067CE, so red is 0xCE = 206,
  // green 0x67 = 103 and blue 0. In the same way 4227327 is 0x4080FF, which gives (255, 128, 64).
  EXPECT_EQ(O->Gradient()->Color1(), RGB(206, 103, 0));
  EXPECT_EQ(O->Gradient()->ColorCount(), 4);
  EXPECT_EQ(O->Gradient()->LineDirection(), diHorizonal);
  EXPECT_EQ(Strip->Gradient()->Color2(), RGB(255, 128, 64));
  EXPECT_EQ(Strip->Gradient()->LineDirection(), diVertical);
  EXPECT_EQ(Strip->Align(), alTop);
  // The description's changes while reading already drew the picture.
  EXPECT_EQ(Background->Bitmap()->GetPixel(0, 0), RGB(206, 103, 0));

  // Writing has to produce the same dotted names and identifiers that reading accepts. Color5 did
  // not occur in the text, but it is written with its default value.
  const std::string Written = WriteLayoutText(WriteComponent(Form));
  for (const char* Line : {"BackObj.Gradient.LineDirection = diHorizonal", "BackObj.Gradient.ColorCount = 4",
                           "BackObj.BackStyle = bgGradient", "BackObj.Gradient.Color5 = clBlack",
                           "Gradient.LineDirection = diVertical", "Gradient.Color1 = clYellow"})
    EXPECT_NE(Written.find(Line), std::string::npos) << Line << " in\n" << Written;
}

// ---- DFClasses ----

struct TTracked : TObject {
  // Not owned and written to by the destructor, so the vector must outlive the object. The tests
  // therefore declare it outside the block that ends the owner's life.
  std::vector<int>* Log;
  int Id;
  TTracked(std::vector<int>* L, int I) : Log(L), Id(I) {}
  ~TTracked() override { Log->push_back(Id); }
};

// The list owns its objects: Delete frees one at once and the end of the block frees the rest. The
// order is part of the contract, and a plain std::vector of owning pointers would not promise it.
TEST(TObjectsList, FreesEveryObjectFirstToLast) {
  std::vector<int> Freed;
  {
    TObjectsList List;
    for (int I = 0; I < 4; ++I) EXPECT_EQ(List.Add(std::make_unique<TTracked>(&Freed, I)), I);
    EXPECT_EQ(static_cast<TTracked*>(List.Objects(2))->Id, 2);
    List.Delete(1);
    EXPECT_EQ(Freed, std::vector<int>{1});
    EXPECT_EQ(List.Count(), 3);
    // Three objects are left, so the valid indexes are 0 to 2. The failed call must free nothing,
    // which the final log confirms.
    EXPECT_THROW(List.Delete(3), Exception);
  }
  EXPECT_EQ(Freed, (std::vector<int>{1, 0, 2, 3}));
}

TEST(TTimeAlarmer, TheProgramWideAlarmerExistsBeforeMain) {
  ASSERT_NE(Alarmer, nullptr);
  EXPECT_NE(Alarmer->List(), nullptr);
  std::vector<int> Freed;
  {
    TTimeAlarmer A;
    A.List()->Add(std::make_unique<TTracked>(&Freed, 1));
    // The alarmer owns this item in addition to its list. At the end of the block the list's
    // object goes first and the item second, hence 1 before 2.
    A.SetItem(std::make_unique<TTracked>(&Freed, 2));
  }
  EXPECT_EQ(Freed, (std::vector<int>{1, 2}));
}

TEST(TDFGraphicControl, PaintsTheClipFromItsBitmap) {
  TDFGraphicControl C(nullptr);
  C.SetBounds(0, 0, 6, 4);
  EXPECT_EQ(C.Bitmap()->Width(), 0);  // made at the first paint
  TFrame Frame;
  // The clip covers control columns 1 and 2 in row 1. Moved by the origin (2, 3), these are frame
  // pixels (3, 4) and (4, 4); (5, 4) is already outside because the right edge is exclusive.
  C.PaintTo(&Frame.Bitmap, Point(2, 3), Rect(1, 1, 3, 2));
  EXPECT_EQ(C.Bitmap()->Width(), 6);
  EXPECT_EQ(Frame.Bitmap.GetPixel(3, 4), clWhite);  // a new bitmap is white
  EXPECT_EQ(Frame.Bitmap.GetPixel(2, 3), Marker);   // outside the clip
  EXPECT_EQ(Frame.Bitmap.GetPixel(5, 4), Marker);
}

}  // namespace
