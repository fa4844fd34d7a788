// Figures for a list box of 1,000,000 realistic items (35 to 50 bytes, ASCII
// and UTF-8): filling, sorting in the C locale and in the user's, painting,
// scrolling, clicking, deleting and adding, a 16 MB line painted and copied
// through a memo, each against a plain baseline or its budget. Run a Release
// build without sanitizers for real figures.
//
//   listbox_bench [COUNT]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "vcl/backend/HeadlessBackend.h"
#include "vcl/controls/ListBox.h"
#include "vcl/controls/Memo.h"

namespace {

using bench::TTime;

// A bare window for the list to paint into.
class TBenchWindow : public TWinControl {
public:
  TBenchWindow() : TWinControl(nullptr), Frame(274, 235) { SetBounds(0, 0, 274, 235); }
  // Destroys the children while Frame and the overrides here still exist; both are gone once the
  // base destructor runs. The focus is dropped first, so that FocusedControl() can't hand out a
  // control being destroyed.
  ~TBenchWindow() override {
    FFocus = nullptr;
    DestroyComponents();
  }
  // The frame covers the whole window, so its origin is zero and frame and window coordinates
  // agree.
  TBitmap* WindowFrame(TPoint& Origin) override {
    Origin = TPoint{};
    return &Frame;
  }
  TWinControl* FocusedControl() override { return FFocus; }
  void FocusControl(TWinControl* Control) override { FFocus = Control; }
  // This and the next two do nothing, so a change to the list starts no painting through them; the
  // timed code calls Paint() itself, once per run.
  void InvalidateRect(const TRect&) override {}
  void PresentRect(const TRect&) override {}
  void UpdateWindow() override {}
  void Paint() { PaintTo(&Frame, TPoint{}, Rect(0, 0, 274, 235)); }
  TBitmap Frame;

private:
  TWinControl* FFocus = nullptr;
};

// Builds the items in a store of their own and hands it over in one Replace, so the list changes
// once and not once per line. The fill timing covers both parts.
void Fill(TListBox* List, const std::vector<std::string>& Lines) {
  TListItemStore Items;
  for (const std::string& Line : Lines) Items.Append(Line);
  List->Items()->Replace(std::move(Items));
}

}  // namespace

