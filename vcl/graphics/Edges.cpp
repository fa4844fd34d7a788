// Three-dimensional frames: Frame3D and DrawEdge.
#include "vcl/graphics/Graphics.h"
#include "vcl/graphics/Raster.h"

namespace {

void VLine(const TCanvasAccess& A, int X, int Y1, int Y2, TColor C) {
  for (int Y = Y1; Y <= Y2; ++Y) A.Plot(X, Y, C);
}

}  // namespace

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  if (Canvas == nullptr) return;
  Canvas->Pen()->SetWidth(1);
  if (Width <= 0) return;
  const TCanvasAccess A(*Canvas);
  const TColor Top = PixelColor(TopColor);
  const TColor Bottom = PixelColor(BottomColor);
  for (int I = 0; I < Width; ++I) {
    // The top and left lines first; the right and bottom lines then take the
    // top-right and bottom-left corners.
    VLine(A, Rect.Left, Rect.Top, Rect.Bottom - 1, Top);
    A.Span(Rect.Left, Rect.Right - 2, Rect.Top, Top);
    VLine(A, Rect.Right - 1, Rect.Top, Rect.Bottom - 1, Bottom);
    A.Span(Rect.Left, Rect.Right - 1, Rect.Bottom - 1, Bottom);
    InflateRect(Rect, -1, -1);
  }
  Canvas->Pen()->SetColor(BottomColor);
  CanvasChanged(*Canvas);
}

void DrawEdge(TCanvas* Canvas, TRect& R, unsigned Edge, unsigned Flags) {
  if (Canvas == nullptr) return;
  const TCanvasAccess A(*Canvas);
  TRect Work = R;

  // Draws one edge on the outermost line of Work and moves the named sides in.
  auto DrawOne = [&](TColor TopLeft, TColor BottomRight) {
    const TColor TL = PixelColor(TopLeft);
    const TColor BR = PixelColor(BottomRight);
    if (Flags & BF_LEFT) VLine(A, Work.Left, Work.Top, Work.Bottom - 1, TL);
    if (Flags & BF_TOP) A.Span(Work.Left, Work.Right - 1, Work.Top, TL);
    if (Flags & BF_RIGHT) VLine(A, Work.Right - 1, Work.Top, Work.Bottom - 1, BR);
    if (Flags & BF_BOTTOM) A.Span(Work.Left, Work.Right - 1, Work.Bottom - 1, BR);
    if (Flags & BF_LEFT) ++Work.Left;
    if (Flags & BF_TOP) ++Work.Top;
    if (Flags & BF_RIGHT) --Work.Right;
    if (Flags & BF_BOTTOM) --Work.Bottom;
  };

  // An inner edge lies one pixel inside an outer one, or on the outermost line
  // when it is drawn alone.
  if (Edge & BDR_RAISEDOUTER)
    DrawOne(cl3DLight, cl3DDkShadow);
  else if (Edge & BDR_SUNKENOUTER)
    DrawOne(clBtnShadow, clBtnHighlight);
  if (Edge & BDR_RAISEDINNER)
    DrawOne(clBtnHighlight, clBtnShadow);
  else if (Edge & BDR_SUNKENINNER)
    DrawOne(cl3DDkShadow, cl3DLight);

  if (Flags & BF_ADJUST) R = Work;
  CanvasChanged(*Canvas);
}
