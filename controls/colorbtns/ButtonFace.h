// The faces of the colour buttons: eleven styles, each in a released and a
// pressed variant, with every colour derived from the one button colour.
#pragma once

#include "vcl/core/TypInfo.h"
#include "vcl/graphics/Graphics.h"

enum TClr95ButtonStyle {
  bsWin31,
  bsNew,
  bsEllipse,
  bsTab,
  bsIE4,
  bsSideDownTab,
  bsGlass,
  bsFlat,
  bsOwnerDraw,
  bsMicroposeGame,
  bsGradient
};

const TIdentMap& Clr95ButtonStyleIdents();

// Draws the face of Style in F (released or pressed) and returns in Content
// the rectangle left for glyph and caption. Designing shows the flat style's
// frame; Hover is the button's hover look. bsOwnerDraw is drawn as bsNew.
void DrawButtonFace(TCanvas* Canvas, const TRect& F, TClr95ButtonStyle Style, bool Designing, bool Pressed, bool Hover,
                    TColor Color, TRect& Content);

// The 8 x 8 carrier of the dither pattern, shared by all buttons: loaded from
// the resource "CLRBTNPATTERN" on first use, or made in code when the program
// carries no such resource.
TBitmap* PatternBitmap();

// Repaints PatternBitmap as a checkerboard of Color and Color lightened by
// 128 (the lighter one where x + y is even) and returns it.
TBitmap* MakeDitherPattern(TColor Color);
