/*
 * Runs the help window and fits it to the screen area it opens in. Loaded records the size and
 * places the layout gave, and FitWorkArea computes from those records at each show, never from an
 * earlier fit. A window once made smaller therefore regains its full layout when it later opens in
 * a larger area. The buttons close it, one of them going on to Form2.
 */
#include "app/Unit3.h"

#include <algorithm>
#include <cstdlib>

#include "app/Unit2.h"
#include "controls/colorbtns/ColorBtns.h"
#include "controls/gradient/Gradient.h"
#include "vcl/backend/Backend.h"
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
  // Taken after the base class has loaded and before any fitting, since these values are the
  // reference for every later fit.
  FLayoutWidth = Width();
  FLayoutHeight = Height();
  FAboutPlace = Color95Button2->BoundsRect();
  FClosePlace = Color95Button1->BoundsRect();
  FMemoPlace = Memo1->BoundsRect();
}

void TForm3::DoShow() {
  // Fitted before the base class's show step, so that step already meets the final size.
  FitWorkArea();
  TForm::DoShow();
}

void TForm3::FitWorkArea() {
  // A zero width means Loaded has not recorded the layout yet.
  if (!Backend() || FLayoutWidth == 0) return;
  // The work area the window opens in: the main window's monitor's.
  const TCustomForm* Main = Application ? Application->MainForm() : nullptr;
  // With the main window hidden, this window's own bounds choose the monitor.
  const bool OnMain = Main && Main != this && Main->Visible();
  const TRect Area = Backend()->WorkAreaAt(OnMain ? Main->BoundsRect() : BoundsRect());
  const bool Narrow = !Area.IsEmpty() && Area.Width() < FLayoutWidth;
  constexpr int Gap = 4;
  // Shorter than the layout where the area is (a panel beside a small
  // screen): the help text gives up the height, down to a few lines.
  const int Lowest = FMemoPlace.Top + 3 * std::abs(Memo1->Font()->Height()) + Gap + FClosePlace.Height();
  // With a layout height of 300 and a Lowest of 120, an area 250 high gives 250 and one 80 high
  // gives 120. std::clamp requires Lowest not to exceed FLayoutHeight, so a changed layout must
  // keep room for three lines of text.
  const int H = Area.IsEmpty() ? FLayoutHeight : std::clamp(Area.Height(), Lowest, FLayoutHeight);
  const int Up = FLayoutHeight - H;
  TRect About = FAboutPlace, Close = FClosePlace, Text = FMemoPlace;
  Text.Bottom -= Up;
  int W = FLayoutWidth;
  if (Narrow) {
    // Side by side below the help text, which scrolls in what is left of
    // its place; the window ends at the text's right edge.
    const int Top = Text.Bottom - Close.Height();
    // The row takes its height from the text: if Text.Bottom is 200 and Close is 25 high, Top is
    // 175 and the text ends at 171.
    About = Bounds(FMemoPlace.Left, Top, About.Width(), About.Height());
    Close = Bounds(About.Right + Gap, Top, Close.Width(), Close.Height());
    Text.Bottom = Top - Gap;
    W = FMemoPlace.Right + 1;
  } else {
    OffsetRect(About, 0, -Up);
    OffsetRect(Close, 0, -Up);
  }
  // The size identifies the arrangement, as the places depend on the same Narrow and Up that set W
  // and H.
  if (W == Width() && H == Height()) return;
  Color95Button2->SetBounds(About.Left, About.Top, About.Width(), About.Height());
  Color95Button1->SetBounds(Close.Left, Close.Top, Close.Width(), Close.Height());
  Memo1->SetBounds(Text.Left, Text.Top, Text.Width(), Text.Height());
  SetBounds(Left(), Top(), W, H);
  KeepInWorkArea();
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
