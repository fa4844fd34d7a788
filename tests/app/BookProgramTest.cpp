// The clip book as the user reaches it in the main window: its keys, a
// change of the clip file shown while the program runs, and the end while
// the question about a crashed session is open.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "ProgramFixture.h"
#include "app/ClipBook.h"
#include "app/ClipFile.h"
#include "app/Session.h"

namespace {

using TClips = std::vector<std::string>;

// The desktop gives the focus back to the main window once the add-item
// window is gone (the headless display leaves it nowhere).
void Keys(THeadlessBackend* H, TShiftState Modifiers, std::uint16_t Key) {
  if (H->Focused() == 0) H->RaiseWindow(Form1->WindowId());
  H->SetModifiers(Modifiers);
  H->KeyStroke(Key);
  H->SetModifiers({});
}

TEST_F(ProgramTest, BookKeysEditMoveUndoAndRedo) {
  WriteFile("Varnoth.Man", "a\r\nb\r\nc\r\n");
  Run({[&] { ClickItem(2); }, [&] { Keys(H, {ssAlt}, VK_UP); },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "c", "b"}));
         EXPECT_EQ(Form1->List->ItemIndex(), 1);  // the moved clip keeps the focus
         Keys(H, {ssAlt}, VK_DOWN);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "c"}));
         Keys(H, {ssAlt}, VK_DOWN);  // the last place: nothing moves
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "c"}));
         EXPECT_EQ(Form1->List->ItemIndex(), 2);
         Keys(H, {}, VK_F2);
       },
       [&] {
         // The add-item window with the clip's text selected.
         ASSERT_TRUE(Form4->Modal());
         EXPECT_EQ(AddItemWindowEdit()->SelText(), "c");
         Type("C");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "C"}));
         EXPECT_EQ(AddItemWindowEdit()->SelText(), "Enter the text");  // the prompt is back
         Keys(H, {}, VK_F2);
       },
       [&] {
         Type("dropped");
         H->KeyStroke(VK_ESCAPE);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "C"}));
         Keys(H, {ssCtrl}, 'Z');
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "c"}));
         Keys(H, {ssCtrl}, 'Z');
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "c", "b"}));
         Keys(H, {ssCtrl}, 'Y');
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "c"}));
         Keys(H, {ssCtrl, ssShift}, 'Z');
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "C"}));
         // Sorted: an edited clip goes to its sorted place; Alt+Up moves nothing.
         Click(SortButton());
       },
       [&] {
         ClickItem(0);
         Keys(H, {}, VK_F2);
       },
       [&] {
         Type("z");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"b", "C", "z"}));
         EXPECT_EQ(Form1->List->ItemIndex(), 2);
         Keys(H, {ssAlt}, VK_UP);
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"b", "C", "z"}));
         // Undoing Sort-on brings back the order before and turns sorting off.
         Keys(H, {ssCtrl}, 'Z');
         Keys(H, {ssCtrl}, 'Z');
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "C"}));
         EXPECT_FALSE(Form1->List->Sorted());
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "a\r\nb\r\nC\r\n");
}

TEST_F(ProgramTest, AnAddedClipIsFocusedAndShown) {
  std::string Many;
  for (int I = 0; I < 40; ++I) Many += "clip " + std::to_string(I) + "\r\n";
  WriteFile("Varnoth.Man", Many);
  Run({[&] { Click(AddButton()); },
       [&] {
         Type("new");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         EXPECT_EQ(Form1->List->ItemIndex(), 40);
         EXPECT_GT(Form1->List->TopIndex(), 0);
         EXPECT_LT(40, Form1->List->TopIndex() + Form1->List->VisibleRows());
         // Enter copies the new clip, not another one.
         Keys(H, {}, VK_RETURN);
       },
       [&] {
         EXPECT_EQ(H->ClipboardText(), "new");
         CloseProgram();
       }});
}

TEST_F(ProgramTest, AChangeFromOutsideIsShownAndCanBeUndone) {
  WriteFile("Varnoth.Man", "a\r\nb\r\n");
  Run({[&] {
         // Written as a sync tool writes it: a new file renamed over the old.
         std::ofstream(Dir + "incoming", std::ios::binary) << "a\r\nb\r\nfrom the other machine\r\n";
         std::filesystem::rename(Dir + "incoming", Dir + "Varnoth.Man");
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "from the other machine"}));
         Keys(H, {ssCtrl}, 'Z');
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b"}));
         Click(AddButton());
       },
       [&] {
         Type("mine");
         H->KeyStroke(VK_RETURN);
       },
       [&] {
         // Both changed: merged. The line taken back by the undo stays
         // away (removed on this side, untouched on the other).
         std::ofstream(Dir + "Varnoth.Man", std::ios::binary | std::ios::app) << "appended\r\n";
       },
       [&] {
         EXPECT_EQ(Clips(), (TClips{"a", "b", "mine", "appended"}));
         CloseProgram();
       }});
  EXPECT_EQ(ReadFile("Varnoth.Man"), "a\r\nb\r\nmine\r\nappended\r\n");
}

// The display goes away while the question about a crashed session is
// open: the session is kept under its dated name (as a termination signal
// then keeps it) and the clip file is not written with the list read at
// start.
TEST_F(ProgramTest, LosingTheDisplayWhileASessionIsOfferedKeepsIt) {
  GTEST_FLAG_SET(death_test_style, "fast");
  WriteFile("Varnoth.Man", "old\r\n");
  std::filesystem::create_directories(StateDir);
  const std::string Session = SessionPath(ProgramSettings().Place);
  std::ofstream(Session, std::ios::binary) << "old\r\nunsaved\r\n";
  const auto Written = std::filesystem::last_write_time(Dir + "Varnoth.Man");
  std::filesystem::last_write_time(Session, Written + std::chrono::seconds(5));
  WhileMessageShown([&] { H->LoseDisplay(); });
  EXPECT_EXIT(Run({}), ::testing::ExitedWithCode(1), "lost the display");
  WhileMessageShown(nullptr);
  EXPECT_EQ(ReadFile("Varnoth.Man"), "old\r\n");
  EXPECT_EQ(std::filesystem::last_write_time(Dir + "Varnoth.Man"), Written);
  EXPECT_FALSE(std::filesystem::exists(Session));
  TClips Dated;
  for (const std::string& Name : StateNames())
    if (Name.rfind("session-20", 0) == 0) Dated.push_back(ClipFile::ReadAll(StateDir + Name));
  EXPECT_EQ(Dated, TClips{"old\r\nunsaved\r\n"});
}

}  // namespace
