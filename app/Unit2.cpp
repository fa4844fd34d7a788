/*
 * Builds the about window and ties the control and handler names used by its layout to the class's
 * members. Its position follows Form1: it is set once at creation and again at each show, so Form1
 * must exist before either happens. Help hands over to Form3, whose own About button leads back
 * here.
 */
#include "app/Unit2.h"

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "controls/colorbtns/ColorBtns.h"
#include "controls/gradient/Gradient.h"
#include "vcl/controls/Label.h"
#include "vcl/controls/Memo.h"

TForm2* Form2 = nullptr;

const TClassInfo& TForm2::StaticClassInfo() {
  using F = TForm2;
  // Built once, on the first call, then shared. The strings are the names looked up for the
  // layout, so renaming a member must leave its string as it is.
  static const TClassInfo Info = TClassInfoBuilder<F>("TForm2", &TForm::StaticClassInfo())
                                     .Field("DfGradient1", &F::DfGradient1)
                                     .Field("Label1", &F::Label1)
                                     .Field("DfGradient2", &F::DfGradient2)
                                     .Field("Label2", &F::Label2)
                                     .Field("Color95Button1", &F::Color95Button1)
                                     .Field("Label3", &F::Label3)
                                     .Field("Label4", &F::Label4)
                                     .Field("Label5", &F::Label5)
                                     .Field("Label6", &F::Label6)
                                     .Field("Color95Button2", &F::Color95Button2)
                                     .Field("Memo1", &F::Memo1)
                                     .Method("FormCreate", &F::FormCreate)
                                     .Method("FormShow", &F::FormShow)
                                     .Method("Color95Button1Click", &F::Color95Button1Click)
                                     .Method("Color95Button2Click", &F::Color95Button2Click)
                                     .Method("DfGradient1MouseMove", &F::DfGradient1MouseMove)
                                     .Build();
  return Info;
}

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {}

void TForm2::Loaded() {
  TForm::Loaded();
  SetCaption("Pellox – About");
}

// The about window opens over the main window's top-left corner, wherever the
// main window has been dragged.
void TForm2::FormCreate(TObject*) { SetBounds(Form1->Left(), Form1->Top(), Width(), Height()); }

void TForm2::FormShow(TObject*) {
  // Repeated here because the main window may have been dragged since this one was created.
  SetBounds(Form1->Left(), Form1->Top(), Width(), Height());
  // Near the edge of the screen, pulled in so that it is seen whole.
  KeepInWorkArea();
}

void TForm2::Color95Button1Click(TObject*) {
  // Closing first keeps help and about from standing open together; Form3 does the same on the way
  // back.
  Close();
  Form3->Show();
}

void TForm2::Color95Button2Click(TObject*) { Close(); }

bool TForm2::DialogKey(std::uint16_t Key, TShiftState) {
  // False leaves the key unhandled here.
  if (Key != VK_ESCAPE) return false;
  Color95Button2Click(Color95Button2);
  return true;
}

void TForm2::DfGradient1MouseMove(TObject*, TShiftState Shift, int, int) {
  if (!Shift.Contains(ssLeft)) return;
  // The pressed control holds the mouse capture, which must be let go before the system's move
  // loop can take over the drag.
  ReleaseCapture();
  Perform(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
}
