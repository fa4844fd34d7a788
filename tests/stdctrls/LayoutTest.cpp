/*
 * Takes one form through the layout code in both directions. The text is parsed and read into a
 * live form, whose controls are then looked up by name and queried through their getters. The same
 * form is then written back to text, which is searched for chosen fragments and not compared as a
 * whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "vcl/controls/StdCtrls.h"
#include "vcl/core/LayoutText.h"
#include "vcl/core/Streaming.h"
#include "vcl/forms/Forms.h"

namespace {

// The standard controls as the windows' layouts name them: read, then
// written back to the same text.
TEST(StdControlsLayout, ReadAndWrittenBack) {
  // Comes before the read, which has to turn class names such as TMemo into objects.
  RegisterStdControls();
  const std::string Text =
      "object Form1: TForm\n"
      "  object Label1: TLabel\n"
      "    Left = 3\n"
      "    Top = 2\n"
      "    Width = 132\n"
      "    Height = 16\n"
      "    Caption = '&About the Pellox'\n"
      "    Transparent = True\n"
      "    WordWrap = True\n"
      "  end\n"
      "  object Edit1: TMemo\n"
      "    Left = 56\n"
      "    Top = 120\n"
      "    Width = 41\n"
      "    Height = 25\n"
      "    Lines.Strings = (\n"
      "      'Edit'\n"
      "      '1')\n"
      "    ReadOnly = True\n"
      "    TabOrder = 1\n"
      "    TabStop = False\n"
      "    Visible = False\n"
      "  end\n"
      "  object List: TListBox\n"
      "    Left = 32\n"
      "    Top = 56\n"
      "    Width = 241\n"
      "    Height = 177\n"
      "    BorderStyle = bsNone\n"
      "    Color = clBlack\n"
      "    ItemHeight = 14\n"
      "    MultiSelect = True\n"
      "    TabOrder = 0\n"
      "  end\n"
      "  object Edit2: TEdit\n"
      "    Left = 8\n"
      "    Top = 72\n"
      "    Width = 177\n"
      "    Height = 22\n"
      "    TabOrder = 0\n"
      "    Text = 'Enter the text'\n"
      "  end\n"
      "end\n";
  TForm Form(nullptr);
  ReadComponent(ParseLayoutText(Text, "TEST"), Form, "TEST");
  auto* Memo = dynamic_cast<TMemo*>(Form.FindComponent("Edit1"));
  auto* List = dynamic_cast<TListBox*>(Form.FindComponent("List"));
  auto* Label = dynamic_cast<TLabel*>(Form.FindComponent("Label1"));
  auto* Edit = dynamic_cast<TEdit*>(Form.FindComponent("Edit2"));
  // A name not found or a control of another class gives null, and the test ends here before the
  // pointers are used.
  ASSERT_TRUE(Memo && List && Label && Edit);
  // Each string of the list ends in CR LF, the last one too: 'Edit' and '1' give two line ends.
  EXPECT_EQ(Memo->Text(), "Edit\r\n1\r\n");
  EXPECT_TRUE(Memo->ReadOnly());
  EXPECT_TRUE(List->MultiSelect());
  EXPECT_EQ(List->ItemHeight(), 14);
  EXPECT_EQ(List->Color(), clBlack);
  EXPECT_EQ(Label->Caption(), "&About the Pellox");
  EXPECT_EQ(Edit->Text(), "Enter the text");

  // Written from the live controls, so a value shows up only if its control took it.
  const std::string Written = WriteLayoutText(WriteComponent(Form));
  // The first fragment spans three lines and so also fixes the line breaks and the six-space
  // indent.
  for (const char* Part : {"Lines.Strings = (\n      'Edit'\n      '1')", "MultiSelect = True", "BorderStyle = bsNone",
                           "Transparent = True", "Text = 'Enter the text'"})
    EXPECT_NE(Written.find(Part), std::string::npos) << Part << "\n" << Written;
  Form.DestroyComponents();
}

}  // namespace
