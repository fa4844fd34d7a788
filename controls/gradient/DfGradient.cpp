// The gradient strip control of unit Gradient.
#include "controls/gradient/Gradient.h"

TDfGradient::TDfGradient(TComponent* AOwner)
    : TGraphicControl(AOwner), FGradient(std::make_unique<TGradient>()), FBitmap(std::make_unique<TBitmap>()) {
  // The strip's own defaults differ from those of a bare TGradient. They are
  // set before the hook, so nothing is drawn yet.
  FGradient->SetGradientStyle(gsLine);
  FGradient->SetLineDirection(diHorizonal);
  FGradient->SetLineSize(2);
  FGradient->SetColor1(clBlack);
  FGradient->SetColor2(clWhite);
  FGradient->SetColor3(clBlack);
  FGradient->SetColor4(clWhite);
  FGradient->SetColor5(clBlack);
  FGradient->SetColorCount(4);
  FGradient->OnChange = TNotifyEvent(this, &TDfGradient::GradientChanged);
  SetBounds(Left(), Top(), 144, 144);
}

TDfGradient::~TDfGradient() {
  FGradient.reset();
  FBitmap.reset();
}

const TClassInfo& TDfGradient::StaticClassInfo() {
  static const TClassInfo Info = TClassInfoBuilder<TDfGradient>("TDfGradient", &TGraphicControl::StaticClassInfo())
                                     .Object("Gradient", [](TDfGradient& C) { return C.Gradient(); })
                                     .Add(PropColor())
                                     .Add(PropAlign())
                                     .Add(PropVisible())
                                     .Add(PropOnClick())
                                     .Add(PropOnDblClick())
                                     .Add(PropOnMouseDown())
                                     .Add(PropOnMouseMove())
                                     .Add(PropOnMouseUp())
                                     .Build();
  return Info;
}

void TDfGradient::SetGradient(const TGradient* Value) {
  // CopyFrom reports the change, and GradientChanged redraws.
  if (Value != FGradient.get()) FGradient->CopyFrom(Value);
}

void TDfGradient::GradientChanged(TObject*) {
  // While a layout is read every stored value reports a change; the strip
  // is drawn once, when the reading ends (Loaded).
  if (Loading())
    FOutdated = true;
  else
    UpdateBitmap();
  Invalidate();
}

void TDfGradient::Loaded() {
  TGraphicControl::Loaded();
  if (FOutdated) UpdateBitmap();
}

void TDfGradient::UpdateBitmap() {
  FOutdated = false;
  FBitmap->SetSize(std::max(Width(), 0), std::max(Height(), 0));
  TCanvas* C = FBitmap->Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(Rect(0, 0, FBitmap->Width(), FBitmap->Height()));
  DrawGradient(C, Rect(0, 0, FBitmap->Width(), FBitmap->Height()), FGradient.get());
}

void TDfGradient::Paint() {
  if (FOutdated || FBitmap->Width() != Width() || FBitmap->Height() != Height()) UpdateBitmap();
  TCanvas* C = Canvas();
  const TRect Clip = C->ClipRect();
  BitBlt(C, Clip.Left, Clip.Top, Clip.Width(), Clip.Height(), FBitmap->Canvas(), Clip.Left, Clip.Top, SRCCOPY);
}

void TDfGradient::WndProc(TMessage& Message) {
  TGraphicControl::WndProc(Message);
  if (Message.Msg != CM_COLORCHANGED) return;
  if (Loading())
    FOutdated = true;
  else
    UpdateBitmap();
}
