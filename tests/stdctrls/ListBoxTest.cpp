#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "vcl/controls/ListBox.h"

namespace {

std::vector<std::string> Items(const TListBox& L) {
  std::vector<std::string> R;
  for (int I = 0; I < L.Items()->Count(); ++I) R.push_back(L.Items()->Get(I));
  return R;
}

std::vector<int> SelectedIndices(const TListBox& L) {
  std::vector<int> R;
  for (int I = 0; I < L.Items()->Count(); ++I)
    if (L.Selected(I)) R.push_back(I);
  return R;
}

// A multi-selection list of ten items, 14 pixels a row, as the main window has.
struct ListFixture : ::testing::Test {
  TBackendScope Scope;
  TTestWindow Window;
  TListBox* List = new TListBox(&Window);
  void SetUp() override {
    List->SetParent(&Window);
    List->SetBounds(0, 0, 200, 100);
    List->SetBorderStyle(bsNone);
    List->SetItemHeight(14);
    List->SetMultiSelect(true);
    for (int I = 0; I < 10; ++I) List->Items()->Add("item" + std::to_string(I));
  }
  int RowY(int Index) const { return (Index - List->TopIndex()) * 14 + 7; }
};

TEST_F(ListFixture, ItemIndexIsTheFocusedItemSelectedOrNot) {
  EXPECT_EQ(List->ItemIndex(), 0);  // before the focus moved: the first item
  EXPECT_EQ(List->SelCount(), 0);

  Window.Click(10, RowY(2));
  Window.Click(10, RowY(5), {ssCtrl});
  Window.Click(10, RowY(4), {ssCtrl});  // focus on 4, the third selected item
  EXPECT_EQ(SelectedIndices(*List), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(List->ItemIndex(), 4);
  Window.Click(10, RowY(4), {ssCtrl});  // deselected, but still the focused item
  EXPECT_EQ(List->ItemIndex(), 4);
  EXPECT_FALSE(List->Selected(4));

  // Removing the current item deletes that one only; the focus stays on the
  // same row, now the next item.
  List->Items()->Delete(List->ItemIndex());
  EXPECT_EQ(List->Items()->Count(), 9);
  EXPECT_EQ(List->Items()->Get(4), "item5");
  EXPECT_EQ(SelectedIndices(*List), (std::vector<int>{2, 4}));

  List->Items()->Clear();
  EXPECT_EQ(List->ItemIndex(), -1);
  List->Items()->Add("again");
  EXPECT_EQ(List->ItemIndex(), 0);
}

TEST_F(ListFixture, ExtendedSelectionByPointerAndKeys) {
  struct Step {
    enum { Click, Key } Kind;
    int Arg;  // row to click or virtual key
    TShiftState Shift;
    std::vector<int> Selected;
    int Index;
  };
  const std::vector<Step> Steps = {
      {Step::Click, 3, {}, {3}, 3},
      {Step::Click, 6, {ssShift}, {3, 4, 5, 6}, 6},
      {Step::Click, 1, {ssShift}, {1, 2, 3}, 1},  // the range runs from the anchor
      {Step::Click, 5, {ssCtrl}, {1, 2, 3, 5}, 5},
      {Step::Key, VK_DOWN, {}, {6}, 6},
      {Step::Key, VK_UP, {ssShift}, {5, 6}, 5},
      {Step::Key, VK_HOME, {ssShift}, {0, 1, 2, 3, 4, 5, 6}, 0},
      {Step::Key, VK_DOWN, {ssCtrl}, {0, 1, 2, 3, 4, 5, 6}, 1},  // Ctrl moves the focus alone
      {Step::Key, VK_SPACE, {ssCtrl}, {0, 2, 3, 4, 5, 6}, 1},
      {Step::Key, VK_END, {}, {9}, 9},
      {Step::Key, VK_PRIOR, {}, {3}, 3},  // a page is the visible rows less one
      {Step::Key, VK_DOWN, {ssCtrl}, {3}, 4},
      {Step::Key, VK_DOWN, {ssCtrl}, {3}, 5},
      {Step::Key, VK_DOWN, {ssShift}, {3, 4, 5, 6}, 6},  // from the anchor Ctrl left where it was
      {Step::Key, VK_RIGHT, {}, {7}, 7},                 // Left and Right as Up and Down
      {Step::Key, VK_LEFT, {ssShift}, {6, 7}, 6},
      {Step::Key, 'A', {ssCtrl}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 6},
      {Step::Key, VK_SPACE, {ssCtrl}, {0, 1, 2, 3, 4, 5, 7, 8, 9}, 6},  // toggled: the new anchor
      {Step::Key, VK_DOWN, TShiftState{ssCtrl, ssShift}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 7},
  };
  List->SetFocus();
  for (std::size_t I = 0; I < Steps.size(); ++I) {
    const Step& S = Steps[I];
    if (S.Kind == Step::Click)
      Window.Click(10, RowY(S.Arg), S.Shift);
    else
      Window.Key(static_cast<std::uint16_t>(S.Arg), S.Shift);
    EXPECT_EQ(SelectedIndices(*List), S.Selected) << "step " << I;
    EXPECT_EQ(List->ItemIndex(), S.Index) << "step " << I;
  }
}

TEST_F(ListFixture, TypedLettersMoveToTheItemsThatStartWithThem) {
  List->Items()->Clear();
  for (const char* S : {"apple", "Banana", "cherry", "blueberry", "\xC3\x84pfel", "bb", "Berry",
                        "\xC3\xA9"
                        "b\xC3\xA8ne"})
    List->Items()->Add(S);
  List->SetFocus();
  struct Step {
    std::uint64_t Pause;  // milliseconds since the character before
    std::string Typed;
    int Index;  // focused and alone selected afterwards
  };
  const Step Steps[] = {
      {2000, "b", 1},                                        // without regard to case
      {100, "b", 3},                                         // the same letter again: the next item with it
      {100, "b", 5},         {100, "b", 6},  {100, "b", 1},  // and round
      {2000, "c", 2},                                        // a pause: a new search
      {2000, "b", 3},                                        // from the focused item on
      {100, "e", 6},                                         // "be": the prefix
      {100, "r", 6},                                         // "ber": the focused item still starts with it
      {2000, "\xC3\xA4", 4},                                 // letters of other alphabets fold too
      {2000, "\xC3\x89", 7}, {2000, "x", 7},                 // nothing starts with it: the focus stays
      {999, "a", 7},                                         // "xa", within the pause
      {1000, "a", 0},                                        // a second's pause: "a" alone
      {2000, " ", 0},                                        // a space alone is no search
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.Typed);
    Scope->Advance(S.Pause);
    Window.TextInputFromWindow(S.Typed);
    EXPECT_EQ(List->ItemIndex(), S.Index);
    if (S.Typed != " ") {
      EXPECT_EQ(SelectedIndices(*List), std::vector<int>{S.Index});
    }
  }
}

TEST_F(ListFixture, SortingOnSortsAndAddsInPlaceOffKeepsOrder) {
  List->Items()->Clear();
  for (const char* S : {"b", "A", "c"}) List->Items()->Add(S);
  List->SetSorted(true);
  EXPECT_EQ(Items(*List), (std::vector<std::string>{"A", "b", "c"}));
  List->Items()->Add("B");
  List->Items()->Add("a");
  EXPECT_EQ(Items(*List), (std::vector<std::string>{"A", "a", "b", "B", "c"}));
  List->SetSorted(false);
  List->Items()->Add("a");
  EXPECT_EQ(Items(*List), (std::vector<std::string>{"A", "a", "b", "B", "c", "a"}));
}

TEST_F(ListFixture, CapacityRefusesFurtherItems) {
  List->SetCapacity(10);
  try {
    List->Items()->Add("one too many");
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_STREQ(E.what(), "Unable to insert a line");
  }
  EXPECT_THROW(List->Items()->Insert(0, "x"), Exception);
  EXPECT_EQ(List->Items()->Count(), 10);
}

TEST_F(ListFixture, ScrollBarAndWheelScroll) {
  // 100 pixels show 7 whole rows of 14: the bar appears for 10 items.
  ASSERT_TRUE(List->ScrollBarShown());
  EXPECT_EQ(List->VisibleRows(), 7);
  Window.Click(195, 95);  // the down arrow
  EXPECT_EQ(List->TopIndex(), 1);
  Window.Click(195, 78);  // the track below the thumb: a page, clamped at the end
  EXPECT_EQ(List->TopIndex(), 3);
  List->Perform(WM_MOUSEWHEEL, 120, 0);
  EXPECT_EQ(List->TopIndex(), 0);
  List->SetFocus();
  Window.Key(VK_END);
  EXPECT_EQ(List->TopIndex(), 3);  // the focused item is scrolled into view
}

TEST_F(ListFixture, PaintsSelectionAndFocusRectangle) {
  List->SetColor(clBlack);
  List->SetFocus();
  Window.Click(10, RowY(1));
  Window.PaintAll();
  const TColor High = ColorToRGB(clHighlight);
  struct Px {
    int X, Y;
    TColor Expected;
  };
  // Row 1 spans y 14..27; its focus rectangle inverts every other pixel of
  // its outline.
  const Px Table[] = {{100, 3, clBlack}, {100, 20, High}, {0, 14, ~High & 0xFFFFFF}, {1, 14, High}, {150, 50, clBlack}};
  for (const Px& P : Table) EXPECT_EQ(Window.Frame.GetPixel(P.X, P.Y), P.Expected) << P.X << "," << P.Y;
}

TEST_F(ListFixture, ReplaceTakesAllItemsInOneChangeUpToTheCapacity) {
  List->SetFocus();
  Window.Click(10, RowY(4));
  List->SetSorted(true);
  auto Store = [](std::vector<std::string> Texts) {
    TListItemStore S;
    for (const std::string& T : Texts) S.Append(T);
    return S;
  };
  List->Items()->Replace(Store({"b", "C", "a", "B"}));
  EXPECT_EQ(Items(*List), (std::vector<std::string>{"a", "b", "B", "C"}));  // sorted, equal ones in their order
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_EQ(List->SelCount(), 0);
  // Past the capacity the first items are kept, then sorted.
  List->SetCapacity(3);
  try {
    List->Items()->Replace(Store({"z", "y", "x", "w", "v"}));
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_STREQ(E.what(), "Unable to insert a line");
  }
  EXPECT_EQ(Items(*List), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(ListFixture, AppendInOrderKeepsTheFocusSelectionAndScrolling) {
  List->SetFocus();
  Window.Click(10, RowY(2));
  List->SetTopIndex(3);
  TListItemStore More;
  for (const char* T : {"x", "y"}) More.Append(T);
  List->Items()->AppendInOrder(More);
  EXPECT_EQ(Items(*List).size(), 12u);
  EXPECT_EQ(List->Items()->Get(11), "y");
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(SelectedIndices(*List), (std::vector<int>{2}));
  EXPECT_EQ(List->TopIndex(), 3);
  // Past the capacity nothing is taken.
  List->SetCapacity(13);
  for (const char* T : {"p", "q"}) More.Append(T);
  EXPECT_THROW(List->Items()->AppendInOrder(More), Exception);
  EXPECT_EQ(List->Items()->Count(), 12);
}

TEST_F(ListFixture, ALongLinePaintsAsItsVisibleBeginning) {
  // A line of megabytes paints only what can show; the pixels are those of
  // its first few thousand bytes. Pieces of three bytes and stray bytes
  // check that it is measured in whole characters.
  const std::string Units[] = {"lorem ipsum ", "\xE2\x82\xAC", "\xC3x", "\tab "};
  List->SetColor(clBlack);
  List->Items()->Put(2, "selected");
  List->SetSelected(2, true);
  for (const std::string& Unit : Units) {
    SCOPED_TRACE(Unit);
    std::string Long;
    while (Long.size() < (1u << 20)) Long += Unit;
    std::vector<TColor> Whole, Beginning;
    for (std::vector<TColor>* Pixels : {&Whole, &Beginning}) {
      for (const int Row : {1, 2}) List->Items()->Put(Row, Pixels == &Whole ? Long : Long.substr(0, Unit.size() * 600));
      Window.PaintAll();
      for (int Y = 0; Y < 100; ++Y)
        for (int X = 0; X < 200; ++X) Pixels->push_back(Window.Frame.GetPixel(X, Y));
    }
    EXPECT_TRUE(Whole == Beginning);
  }
}

}  // namespace

// A repaint inside the opaque list (a scroll) paints the list alone, not the
// window's face under it, and leaves the frame as a whole repaint would; a
// repaint that reaches past the list, or that a windowed control above the
// list reaches, paints everything in it.
TEST(OpaqueList, RepaintInsideItLeavesWhatIsUnderItAlone) {
  struct TCountingWindow : TTestWindow {
    int Faces = 0;
    void PaintWindow(TCanvas* Canvas) override {
      ++Faces;
      Canvas->Brush()->SetColor(clTeal);
      Canvas->FillRect(Rect(0, 0, Width(), Height()));
    }
  };
  TBackendScope Scope;
  TCountingWindow Window;
  auto* List = new TListBox(&Window);
  List->SetParent(&Window);
  List->SetBounds(10, 10, 150, 80);
  for (int I = 0; I < 30; ++I) List->Items()->Add("item" + std::to_string(I));
  Window.PaintAll();
  ASSERT_EQ(Window.Faces, 1);

  List->SetTopIndex(7);
  Window.PaintTo(&Window.Frame, TPoint{}, List->BoundsRect());
  EXPECT_EQ(Window.Faces, 1);
  auto Pixels = [&Window] {
    std::vector<TColor> P;
    for (int Y = 0; Y < Window.Frame.Height(); ++Y)
      for (int X = 0; X < Window.Frame.Width(); ++X) P.push_back(Window.Frame.GetPixel(X, Y));
    return P;
  };
  const std::vector<TColor> Scrolled = Pixels();
  Window.PaintAll();
  EXPECT_TRUE(Scrolled == Pixels());

  struct TCase {
    const char* What;
    TRect Clip;
  };
  auto* Above = new TListBox(&Window);
  Above->SetParent(&Window);
  Above->SetBounds(140, 60, 60, 60);
  for (const TCase& Case :
       {TCase{"past the list", Rect(5, 20, 100, 40)}, TCase{"a control above reaches", Rect(100, 50, 150, 70)}}) {
    SCOPED_TRACE(Case.What);
    const int Before = Window.Faces;
    Window.PaintTo(&Window.Frame, TPoint{}, Case.Clip);
    EXPECT_EQ(Window.Faces, Before + 1);
  }
}
