/*
 * Asks for new clip texts in a modal window and returns them from Ask. FTexts carries the answer:
 * Ask empties it, then Add or an accepted paste of several lines fills it and closes the window,
 * which lets ShowModal return. Cancel only closes, so the result stays empty.
 */
#include "app/Unit4.h"

#include "controls/bibtns/bi_btns.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"
#include "vcl/forms/Dialogs.h"

TForm4* Form4 = nullptr;

const TClassInfo& TForm4::StaticClassInfo() {
  using F = TForm4;
  static const TClassInfo Info = TClassInfoBuilder<F>("TForm4", &TForm::StaticClassInfo())
                                     .Field("BI_GradientButton1", &F::BI_GradientButton1)
                                     .Field("BI_GradientButton2", &F::BI_GradientButton2)
                                     .Field("Label1", &F::Label1)
                                     .Field("BI_PlasmaButton1", &F::BI_PlasmaButton1)
                                     .Field("BI_PlasmaButton2", &F::BI_PlasmaButton2)
                                     .Field("Edit1", &F::Edit1)
                                     .Method("FormCreate", &F::FormCreate)
                                     .Method("BI_PlasmaButton1Click", &F::BI_PlasmaButton1Click)
                                     .Method("BI_PlasmaButton2Click", &F::BI_PlasmaButton2Click)
                                     .Method("BI_GradientButton1MouseMove", &F::BI_GradientButton1MouseMove)
                                     .Build();
  return Info;
}

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {}

void TForm4::Loaded() {
  TForm::Loaded();
  SetCaption("Pellox – Add a clip");
}

// The prompt is selected so that the first key typed replaces it.
void TForm4::FormCreate(TObject*) {
  Edit1->SelectAll();
  // Connected in code, as the class table has no entry for this handler.
  Edit1->OnPaste = TPasteEvent([this](TObject* Sender, std::string& Text) { Edit1Paste(Sender, Text); });
}

std::vector<std::string> TForm4::Ask(const std::optional<std::string>& Text) {
  // Must come before the first use of Edit1 below.
  CreationNeeded();
  if (Text) Edit1->SetText(*Text);
  Edit1->SelectAll();
  // Needed on each call: cancelling must give an empty result, and the move at the end leaves
  // FTexts in an unspecified state.
  FTexts.clear();
  ShowModal();
  Edit1->SetText("Enter the text");
  Edit1->SelectAll();
  return std::move(FTexts);
}

void TForm4::Edit1Paste(TObject*, std::string& Text) {
  // The lines of the text, at any line end; blank ones are no clips.
  std::vector<std::string> Lines;
  // For "a\r\n\r\nb" the ends found are 1, 2, 3, 4 and 6; only the first and last enclose
  // characters, giving "a" and "b". A line of spaces counts as text and is kept.
  for (std::size_t Start = 0; Start < Text.size();) {
    std::size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos) End = Text.size();
    if (End > Start) Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  // With fewer than two lines Text is left untouched and the paste goes on as usual.
  if (Lines.size() < 2) return;
  const std::string Question = "The text has " + std::to_string(Lines.size()) + " lines. Add each line as a clip?";
  // No pastes the first line, as a paste into one line always does.
  if (MessageDlg(Question, {mbYes, mbNo}) != mrYes) return;
  FTexts = std::move(Lines);
  // Text belongs to the caller, so emptying it leaves nothing to insert. Whatever was typed in the
  // edit is not added either.
  Text.clear();
  Close();
}

// The text is added as it stands, empty or still the prompt.
void TForm4::BI_PlasmaButton1Click(TObject*) {
  // One entry even for an empty edit, which sets Add apart from Cancel.
  FTexts = {Edit1->Text()};
  Close();
}

void TForm4::BI_PlasmaButton2Click(TObject*) { Close(); }

// Shift state is ignored, so Enter with a modifier held also adds.
bool TForm4::DialogKey(std::uint16_t Key, TShiftState) {
  if (Key == VK_RETURN)
    BI_PlasmaButton1Click(BI_PlasmaButton1);
  else if (Key == VK_ESCAPE)
    BI_PlasmaButton2Click(BI_PlasmaButton2);
  else
    return false;
  return true;
}

void TForm4::BI_GradientButton1MouseMove(TObject*, TShiftState Shift, int, int) {
  if (!Shift.Contains(ssLeft)) return;
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
}