int main(int argc, char** argv) {
  // COUNT has to be at least 200: N is a divisor below, and the insert and append timings read the
  // first 200 lines by index. Text that is no number gives 0.
  const std::size_t N = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 1000000;
  constexpr int Runs = 3;
  std::vector<std::string> Source;
  {
    const std::string Text = bench::RealisticClips(N);
    // Each line ends at a CRLF, and whatever follows the last one is dropped. For "ab\r\ncd\r\n",
    // End is 2, then Start 4 and End 6, then Start 8, where nothing more is found.
    for (std::size_t Start = 0, End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
      Source.emplace_back(Text, Start, End - Start);
  }
  InstallBackend(std::make_unique<THeadlessBackend>());

  std::vector<std::string> Plain;
  // Swapping with an empty vector gives up the capacity too, which clear() would keep, so each
  // fill grows the vector from nothing.
  const TTime VectorFill = bench::Median(
      Runs, [&] { std::vector<std::string>().swap(Plain); },
      [&] {
        for (const std::string& S : Source) Plain.push_back(S);
      });
  // Copies the source back before each run; otherwise the later runs would sort lines already in
  // order.
  const TTime PlainSort = bench::Median(
      Runs, [&] { Plain = Source; }, [&] { std::sort(Plain.begin(), Plain.end(), bench::LessAsciiNoCase); });
  std::vector<std::string>().swap(Plain);

  TBenchWindow Window;
  auto* List = new TListBox(&Window);
  List->SetParent(&Window);
  // A height of 177 holds 12 whole items of 14 pixels, with 9 pixels left over. Screenful below
  // counts on these 12 rows per page.
  List->SetBounds(32, 56, 241, 177);
  List->SetBorderStyle(bsNone);
  List->SetItemHeight(14);
  List->SetMultiSelect(true);
  List->SetFocus();

  const TTime FillTime = bench::Median(
      Runs, [&] { List->Items()->Clear(); }, [&] { Fill(List, Source); });
  // Sorting goes off before the refill, so that switching it on has a whole unsorted list to put
  // in order each time.
  auto Unsorted = [&] {
    List->SetSorted(false);
    Fill(List, Source);
  };
  const TTime SortC = bench::Median(Runs, Unsorted, [&] { List->SetSorted(true); });
  // mkdtemp writes the final name over the six X's, so it needs a writable string.
  std::string Work = (std::filesystem::temp_directory_path() / "pellox-listbox-XXXXXX").string();
  if (!mkdtemp(Work.data())) return 1;
  // Comes after the C locale timing, since the sort that follows is to run under the locale chosen
  // here. The name returned labels its row in the results.
  const std::string Locale = bench::UseSortLocale(Work + "/");
  std::filesystem::remove_all(Work);
  const TTime SortLocale = bench::Median(Runs, Unsorted, [&] { List->SetSorted(true); });

  const int Reps = 200;
  // From the middle, 200 pages of 12 rows need 2,400 items below, which the default count leaves
  // ample room for.
  List->SetTopIndex(static_cast<int>(N / 2));
  const TTime Paint = bench::PerCall(Reps, [&](int) { Window.Paint(); });
  const TTime PageScroll = bench::PerCall(Reps, [&](int) {
    // Set anew for each call, so that a handler clearing the key can't affect the next press.
    std::uint16_t Key = VK_NEXT;
    List->KeyDown(Key, {});
    Window.Paint();
  });
  const TTime Click = bench::PerCall(Reps, [&](int I) {
    // Ten rows in turn, so that each click lands on another item than the last. For I = 3 this is
    // 5 + 42 = 47, within the fourth row, which spans 42 to 55.
    const int Row = 5 + (I % 10) * 14;
    List->MouseDown(mbLeft, {ssLeft}, 50, Row);
    List->MouseUp(mbLeft, {}, 50, Row);
    Window.Paint();
  });
  List->SetItemIndex(static_cast<int>(N / 2));
  const TTime Delete = bench::PerCall(Reps, [&](int) {
    // Asks for the focused index each time, because the deletion before may have moved it.
    List->Items()->Delete(List->ItemIndex());
    Window.Paint();
  });
  const TTime SortedAdd = bench::PerCall(Reps, [&](int I) {
    List->Items()->Add(Source[static_cast<std::size_t>(I) * 7919 % N]);
    Window.Paint();
  });
  // Off again, so that the inserts and appends below go to the position asked for and not to their
  // sorted place.
  List->SetSorted(false);
  const TTime MiddleInsert = bench::PerCall(Reps, [&](int I) {
    List->Items()->Insert(static_cast<int>(N / 3), Source[static_cast<std::size_t>(I)]);
    Window.Paint();
  });
  const TTime Append = bench::PerCall(Reps, [&](int I) {
    List->Items()->Add(Source[static_cast<std::size_t>(I)]);
    Window.Paint();
  });

  // Type-ahead: a letter typed after a pause, found a few items on, and a
  // prefix no item has, which searches the whole list.
  auto* Headless = static_cast<THeadlessBackend*>(Backend());
  const TTime TypeFound = bench::PerCall(Reps, [&](int) {
    // Moves the backend's clock instead of waiting, so each letter starts a new search and doesn't
    // extend the prefix typed before.
    Headless->Advance(1000);
    List->TextInput("t");
    Window.Paint();
  });
  const TTime TypeMissed = bench::PerCall(20, [&](int) {
    Headless->Advance(1000);
    List->TextInput("\xC2\xA7");  // a section sign, which no item starts with
    Window.Paint();
  });

  // A 16 MB line shown in the list, and copied through a memo as the
  // program copies a clip.
  std::string Long;
  while (Long.size() < (16u << 20)) Long += Source[Long.size() % N] + ' ';
  // The loop adds whole lines and may overshoot; this trims the text to exactly 16,777,216 bytes.
  Long.resize(16u << 20);
  // Index 1 is within the first screenful once the top index is 0, and the memo copy below reads
  // the line back from there.
  List->Items()->Insert(1, Long);
  List->SetTopIndex(0);
  const TTime LongPaint = bench::PerCall(50, [&](int) { Window.Paint(); });
  auto* Memo = new TMemo(&Window);
  Memo->SetParent(&Window);
  // Hidden, so that it takes no part in the window paintings timed later.
  Memo->SetVisible(false);
  Memo->SetReadOnly(true);
  const TTime Copy = bench::Median(Runs, [&] {
    Memo->SetText(List->Items()->Get(1));
    Memo->SelectAll();
    Memo->CopyToClipboard();
  });
  // Compares the whole clipboard text with the line; the result decides the label of the last row
  // and the exit code.
  const bool Copied = Backend()->ClipboardText() == Long;
  std::string Bytes;
  // clear() keeps the capacity, so after the first run only the copying of bytes is left to time.
  const TTime PlainCopy = bench::Median(
      Runs, [&] { Bytes.clear(); }, [&] { Bytes = Long; });

  // Screenfuls of rows in scripts that are shaped and ordered right to
  // left, against the same number of Latin rows: painted again (the rows
  // shaped once), and paged through (every row shaped anew); then a 16 MB
  // Arabic line among Latin rows.
  struct TScreenful {
    TTime Paint, Page;
  };
  auto Screenful = [&](const std::string& Line) {
    std::vector<std::string> Rows;
    // Makes 14,400 rows, six times the 2,400 that 200 pages go through, so paging doesn't run out
    // of rows. The number at the end makes each row's text different, so no page repeats an
    // earlier one.
    for (int I = 0; I < 6 * 12 * Reps; ++I) Rows.push_back(Line + " " + std::to_string(I));
    Fill(List, Rows);
    List->SetTopIndex(0);
    TScreenful Took;
    Took.Paint = bench::PerCall(Reps, [&](int) { Window.Paint(); });
    // Paging starts from the first item, so each script is paged through the same row numbers.
    List->SetItemIndex(0);
    Took.Page = bench::PerCall(Reps, [&](int) {
      std::uint16_t Key = VK_NEXT;
      List->KeyDown(Key, {});
      Window.Paint();
    });
    return Took;
  };
  const std::string LatinLine = "The quick brown fox jumps over the lazy dog and";
  const TScreenful LatinRows = Screenful(LatinLine);
  const TScreenful ArabicRows = Screenful(
      "\u0627\u0644\u0646\u0635 \u0627\u0644\u0639\u0631\u0628\u064A \u064A\u064F\u0643\u062A\u0628 "
      "\u0645\u0646 \u0627\u0644\u064A\u0645\u064A\u0646 \u0625\u0644\u0649 \u0627\u0644\u064A\u0633"
      "\u0627\u0631 \u0648\u064A\u062A\u0635\u0644 \u0628\u0647");
  const TScreenful DevanagariRows = Screenful(
      "\u0939\u093F\u0928\u094D\u0926\u0940 \u092A\u093E\u0920 \u092E\u0947\u0902 "
      "\u0938\u0902\u092F\u0941\u0915\u094D\u0924\u093E\u0915\u094D\u0937\u0930 \u0914\u0930 "
      "\u092E\u093E\u0924\u094D\u0930\u093E\u090F\u0901 \u0939\u094B\u0924\u0940 \u0939\u0948\u0902");
  std::vector<std::string> WithLong;
  // More rows than the 12 that fit, so the screen is full. The Latin timing comes first, and then
  // row 1 alone is replaced, which makes the long line the only difference between the two.
  for (int I = 0; I < 40; ++I) WithLong.push_back(LatinLine + " " + std::to_string(I));
  Fill(List, WithLong);
  List->SetTopIndex(0);
  const TTime LatinScreen = bench::PerCall(Reps, [&](int) { Window.Paint(); });
  std::string LongArabic;
  while (LongArabic.size() < (16u << 20))
    LongArabic += "\u0627\u0644\u0646\u0635 \u0627\u0644\u0639\u0631\u0628\u064A ";
  LongArabic.resize(16u << 20);
  WithLong[1] = LongArabic;
  Fill(List, WithLong);
  List->SetTopIndex(0);
  const TTime LongArabicPaint = bench::PerCall(50, [&](int) { Window.Paint(); });

  bench::Header(("list box of " + std::to_string(N) + " items").c_str());
  bench::Row("add all items", FillTime, "vector<string> fill", VectorFill);
  // Both sorts are set against the same plain sort, which was timed once, before the locale was
  // chosen.
  bench::Row("Sort on (C locale)", SortC, "std::sort, ASCII no case", PlainSort);
  bench::Row("Sort on (" + Locale + ")", SortLocale, "std::sort, ASCII no case", PlainSort);
  bench::BudgetRow("paint", Paint, 1);
  bench::BudgetRow("page down and repaint", PageScroll, 1);
  bench::BudgetRow("click an item and repaint", Click, 1);
  bench::BudgetRow("delete the focused item and repaint", Delete, 1);
  bench::BudgetRow("add to the sorted list and repaint", SortedAdd, 1);
  bench::BudgetRow("insert in the middle and repaint", MiddleInsert, 1);
  bench::BudgetRow("add at the end and repaint", Append, 1);
  bench::BudgetRow("type a letter, the next item with it found", TypeFound, 1);
  bench::BudgetRow("type a letter no item starts with (all searched)", TypeMissed, 1);
  bench::Row("paint with a 16 MB line shown", LongPaint, "paint", Paint);
  bench::Row("repaint a screenful of Arabic rows", ArabicRows.Paint, "the same in Latin", LatinRows.Paint);
  bench::Row("repaint a screenful of Devanagari rows", DevanagariRows.Paint, "the same in Latin", LatinRows.Paint);
  bench::Row("page down through Arabic rows and repaint", ArabicRows.Page, "the same in Latin", LatinRows.Page);
  bench::Row("page down through Devanagari rows and repaint", DevanagariRows.Page, "the same in Latin", LatinRows.Page);
  bench::Row("paint Latin rows with a 16 MB Arabic line", LongArabicPaint, "the Latin rows alone", LatinScreen);
  bench::Row(std::string("copy the 16 MB line through a memo") + (Copied ? "" : " NOT COPIED WHOLE"), Copy,
             "a copy of its bytes", PlainCopy);
  InstallBackend(nullptr);
  return Copied ? 0 : 1;
}
