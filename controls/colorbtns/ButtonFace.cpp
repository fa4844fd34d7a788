/*
 * Draws button faces and the dither pattern, with nearly all colours computed as lighter or darker
 * shades of one base colour. DrawButtonFace picks a branch by style; a branch paints the face and
 * chooses an inset, from which the shared tail computes the content rectangle, except for one
 * style that sets its own and returns early. The dither pattern lives in a single bitmap that is
 * made on first use and repainted for each colour asked for.
 */
#include "controls/colorbtns/ButtonFace.h"

#include <array>
#include <memory>

#include "controls/gradient/ColorMan.h"
#include "controls/gradient/Gradient.h"
#include "vcl/core/Resources.h"

const TIdentMap& Clr95ButtonStyleIdents() {
  static const TIdentMap Map{{bsWin31, "bsWin31"},
                             {bsNew, "bsNew"},
                             {bsEllipse, "bsEllipse"},
                             {bsTab, "bsTab"},
                             {bsIE4, "bsIE4"},
                             {bsSideDownTab, "bsSideDownTab"},
                             {bsGlass, "bsGlass"},
                             {bsFlat, "bsFlat"},
                             {bsOwnerDraw, "bsOwnerDraw"},
                             {bsMicroposeGame, "bsMicroposeGame"},
                             {bsGradient, "bsGradient"}};
  return Map;
}

namespace {

// The pen takes a colour (and stays solid unless a style says otherwise).
void SetPen(TCanvas* C, TColor Color, int Width = -1) {
  C->Pen()->SetColor(Color);
  // The default of -1 leaves the width as it is, so a width set earlier on the canvas stays in
  // force until someone changes it.
  if (Width > 0) C->Pen()->SetWidth(Width);
}

}  // namespace

