#include <gtest/gtest.h>

#include <string>

#include "TestWindow.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Memo.h"

namespace {

TEST(Memo, TextIsKeptByteForByteAndCopiedToTheClipboard) {
  TBackendScope Backend;
  TTestWindow Window;
  auto* Memo = new TMemo(&Window);
  Memo->SetParent(&Window);
  Memo->SetVisible(false);
  Memo->SetReadOnly(true);

  Memo->Lines()->Add("Edit");
  Memo->Lines()->Add("1");
  EXPECT_EQ(Memo->Text(), "Edit\r\n1\r\n");
  Memo->SelectAll();
  Memo->CopyToClipboard();
  EXPECT_EQ(Backend->ClipboardText(), "Edit\r\n1\r\n");

  struct Case {
    const char* Text;
    int Lines;
  };
  for (const Case& C : {Case{"abc", 1}, Case{"a\rb\nc\r\n", 3}, Case{"", 0}, Case{"\r\n\r\n", 2}}) {
    Memo->SetText(C.Text);
    EXPECT_EQ(Memo->Text(), C.Text);
    EXPECT_EQ(Memo->Lines()->Count(), C.Lines) << C.Text;
  }
  Memo->SetText("abc");
  Memo->Lines()->Add("x");
  EXPECT_EQ(Memo->Text(), "abc\r\nx\r\n");

  // A clip that is not valid UTF-8 reaches the clipboard as UTF-8 text.
  Memo->SetText("caf\xE9");
  Memo->SelectAll();
  Memo->CopyToClipboard();
  EXPECT_EQ(Backend->ClipboardText(), "caf\xC3\xA9");
}

// A text set shared passes through the memo to the clipboard as the one
// string: no copy is made of it while nothing edits it, and editing the memo
// afterwards leaves the clipboard's text as it was.
TEST(Memo, ASharedTextReachesTheClipboardUncopiedAndStaysUnchanged) {
  TBackendScope Backend;
  TTestWindow Window;
  auto* Memo = new TMemo(&Window);
  Memo->SetParent(&Window);
  const TSharedText Clip = MakeSharedText("first line\r\nsecond line");
  Memo->SetText(Clip);
  EXPECT_EQ(Memo->SharedText(), Clip);
  Memo->SelectAll();
  Memo->CopyToClipboard();
  EXPECT_EQ(Backend->SharedClipboardText(), Clip);

  // An equal text from elsewhere takes the place of the memo's, so that
  // only one of the two is kept.
  const TSharedText Again = MakeSharedText(*Clip);
  Memo->SetText(Again);
  EXPECT_EQ(Memo->SharedText(), Again);

  // The lines are the text's, made when asked for, and a change to them
  // changes the text.
  EXPECT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Get(1), "second line");
  Memo->Lines()->Add("third");
  EXPECT_EQ(Memo->Text(), "first line\r\nsecond line\r\nthird\r\n");
  Memo->SetText(Clip);
  Memo->Lines()->Delete(0);
  EXPECT_EQ(Memo->Text(), "second line\r\n");
  Memo->SetText(Clip);
  Memo->Lines()->Clear();
  EXPECT_EQ(Memo->Text(), "");

  // Editing makes a text of the memo's own; the clipboard keeps the one it had.
  Memo->SetText(Clip);
  Memo->SetFocus();
  Memo->SelectAll();
  Window.TextInputFromWindow("typed");
  EXPECT_EQ(Memo->Text(), "typed");
  EXPECT_EQ(Memo->Lines()->Count(), 1);
  EXPECT_EQ(*Clip, "first line\r\nsecond line");
  EXPECT_EQ(Backend->SharedClipboardText(), Clip);

  // Part of the text, and a text that must be made valid UTF-8, are copies.
  Memo->SetText(Clip);
  Memo->Select(0, 5);
  Memo->CopyToClipboard();
  EXPECT_EQ(Backend->ClipboardText(), "first");
  const TSharedText Latin = MakeSharedText("caf\xE9");
  Memo->SetText(Latin);
  Memo->SelectAll();
  Memo->CopyToClipboard();
  EXPECT_EQ(Backend->ClipboardText(), "caf\xC3\xA9");
  EXPECT_EQ(*Latin, "caf\xE9");
}

TEST(Memo, WrapsWordsToItsWidth) {
  TTestWindow Window;
  auto* Memo = new TMemo(&Window);
  Memo->SetParent(&Window);
  Memo->SetBounds(0, 0, 60, 100);
  Memo->SetText("one two three four five six\r\nseven");
  const int Wrapped = Memo->RowCount();
  EXPECT_GT(Wrapped, 3);
  Memo->SetWordWrap(false);
  EXPECT_EQ(Memo->RowCount(), 2);
}

TEST(Edit, TypingAndClipboardKeys) {
  TBackendScope Backend;
  TTestWindow Window;
  auto* Edit = new TEdit(&Window);
  Edit->SetParent(&Window);
  Edit->SetText("Enter the text");
  Edit->SetFocus();
  Edit->SelectAll();

  struct Step {
    const char* Typed;  // text typed, or nullptr for a key
    std::uint16_t Key;
    TShiftState Shift;
    const char* Text;
    const char* Clipboard;
  };
  const Step Steps[] = {
      {"h\xC3\xA9", 0, {}, "h\xC3\xA9", ""},  // typing replaces the selection
      {"llo", 0, {}, "h\xC3\xA9llo", ""},
      {nullptr, VK_HOME, {}, "h\xC3\xA9llo", ""},
      {nullptr, VK_RIGHT, {ssShift}, "h\xC3\xA9llo", ""},
      {nullptr, VK_RIGHT, {ssShift}, "h\xC3\xA9llo", ""},  // two characters, three bytes
      {nullptr, 'C', {ssCtrl}, "h\xC3\xA9llo", "h\xC3\xA9"},
      {nullptr, VK_END, {}, "h\xC3\xA9llo", "h\xC3\xA9"},
      {nullptr, 'V', {ssCtrl}, "h\xC3\xA9lloh\xC3\xA9", "h\xC3\xA9"},
      {nullptr, VK_BACK, {}, "h\xC3\xA9lloh", "h\xC3\xA9"},
      {nullptr, VK_LEFT, {ssShift}, "h\xC3\xA9lloh", "h\xC3\xA9"},
      {nullptr, 'X', {ssCtrl}, "h\xC3\xA9llo", "h"},
      {nullptr, VK_HOME, {}, "h\xC3\xA9llo", "h"},
      {nullptr, VK_DELETE, {}, "\xC3\xA9llo", "h"},
      {nullptr, 'A', {ssCtrl}, "\xC3\xA9llo", "h"},
      {"\xF0\x9F\x98\x80", 0, {}, "\xF0\x9F\x98\x80", "h"},  // any Unicode text, kept as UTF-8
  };
  for (std::size_t I = 0; I < std::size(Steps); ++I) {
    const Step& S = Steps[I];
    if (S.Typed)
      Window.TextInputFromWindow(S.Typed);
    else
      Window.Key(S.Key, S.Shift);
    EXPECT_EQ(Edit->Text(), S.Text) << "step " << I;
    EXPECT_EQ(Backend->ClipboardText(), S.Clipboard) << "step " << I;
  }

  // Pasting several lines keeps the first one.
  Backend->SetClipboardText("first\r\nsecond");
  Edit->SelectAll();
  Window.Key('V', {ssCtrl});
  EXPECT_EQ(Edit->Text(), "first");
}

}  // namespace
