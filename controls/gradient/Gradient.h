// Multi-colour gradients: the description TGradient, the fills that paint it
// (parallel bands, concentric ellipses, concentric rectangles, or rectangles
// handed to a callback), and the windowless control TDfGradient that shows one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vcl/controls/Controls.h"
#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

enum TGradientStyle : std::uint8_t { gsLine, gsEllipse, gsRect, gsCustomRect };
// diHorizonal gives horizontal bands whose colour changes from top to bottom;
// diVertical gives vertical bands whose colour changes from left to right.
// Layouts store the values under exactly these names.
enum TDirection : std::uint8_t { diHorizonal, diVertical };
// The number of colour segments, 1 to 4.
using TColorCount = std::uint8_t;
// Draws one step of a gsCustomRect gradient: Sender (null), the canvas with
// the step's brush already set, and the step's rectangle.
using TDrawRectEvent = TEvent<TObject*, TCanvas*, TRect>;

const TIdentMap& GradientStyleIdents();
const TIdentMap& DirectionIdents();

// A gradient description: a style, up to five colours, how many colour
// segments take part (segment k runs from colour k to colour k + 1), the band
// thickness and, for the line style, the direction of the bands. Its owner
// hooks OnChange and repaints when it fires.
class TGradient : public TPersistent {
public:
  TGradient();
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Each setter stores a different value and calls Changed; the same value,
  // or one out of the property's range, does nothing.
  TGradientStyle GradientStyle() const { return FGradientStyle; }
  void SetGradientStyle(TGradientStyle Value);
  int LineSize() const { return FLineSize; }
  void SetLineSize(int Value);
  TColor Color1() const { return FColor1; }
  void SetColor1(TColor Value);
  TColor Color2() const { return FColor2; }
  void SetColor2(TColor Value);
  TColor Color3() const { return FColor3; }
  void SetColor3(TColor Value);
  TColor Color4() const { return FColor4; }
  void SetColor4(TColor Value);
  TColor Color5() const { return FColor5; }
  void SetColor5(TColor Value);
  int ColorCount() const { return FColorCount; }
  void SetColorCount(int Value);  // 1..4
  TDirection LineDirection() const { return FLineDirection; }
  void SetLineDirection(TDirection Value);

  // Copies everything but the two events from Source, then calls Changed
  // once, whether or not anything differed.
  void CopyFrom(const TGradient* Source);
  // Calls OnChange with this gradient as sender.
  void Changed();

  TNotifyEvent OnChange;
  TDrawRectEvent OnDrawRect;

private:
  TGradientStyle FGradientStyle = gsLine;
  int FLineSize = 3;
  TColor FColor1 = clGray;
  TColor FColor2 = clWhite;
  TColor FColor3 = clSilver;
  TColor FColor4 = clWhite;
  TColor FColor5 = clBlack;
  TColorCount FColorCount = 3;
  TDirection FLineDirection = diHorizonal;

  template <class V>
  void Store(V& Field, V Value);
};

// ---- Fills ----
//
// Colors must hold ColorCount + 1 entries; a shorter list repeats its last
// colour, an empty one draws nothing. A LineSize below 1 counts as 1. A
// rectangle whose Right or Bottom is 0 draws nothing. Every fill leaves the
// canvas brush colour at the colour of the last step it drew.
//
// Each step's colour comes from a colour walker that starts at Colors[0] and
// adds, per step, (next colour - current colour) / SegLen x LineSize, moving
// to the next segment when the step position passes a multiple of SegLen.
// When the rectangle is too small for SegLen to reach 1 pixel, SegLen counts
// as 1: every step then moves one segment on.

// Fills Rect in the gradient's style.
void DrawGradient(TCanvas* Canvas, const TRect& Rect, const TGradient* Gradient);

// Fills Rect with bands LineSize thick, each with one FillRect. The bands run
// from Rect.Top (Rect.Left for diVertical) while a band's start is at most
// the far edge, so the last band may reach up to LineSize pixels past Rect.
// A ColorCount below 1 counts as 3.
void FillLinearGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                        TDirection Direction, int LineSize);

// The gsLine style: one strip of bands 8 pixels thick, tiled over Rect.
void DrawLineGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                      TDirection Direction, int LineSize);

// The shape styles paint concentric steps: step i has the corners (x, y) =
// (Left + i LineSize, Top + i LineSize) and (Right - x, Bottom - y), for as
// long as x < Right div 2 and y < Bottom div 2. Each step paints over the
// middle of the previous one. A ColorCount below 1 counts as 3.

// The gsEllipse style: concentric filled ellipses without outline. Leaves the
// pen with width 0 and style psClear.
void DrawEllipseGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                         int LineSize);
// The gsRect style: concentric filled rectangles.
void DrawRectGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount, int LineSize);
// The gsCustomRect style: Handler draws each step, called with a null sender,
// the brush set to the step's colour and the pen cleared. Leaves the pen with
// width 0 and style psClear.
void DrawCustomRectGradient(TCanvas* Canvas, const TRect& Rect, std::span<const TColor> Colors, int ColorCount,
                            int LineSize, const TDrawRectEvent& Handler);

// The colour walker shared by all fills, exposed for the fills' own tests.
class TGradientWalker {
public:
  // SegLen below 1 counts as 1.
  TGradientWalker(std::span<const TColor> Colors, int ColorCount, int SegLen, int Step);
  // The colour of the current step.
  TColor Color() const;
  // Moves on one step; P is the position after the step.
  void Advance(long long P);

private:
  void TakeSegment();

  std::span<const TColor> FColors;
  int FColorCount;
  int FSegLen;
  int FStep;
  int FK = 1;
  long long FBoundary;
  TColor FA = 0, FB = 0;
  // The running components. The increments are exact quotients of small
  // integers; long double keeps them to 64 bits.
  long double FR = 0, FG = 0, FBl = 0;
};

// ---- The gradient strip control ----

// A windowless control that shows a TGradient over its whole client area. It
// computes the picture into a bitmap of its own size and repaints from that
// bitmap; the picture is rebuilt when the gradient or the colour changes, or
// at the next paint after a resize.
class TDfGradient : public TGraphicControl {
public:
  explicit TDfGradient(TComponent* AOwner);
  ~TDfGradient() override;
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  TGradient* Gradient() const { return FGradient.get(); }
  // Copies Value into the control's own gradient (which reports the change).
  void SetGradient(const TGradient* Value);

  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Loaded() override;

  // The cached picture, for tests and for whoever needs the pixels.
  const TBitmap* Bitmap() const { return FBitmap.get(); }

protected:
  // Sizes the bitmap to the control, fills it with Color and draws the
  // gradient over it.
  void UpdateBitmap();

private:
  void GradientChanged(TObject* Sender);

  std::unique_ptr<TGradient> FGradient;
  std::unique_ptr<TBitmap> FBitmap;
  bool FOutdated = false;  // changed while a layout was read: drawn when it ends
};
