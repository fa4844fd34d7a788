#include "app/Unit4.h"

#include "controls/bibtns/bi_btns.h"
#include "vcl/controls/Edit.h"
#include "vcl/controls/Label.h"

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

// The prompt is selected so that the first key typed replaces it.
void TForm4::FormCreate(TObject*) { Edit1->SelectAll(); }

std::optional<std::string> TForm4::Ask(const std::optional<std::string>& Text) {
  if (Text) Edit1->SetText(*Text);
  Edit1->SelectAll();
  FAdded.reset();
  ShowModal();
  std::optional<std::string> Added = std::move(FAdded);
  FAdded.reset();
  Edit1->SetText("Enter the text");
  Edit1->SelectAll();
  return Added;
}

// The text is added as it stands, empty or still the prompt.
void TForm4::BI_PlasmaButton1Click(TObject*) {
  FAdded = Edit1->Text();
  Close();
}

void TForm4::BI_PlasmaButton2Click(TObject*) { Close(); }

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
