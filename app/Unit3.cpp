#include "app/Unit3.h"

#include "app/Unit2.h"
#include "controls/colorbtns/ColorBtns.h"
#include "controls/gradient/Gradient.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/Memo.h"

TForm3* Form3 = nullptr;

const TClassInfo& TForm3::StaticClassInfo() {
  using F = TForm3;
  static const TClassInfo Info = TClassInfoBuilder<F>("TForm3", &TForm::StaticClassInfo())
                                     .Field("DfGradient1", &F::DfGradient1)
                                     .Field("Label1", &F::Label1)
                                     .Field("Color95Button1", &F::Color95Button1)
                                     .Field("Color95Button2", &F::Color95Button2)
                                     .Field("Memo1", &F::Memo1)
                                     .Method("Color95Button1Click", &F::Color95Button1Click)
                                     .Method("Color95Button2Click", &F::Color95Button2Click)
                                     .Method("Label1MouseMove", &F::Label1MouseMove)
                                     .Build();
  return Info;
}

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {}

void TForm3::Loaded() {
  TForm::Loaded();
  SetCaption("Pellox – Help");
}

void TForm3::Color95Button1Click(TObject*) { Close(); }

void TForm3::Color95Button2Click(TObject*) {
  Close();
  Form2->Show();
}

bool TForm3::DialogKey(std::uint16_t Key, TShiftState) {
  if (Key != VK_ESCAPE) return false;
  Color95Button1Click(Color95Button1);
  return true;
}

void TForm3::Label1MouseMove(TObject*, TShiftState Shift, int, int) {
  if (!Shift.Contains(ssLeft)) return;
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
}