void DrawButtonFace(TCanvas* Canvas, const TRect& F, TClr95ButtonStyle Style, bool Designing, bool Pressed, bool Hover,
                    TColor Color, TRect& Content) {
  TCanvas* C = Canvas;
  const TColor Face = ColorToRGB(Color);
  auto Br = [Face](int N) { return BrightenColor(Face, N); };
  auto Dk = [Face](int N) { return DarkenColor(Face, N); };
  // The four bevel colours (index 0 unused).
  const std::array<TColor, 5> Bevel = Pressed ? std::array<TColor, 5>{0, Dk(48), Br(48), Br(64), Dk(96)}
                                              : std::array<TColor, 5>{0, Br(60), Dk(48), Dk(100), Br(12)};
  const int L = F.Left, T = F.Top, R = F.Right, B = F.Bottom;
  // W is the working rectangle that Frame3D shrinks, while F and the edges L, T, R, B stay fixed.
  // E is the inset used for Content after the switch, so a branch with a wider or narrower frame
  // must set it.
  TRect W = F;
  int E = 2;
  TBrush* Brush = C->Brush();

  switch (Style) {
    case bsWin31: {
      E = 3;
      Brush->SetStyle(bsClear);
      C->FillRect(F);
      SetPen(C, Dk(126));
      Brush->SetColor(Face);
      C->Rectangle(L, T, R, B);
      // Rounded corners: the outline's corner pixels go back to the face.
      for (TPoint P : {Point(L, T), Point(L, B - 1), Point(R - 1, T), Point(R - 1, B - 1)}) C->SetPixel(P.X, P.Y, Face);
      // Steps inside the one-pixel outline so that the raised bevel does not cover it.
      InflateRect(W, -1, -1);
      if (!Pressed) {
        Frame3D(C, W, Br(48), Dk(48), 2);
      } else {
        SetPen(C, Dk(48));
        C->Polyline({Point(L, B - 1), Point(L, T), Point(R, T)});
      }
      break;
    }
    case bsEllipse: {
      Brush->SetStyle(bsClear);
      C->FillRect(F);
      Brush->SetColor(Face);
      C->Ellipse(L + 2, T + 2, R - 2, B - 2);
      Brush->SetStyle(bsClear);
      // The arcs run counter-clockwise between these two points, which split the ellipse into a
      // lit upper-left and a shaded lower-right half. For a face from (0, 0) to (100, 50), Q1 is
      // (80, 10) and Q2 is (20, 40).
      const TPoint Q1{4 * (R / 5), B / 5};
      const TPoint Q2{R / 5, 4 * (B / 5)};
      auto ArcFrom = [&](TPoint A, TPoint Z) { C->Arc(L + 2, T + 2, R - 2, B - 2, A.X, A.Y, Z.X, Z.Y); };
      SetPen(C, Bevel[1], 2);
      ArcFrom(Q1, Q2);
      SetPen(C, Pressed ? Bevel[3] : Bevel[2], 2);
      ArcFrom(Q2, Q1);
      // The one-pixel arcs go over the two-pixel ones, so each half shows two tones; drawn first,
      // they would be covered.
      SetPen(C, Bevel[4], 1);
      ArcFrom(Q1, Q2);
      SetPen(C, Pressed ? Bevel[2] : Bevel[3], 1);
      ArcFrom(Q2, Q1);
      break;
    }
    case bsTab: {
      Brush->SetColor(Face);
      C->FillRect(F);
      SetPen(C, Br(24));
      // The outline is left open at the bottom and cuts the two upper corners by 2 pixels.
      C->Polyline({Point(L, B - 2), Point(L, T + 2), Point(L + 2, T), Point(R - 2, T), Point(R, T + 2)});
      C->Pen()->SetStyle(psSolid);
      SetPen(C, Br(64));
      C->Polyline(
          {Point(L + 1, B - 3), Point(L + 1, T + 3), Point(L + 3, T + 1), Point(R - 3, T + 1), Point(R - 1, T + 3)});
      SetPen(C, Dk(48));
      C->Polyline({Point(R - 2, B - 4), Point(R - 2, T + 4)});
      SetPen(C, Dk(128));
      C->Polyline({Point(R - 1, B - 3), Point(R - 1, T + 3)});
      if (!Pressed) {
        // The line under a tab that is not in front.
        SetPen(C, Br(64));
        C->MoveTo(L, B - 2);
        C->LineTo(R, B - 2);
      }
      break;
    }
    case bsIE4: {
      E = 1;
      Brush->SetStyle(bsClear);
      // Without this frame the branch paints nothing and the background shows through. E is 1
      // either way, so the content does not move when the hover frame appears.
      if (Pressed || Hover || Designing) Frame3D(C, W, Bevel[1], Bevel[3], 1);
      break;
    }
    case bsSideDownTab: {
      Brush->SetColor(Face);
      C->FillRect(F);
      SetPen(C, Br(24));
      // The counterpart of bsTab turned upside down: open at the top, with the cut corners at the
      // bottom.
      C->Polyline({Point(L, T + 2), Point(L, B - 2), Point(L + 2, B)});
      C->Pen()->SetStyle(psSolid);
      SetPen(C, Br(64));
      C->Polyline({Point(L + 1, T + 3), Point(L + 1, B - 3), Point(L + 3, B - 1)});
      SetPen(C, Dk(48));
      C->Polyline(
          {Point(L + 2, B - 4), Point(L + 4, B - 2), Point(R - 4, B - 2), Point(R - 2, B - 4), Point(R - 2, T + 3)});
      SetPen(C, Dk(128));
      C->Polyline(
          {Point(L + 1, B - 3), Point(L + 3, B - 1), Point(R - 3, B - 1), Point(R - 1, B - 3), Point(R - 1, T + 2)});
      if (!Pressed) {
        SetPen(C, Dk(64));
        C->MoveTo(L, T + 2);
        C->LineTo(R, T + 2);
      }
      break;
    }
    case bsGlass: {
      E = 3;
      Brush->SetColor(clWhite);
      C->FillRect(F);
      // Rectangle fills its inside with the brush, so the brush must be clear here or the outlines
      // would wipe out the white.
      Brush->SetStyle(bsClear);
      if (!Pressed) {
        SetPen(C, Dk(128));
        C->Polyline({Point(L, B - 1), Point(R - 1, B - 1), Point(R - 1, T - 1)});
        SetPen(C, Dk(64));
        C->Rectangle(L, T, R - 1, B - 1);
        SetPen(C, Face);
        C->Rectangle(L + 1, T + 1, R - 2, B - 2);
      } else {
        // Pressed, the dark outline sits one pixel further right and down than in the released
        // face, and the darkest line moves from the bottom and right to the inside of the top and
        // left.
        SetPen(C, Dk(64));
        C->Rectangle(L + 1, T + 1, R - 1, B - 1);
        SetPen(C, Face);
        C->Rectangle(L, T, R, B);
        SetPen(C, Dk(128));
        C->Polyline({Point(R - 2, T + 2), Point(L + 2, T + 2), Point(L + 2, B - 2)});
      }
      break;
    }
    case bsFlat: {
      E = 1;
      Brush->SetColor(Face);
      // The frame comes first because it shrinks W to the inside; the fill then leaves the frame
      // alone.
      Frame3D(C, W, Bevel[1], Bevel[2], 1);
      C->FillRect(W);
      break;
    }
    case bsMicroposeGame: {
      Brush->SetStyle(bsClear);
      C->FillRect(F);
      Brush->SetColor(Face);
      // No pen for the body, so that only its inside is painted; the coloured edges follow as
      // separate lines.
      C->Pen()->SetStyle(psClear);
      const int L1 = L + 1, T1 = T + 1, R1 = R - 2, B1 = B - 2;
      C->RoundRect(L1, T1, R1, B1, 3, 3);
      C->Pen()->SetStyle(psSolid);
      C->Pen()->SetWidth(2);
      C->MoveTo(R1, T1 + 3);
      struct TSegment {
        TPoint To;
        TColor Released, Pressed;
      };
      // Eight edges, counter-clockwise from the upper right corner, each starting where the one
      // before ended; the last returns to the MoveTo point, so the order matters. Pressed uses the
      // same amount as released in the opposite direction: the upper left corner goes from 64
      // lighter to 64 darker.
      const TSegment Octagon[] = {
          {Point(R1 - 3, T1), Dk(24), Br(24)}, {Point(L1 + 3, T1), Br(48), Dk(48)}, {Point(L1, T1 + 3), Br(64), Dk(64)},
          {Point(L1, B1 - 3), Br(48), Dk(48)}, {Point(L1 + 3, B1), Dk(24), Br(24)}, {Point(R1 - 3, B1), Dk(48), Br(48)},
          {Point(R1, B1 - 3), Dk(64), Br(64)}, {Point(R1, T1 + 3), Dk(48), Br(48)},
      };
      for (const TSegment& S : Octagon) {
        C->Pen()->SetColor(Pressed ? S.Pressed : S.Released);
        C->LineTo(S.To.X, S.To.Y);
      }
      // Inset 3 from the octagon's rectangle, so 4 at left and top, 5 at right and bottom.
      Content = Rect(L1 + 3, T1 + 3, R1 - 3, B1 - 3);
      if (Pressed) InflateRect(Content, -1, -1);
      // Leaves at once, since the shared tail would overwrite Content with the inset from E.
      return;
    }
    case bsGradient: {
      // For F from (0, 0) to (100, 30), W becomes (0, 0, 99, 29), the frame shrinks it to (1, 1,
      // 98, 28), and the second cut leaves (1, 1, 97, 27) for the gradient.
      W.Right -= 1;
      W.Bottom -= 1;
      if (Pressed)
        Frame3D(C, W, Dk(96), Br(24), 1);
      else
        Frame3D(C, W, Br(24), Dk(96), 1);
      W.Right -= 1;
      W.Bottom -= 1;
      Brush->SetStyle(bsSolid);
      // Lit from the top and darkening downward; pressed starts at the face.
      if (Pressed) {
        const std::vector<TColor> Colors{Face, Dk(24), Dk(64)};
        // The number after Colors is one less than the count of colours, here and in the released
        // call; keep them in step when adding a colour.
        FillLinearGradient(C, W, Colors, 2, diHorizonal, 2);
      } else {
        const std::vector<TColor> Colors{Br(24), Face, Dk(24), Dk(48)};
        FillLinearGradient(C, W, Colors, 3, diHorizonal, 2);
      }
      break;
    }
    case bsNew:
    case bsOwnerDraw:
    default: {
      Brush->SetColor(Face);
      C->FillRect(F);
      // Two nested one-pixel frames: the first shrinks W, so the second lies inside it. Together
      // they fill the inset of 2 set by E.
      Frame3D(C, W, Bevel[4], Bevel[3], 1);
      Frame3D(C, W, Bevel[1], Bevel[2], 1);
      break;
    }
  }

  // With F from (0, 0) to (100, 30) and E = 2, Content is (2, 2, 98, 28). Pressed takes one more
  // pixel off each side, giving (3, 3, 97, 27).
  Content = Rect(L + E, T + E, R - E, B - E);
  if (Pressed) InflateRect(Content, -1, -1);
}

