// The gradient description, the colour walker, DrawGradient and the band fill.
#include "controls/gradient/Gradient.h"

#include <algorithm>
#include <array>
#include <limits>

#include "controls/gradient/ColorMan.h"

// Holds a gradient's settings and turns them into bands of changing colour. A setter stores
// through Store, which reports a change to the owner by way of Changed and OnChange. DrawGradient
// gathers the five colours and hands them to the fill of the chosen style. FillLinearGradient
// takes a colour from TGradientWalker, fills one band and advances the walker, until the far edge
// is passed. The walker keeps running colour components between calls, so its steps must be taken
// in order.
const TIdentMap& GradientStyleIdents() {
  static const TIdentMap Map = {
      {gsLine, "gsLine"}, {gsEllipse, "gsEllipse"}, {gsRect, "gsRect"}, {gsCustomRect, "gsCustomRect"}};
  return Map;
}

// Built on first use, so StaticClassInfo can take it whatever the order in which static objects
// are initialised.
const TIdentMap& DirectionIdents() {
  static const TIdentMap Map = {{diHorizonal, "diHorizonal"}, {diVertical, "diVertical"}};
  return Map;
}

// ---- TGradient ----

TGradient::TGradient() = default;

const TClassInfo& TGradient::StaticClassInfo() {
  // No property declares a default: layouts store every one.
  static const TClassInfo Info =
      TClassInfoBuilder<TGradient>("TGradient", &TPersistent::StaticClassInfo())
          .Enum("GradientStyle", &TGradient::GradientStyle, &TGradient::SetGradientStyle, GradientStyleIdents())
          .Integer("LineSize", &TGradient::LineSize, &TGradient::SetLineSize)
          .Color("Color1", &TGradient::Color1, &TGradient::SetColor1)
          .Color("Color2", &TGradient::Color2, &TGradient::SetColor2)
          .Color("Color3", &TGradient::Color3, &TGradient::SetColor3)
          .Color("Color4", &TGradient::Color4, &TGradient::SetColor4)
          .Color("Color5", &TGradient::Color5, &TGradient::SetColor5)
          .Integer("ColorCount", &TGradient::ColorCount, &TGradient::SetColorCount)
          .Enum("LineDirection", &TGradient::LineDirection, &TGradient::SetLineDirection, DirectionIdents())
          .Event("OnDrawRect", &TGradient::OnDrawRect)
          .Event("OnChange", &TGradient::OnChange)
          .Build();
  return Info;
}