namespace {

// Loads the carrier, or makes it in code as the resource holds it: an 8 x 8
// checkerboard, white where x + y is odd.
std::unique_ptr<TBitmap> MakePatternBitmap() {
  auto Bitmap = std::make_unique<TBitmap>();
  if (FindResource("CLRBTNPATTERN")) {
    try {
      Bitmap->LoadFromResourceName("CLRBTNPATTERN");
    } catch (const Exception&) {
      // An empty size makes the check below fail, so a failed load ends in the coded checkerboard
      // just like a missing resource or one of the wrong size.
      Bitmap->SetSize(0, 0);
    }
  }
  if (Bitmap->Width() != 8 || Bitmap->Height() != 8) {
    Bitmap->SetSize(8, 8);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 8; ++X) Bitmap->SetPixel(X, Y, (X + Y) % 2 != 0 ? clWhite : clBlack);
  }
  return Bitmap;
}

}  // namespace

// The bitmap stays owned by the static pointer, so callers must not delete it.
TBitmap* PatternBitmap() {
  static const std::unique_ptr<TBitmap> Bitmap = MakePatternBitmap();
  return Bitmap.get();
}

// Each call repaints and returns the same shared bitmap, so a pattern is good only until the next
// call with another colour. Nothing of the earlier pixels survives; the loops rely on the 8 x 8
// size that MakePatternBitmap ensures.
TBitmap* MakeDitherPattern(TColor Color) {
  TBitmap* Pattern = PatternBitmap();
  TCanvas* C = Pattern->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color);
  C->FillRect(Rect(0, 0, Pattern->Width(), Pattern->Height()));
  const TColor Light = BrightenColor(Color, 128);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      if ((X + Y) % 2 == 0) C->SetPixel(X, Y, Light);
  return Pattern;
}