template <class V>
void TGradient::Store(V& Field, V Value) {
  // An equal value must not reach Changed, or the owner would redraw for nothing. The field is set
  // first because the OnChange handler reads the gradient back through its getters.
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TGradient::SetGradientStyle(TGradientStyle Value) {
  // The enum is unsigned, so one upper bound is enough as long as gsCustomRect stays the last
  // style.
  if (Value > gsCustomRect) return;
  Store(FGradientStyle, Value);
}
void TGradient::SetLineSize(int Value) { Store(FLineSize, Value); }
void TGradient::SetColor1(TColor Value) { Store(FColor1, Value); }
void TGradient::SetColor2(TColor Value) { Store(FColor2, Value); }
void TGradient::SetColor3(TColor Value) { Store(FColor3, Value); }
void TGradient::SetColor4(TColor Value) { Store(FColor4, Value); }
void TGradient::SetColor5(TColor Value) { Store(FColor5, Value); }
void TGradient::SetColorCount(int Value) {
  // Tested before the cast to eight bits, where 257 would turn into a valid-looking 1.
  if (Value < 1 || Value > 4) return;
  Store(FColorCount, static_cast<TColorCount>(Value));
}
void TGradient::SetLineDirection(TDirection Value) {
  if (Value > diVertical) return;
  Store(FLineDirection, Value);
}

// Writes the fields directly, since going through the setters could fire OnChange up to nine times
// with half-copied values. A new property needs a line here as well as in StaticClassInfo.
void TGradient::CopyFrom(const TGradient* Source) {
  FGradientStyle = Source->FGradientStyle;
  FLineSize = Source->FLineSize;
  FColor1 = Source->FColor1;
  FColor2 = Source->FColor2;
  FColor3 = Source->FColor3;
  FColor4 = Source->FColor4;
  FColor5 = Source->FColor5;
  FColorCount = Source->FColorCount;
  FLineDirection = Source->FLineDirection;
  Changed();
}

void TGradient::Changed() {
  if (OnChange) OnChange(this);
}

// ---- The colour walker ----

TGradientWalker::TGradientWalker(std::span<const TColor> Colors, int ColorCount, int SegLen, int Step)
    : FColors(Colors), FColorCount(ColorCount), FSegLen(std::max(SegLen, 1)), FStep(Step), FBoundary(FSegLen) {
  FA = FColors[0];
  FB = ColorCount >= 2 ? FColors[std::min<std::size_t>(1, FColors.size() - 1)] : FColors[0];
  int R, G, B;
  GetRGB(FA, R, G, B);
  FR = R;
  FG = G;
  FBl = B;
}

TColor TGradientWalker::Color() const {
  // Each component goes to single precision first; that rounding is part of
  // the result.
  return RGBFromReals(static_cast<float>(FR), static_cast<float>(FG), static_cast<float>(FBl));
}

void TGradientWalker::TakeSegment() {
  // FK is the index of the segment's end colour. With ColorCount 4, three calls lead from colours
  // 0-1 to colours 3-4; a fourth makes both ends colour 4, so the colour then stands still.
  FK = std::min(FK + 1, FColorCount);
  FA = FB;
  FB = FColors[std::min(static_cast<std::size_t>(FK), FColors.size() - 1)];
}

void TGradientWalker::Advance(long long P) {
  // At most one segment is taken per step, even when the step is longer than FSegLen.
  if (P >= FBoundary) {
    FBoundary += FSegLen;
    TakeSegment();
  }
  // The step that reaches a boundary already uses the new segment's difference, added to the
  // running components without resetting them. From 0 to 255 with FSegLen 36 and FStep 2, a step
  // adds about 14.17.
  int RA, GA, BA, RB, GB, BB;
  GetRGB(FA, RA, GA, BA);
  GetRGB(FB, RB, GB, BB);
  // Divide first, then multiply, as the increments have always been formed.
  FR += static_cast<long double>(RB - RA) / FSegLen * FStep;
  FG += static_cast<long double>(GB - GA) / FSegLen * FStep;
  FBl += static_cast<long double>(BB - BA) / FSegLen * FStep;
}

// ---- DrawGradient ----

void DrawGradient(TCanvas* Canvas, const TRect& Rect, const TGradient* Gradient) {
  // DrawLineGradient does not make this test on Rect itself.
  if (Rect.Right == 0 || Rect.Bottom == 0) return;
  const std::array<TColor, 5> Colors = {Gradient->Color1(), Gradient->Color2(), Gradient->Color3(), Gradient->Color4(),
                                        Gradient->Color5()};
  const int Count = Gradient->ColorCount();
  const int LineSize = Gradient->LineSize();
  switch (Gradient->GradientStyle()) {
    case gsLine:
      DrawLineGradient(Canvas, Rect, Colors, Count, Gradient->LineDirection(), LineSize);
      break;
    case gsEllipse:
      DrawEllipseGradient(Canvas, Rect, Colors, Count, LineSize);
      break;
    case gsRect:
      DrawRectGradient(Canvas, Rect, Colors, Count, LineSize);
      break;
    case gsCustomRect:
      if (Gradient->OnDrawRect)
        DrawCustomRectGradient(Canvas, Rect, Colors, Count, LineSize, Gradient->OnDrawRect);
      else
        DrawRectGradient(Canvas, Rect, Colors, Count, LineSize);
      break;
  }
}

// ---- Bands ----

void FillLinearGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                        TDirection Direction, int LineSize) {
  if (Rect.Right == 0 || Rect.Bottom == 0 || Colors.empty()) return;
  // A band of zero thickness would leave P where it is and the loop would never end.
  if (LineSize < 1) LineSize = 1;
  if (ColorCount < 1) ColorCount = 3;
  const bool Horizontal = Direction == diHorizonal;
  // Positions in 64 bits: the last band may start at the far edge itself.
  long long P = Horizontal ? Rect.Top : Rect.Left;
  const long long End = Horizontal ? Rect.Bottom : Rect.Right;
  const int SegLen = (Horizontal ? Rect.Bottom - Rect.Top : Rect.Right - Rect.Left) / ColorCount;
  TGradientWalker Walker(Colors, ColorCount, SegLen, LineSize);
  TBrush* Brush = Canvas->Brush();
  // For edges 0 and 10 with LineSize 3, bands start at 0, 3, 6 and 9, and the last ends at 12.
  while (P <= End) {
    Brush->SetColor(Walker.Color());
    // P never passes End, which is an int; only the band's end may.
    const long long BandEnd = std::min<long long>(P + LineSize, std::numeric_limits<int>::max());
    const int From = static_cast<int>(P);
    const int To = static_cast<int>(BandEnd);
    if (Horizontal)
      Canvas->FillRect(::Rect(Rect.Left, From, Rect.Right, To));
    else
      Canvas->FillRect(::Rect(From, Rect.Top, To, Rect.Bottom));
    // P moves first, because Advance expects the position after the step.
    P += LineSize;
    Walker.Advance(P);
  }
}
